import QtQuick
import Zarvo.Design

// A capsule with a symbol and a count, coloured by its tone ("draft", "scheduled" or "sent").
Rectangle {
    id: chip
    property int count: 0
    property string systemImage: "pencil"
    property string tone: "draft"
    readonly property var palette: Appearance.palette
    readonly property bool dark: Appearance.dark
    readonly property color ink: tone === "scheduled" ? palette.amber : tone === "sent" ? palette.green
                                                                                       : palette.accentTeal
    readonly property real fillOpacity: tone === "scheduled" ? (dark ? 0.16 : 0.22)
                                      : tone === "sent" ? (dark ? 0.16 : 0.18) : (dark ? 0.18 : 0.12)

    implicitWidth: content.implicitWidth + 14
    implicitHeight: 18
    radius: height / 2
    color: Qt.rgba(ink.r, ink.g, ink.b, fillOpacity)
    Accessible.role: Accessible.StaticText
    Accessible.name: ChipText.countLabel(count, tone)

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 3
        DSSymbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: chip.systemImage
            size: 10
            weight: Font.DemiBold
            color: chip.ink
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: String(chip.count)
            textFormat: Text.PlainText
            font: DS.systemFont(10, Font.DemiBold)
            color: chip.ink
        }
    }
}
