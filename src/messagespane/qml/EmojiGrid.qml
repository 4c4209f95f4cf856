import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// A small grid of emoji; clicking one emits `chosen` with it, Escape emits `closed`.
Rectangle {
    id: grid
    objectName: "emojiGrid"

    property var emoji: []
    readonly property DSPalette pal: Appearance.palette
    signal chosen(string text)
    signal closed()

    implicitWidth: cells.implicitWidth + 16
    implicitHeight: cells.implicitHeight + 16
    radius: 8
    color: pal.g100
    border.width: 1
    border.color: pal.line
    focus: true
    Keys.onEscapePressed: grid.closed()

    Grid {
        id: cells
        anchors.centerIn: parent
        columns: 6
        spacing: 2
        Repeater {
            model: grid.emoji
            delegate: AbstractButton {
                id: cell
                required property string modelData
                required property int index
                objectName: "emoji-" + index
                width: 32
                height: 32
                hoverEnabled: true
                Accessible.name: modelData
                onClicked: grid.chosen(modelData)
                background: Rectangle { radius: 6; color: cell.hovered ? grid.pal.g130 : "transparent" }
                contentItem: Text {
                    text: cell.modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: DS.systemFont(16, Font.Normal)
                    color: grid.pal.ink
                }
            }
        }
    }
}
