import QtQuick
import Zarvo.Design

// A small platform mark for a row: "iMessage" in blue or "WhatsApp" in green.
Rectangle {
    id: tag
    property string platform
    readonly property bool whatsapp: platform === "whatsapp"
    readonly property color ink: whatsapp ? Appearance.palette.green : DS.blue

    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 2
    width: implicitWidth
    height: implicitHeight
    radius: 3
    color: Qt.rgba(ink.r, ink.g, ink.b, Appearance.dark ? 0.18 : 0.12)
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Text {
        id: label
        anchors.centerIn: parent
        text: tag.whatsapp ? "WhatsApp" : "iMessage"
        textFormat: Text.PlainText
        font: DS.font.pill
        color: tag.ink
    }
}
