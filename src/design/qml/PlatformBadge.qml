import QtQuick
import Zarvo.Design

// A capsule naming the platform of a draft or conversation in the platform's colour.
Rectangle {
    id: root
    property string platform: "imessage"
    readonly property bool whatsapp: platform === "whatsapp"
    readonly property color tint: whatsapp ? Appearance.palette.green : DS.blue
    readonly property string platformName: whatsapp ? "WhatsApp" : "iMessage"

    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 6
    radius: height / 2
    color: Appearance.palette.g130
    Accessible.role: Accessible.StaticText
    Accessible.name: platformName + " draft"

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        DSSymbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: root.whatsapp ? "circle.fill" : "message.fill"
            size: 8.5
            weight: Font.DemiBold
            color: root.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.platformName
            font: DS.systemFont(9, Font.DemiBold)
            color: root.tint
        }
    }
}
