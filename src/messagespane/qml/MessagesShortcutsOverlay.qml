import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// The "Keyboard shortcuts" sheet, 380 wide: each shortcut's keys on a grey key cap at the left
// and what it does at the right. `rows` are maps of keys and description; `closed` is emitted
// by the close button and Escape.
Rectangle {
    id: overlay
    objectName: "shortcutsOverlay"

    property var rows: []
    readonly property DSPalette pal: Appearance.palette
    signal closed()

    implicitWidth: 380
    implicitHeight: content.implicitHeight + 40
    color: pal.g100
    focus: true
    Keys.onEscapePressed: overlay.closed()

    Column {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
        spacing: 14

        Item {
            width: parent.width
            height: title.implicitHeight
            Text {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                text: "Keyboard shortcuts"
                textFormat: Text.PlainText
                font: DS.font.settingsTitle
                color: overlay.pal.ink
            }
            AbstractButton {
                objectName: "shortcutsClose"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: 16
                height: 16
                Accessible.name: "Close shortcuts"
                onClicked: overlay.closed()
                contentItem: DSSymbol { symbol: "xmark"; size: 11; weight: Font.Bold; color: overlay.pal.ink3 }
            }
        }

        Column {
            width: parent.width
            spacing: 8
            Repeater {
                objectName: "shortcutRows"
                model: overlay.rows
                delegate: Item {
                    required property var modelData
                    objectName: "shortcut-" + modelData.keys
                    width: parent.width
                    height: keyCap.height
                    Rectangle {
                        id: keyCap
                        width: keyText.implicitWidth + 16
                        height: keyText.implicitHeight + 8
                        radius: 6
                        color: overlay.pal.g130
                        Text {
                            id: keyText
                            anchors.centerIn: parent
                            text: modelData.keys
                            textFormat: Text.PlainText
                            font: DS.font.monoValue
                            color: overlay.pal.ink
                        }
                    }
                    Text {
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        text: modelData.description
                        textFormat: Text.PlainText
                        font: DS.font.settingsCaption
                        color: overlay.pal.ink2
                    }
                }
            }
        }
    }
}
