import QtQuick
import Zarvo.Design
import QtQuick.Controls.Basic
import Zarvo.Birthdays

// A person on the user's birthday-text list: the date tile, the spoken date and age, relationship
// and notes, the one hand-off that fits the day and a menu to pin, unpin, mute or unmute. `row`
// is a row map of the screen's model; the actions are the screen's.
Item {
    id: card
    property var row: ({})
    signal openConversation()
    signal draftScheduled()
    signal curate(string flag)

    readonly property bool today: row.daysUntil === 0
    readonly property bool lacksHandle: today ? !row.canOpen : !row.canSchedule
    objectName: "birthdayRow_" + (row.name || "")
    implicitHeight: column.implicitHeight + 32
    opacity: row.muted ? 0.6 : 1

    PixelCardBackground { anchors.fill: parent }

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 12

        Item {
            id: header
            width: parent.width
            height: Math.max(tile.implicitHeight, texts.implicitHeight, whenChip.implicitHeight)
            Accessible.role: Accessible.StaticText
            Accessible.name: card.row.summary || ""
            PixelDateTile {
                id: tile
                month: card.row.tileMonth || "\u2014"
                day: card.row.tileDay || "?"
                highlighted: card.today
            }
            Column {
                id: texts
                anchors.left: tile.right
                anchors.leftMargin: 12
                anchors.right: whenChip.left
                anchors.rightMargin: 12
                spacing: 3
                Accessible.ignored: true
                Row {
                    spacing: 8
                    Text {
                        text: card.row.name || ""
                        textFormat: Text.PlainText
                        font: Pixel.heroTurns
                        color: Pixel.colours(Appearance.dark).ink
                    }
                    PixelChip {
                        visible: !!card.row.muted
                        text: "Dismissed"
                        tone: "neutral"
                    }
                }
                Row {
                    spacing: 6
                    Text {
                        text: card.row.spoken || ""
                        textFormat: Text.PlainText
                        font: Pixel.name
                        color: Pixel.colours(Appearance.dark).ink2
                    }
                    Text {
                        visible: card.row.ageTurning !== undefined && card.row.ageTurning !== null
                        text: "\u00B7 turns " + card.row.ageTurning
                        textFormat: Text.PlainText
                        font: Pixel.name
                        color: Pixel.colours(Appearance.dark).ink3
                    }
                }
                Text {
                    visible: (card.row.tertiary || "").length > 0
                    width: parent.width
                    text: card.row.tertiary || ""
                    textFormat: Text.PlainText
                    font: Pixel.settingsCaption
                    color: Pixel.colours(Appearance.dark).ink3
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            PixelChip {
                id: whenChip
                anchors.right: parent.right
                text: card.row.approvedWhen || ""
                tone: card.today ? "orange" : "yellow"
                Accessible.ignored: true
            }
        }

        Item {
            width: parent.width
            height: Math.max(primary.implicitHeight, menuButton.implicitHeight)
            PixelButton {
                id: primary
                objectName: "birthdayPrimaryAction"
                variant: "primary"
                text: card.today ? "Open conversation" : "Draft a scheduled text"
                symbol: card.today ? "bubble.left.and.bubble.right" : "calendar.badge.clock"
                enabled: !card.row.busy && (card.today ? !!card.row.canOpen : !!card.row.canSchedule)
                tooltip: card.today
                    ? (card.row.canOpen ? "Open your thread with " + card.row.name + " in the Messages tab"
                                        : "No phone or email on this contact")
                    : (card.row.canSchedule ? "Open the composer with " + card.row.name
                                              + " preselected and the birthday morning prefilled \u2014 you write the text"
                                            : "No phone or email on this contact")
                Accessible.name: card.today ? "Open conversation with " + card.row.name
                                            : "Draft a scheduled text to " + card.row.name
                Accessible.description: card.today ? "" : "Opens the scheduled-text composer. Nothing sends until you approve it."
                onClicked: card.today ? card.openConversation() : card.draftScheduled()
            }
            PixelButton {
                id: menuButton
                objectName: "birthdayRowMenu"
                anchors.right: parent.right
                variant: "secondary"
                iconOnly: true
                symbol: "ellipsis"
                enabled: !card.row.busy
                Accessible.name: "More actions for " + card.row.name
                onClicked: menu.open()
                Menu {
                    id: menu
                    y: menuButton.height
                    MenuItem {
                        objectName: "birthdayMenuPin"
                        text: card.row.pinned ? "Remove from my list" : "Add to my list"
                        onTriggered: card.curate(card.row.pinned ? "--unpin" : "--pin")
                    }
                    MenuItem {
                        objectName: "birthdayMenuMute"
                        text: card.row.muted ? "Un-dismiss" : "Dismiss"
                        onTriggered: card.curate(card.row.muted ? "--unmute" : "--mute")
                    }
                }
            }
        }

        Text {
            objectName: "birthdayHandleNote"
            visible: card.lacksHandle
            width: parent.width
            text: "No phone or email on this contact. Add one to text them."
            textFormat: Text.PlainText
            font: Pixel.settingsCaption
            color: Pixel.colours(Appearance.dark).ink3
            wrapMode: Text.Wrap
        }
    }
}
