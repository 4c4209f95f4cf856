import QtQuick
import Zarvo.Design
import QtQuick.Controls.Basic
import Zarvo.Birthdays

// A person the engine suggests: why (the first three reasons), and add, dismiss or later. While
// busy, a spinner stands in for the actions.
Item {
    id: card
    property var row: ({})
    signal add()
    signal dismiss()
    signal later()

    objectName: "suggestionRow_" + (row.name || "")
    implicitHeight: column.implicitHeight + 28

    PixelCardBackground { anchors.fill: parent }

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 12
        Item {
            width: parent.width
            height: Math.max(avatar.height, info.implicitHeight)
            BirthdayAvatar {
                id: avatar
                initials: card.row.initials || "?"
                tint: card.row.tint || 0
            }
            Column {
                id: info
                anchors.left: avatar.right
                anchors.leftMargin: 10
                anchors.right: spinner.left
                spacing: 5
                Row {
                    spacing: 8
                    Text {
                        text: card.row.name || ""
                        textFormat: Text.PlainText
                        font: Pixel.name
                        color: Pixel.colours(Appearance.dark).ink
                    }
                    Text {
                        text: card.row.suggestionWhen || ""
                        textFormat: Text.PlainText
                        font: Pixel.micro
                        color: Pixel.colours(Appearance.dark).ink3
                    }
                }
                Text {
                    visible: card.row.ageTurning !== undefined && card.row.ageTurning !== null
                    text: "turns " + card.row.ageTurning
                    textFormat: Text.PlainText
                    font: Pixel.settingsCaption
                    color: Pixel.colours(Appearance.dark).ink3
                }
                ReasonChips {
                    width: parent.width
                    visible: (card.row.reasons || []).length > 0
                    reasons: (card.row.reasons || []).slice(0, 3)
                }
            }
            BusyIndicator {
                id: spinner
                objectName: "suggestionSpinner"
                anchors.right: parent.right
                visible: !!card.row.busy
                running: visible
                width: visible ? 18 : 0
                height: 18
            }
        }
        Row {
            objectName: "suggestionActions"
            visible: !card.row.busy
            spacing: 8
            PixelButton {
                objectName: "suggestionAdd"
                variant: "primary"
                text: "Add to list"
                symbol: "plus.circle"
                onClicked: card.add()
            }
            PixelButton {
                objectName: "suggestionDismiss"
                variant: "secondary"
                text: "Not someone I'd text"
                onClicked: card.dismiss()
            }
            PixelButton {
                objectName: "suggestionLater"
                variant: "ghost"
                text: "Remind me later"
                onClicked: card.later()
            }
        }
    }
}
