import QtQuick
import Zarvo.Design
import QtQuick.Controls.Basic
import Zarvo.Birthdays

// A compact card for another upcoming birthday or a dismissed person: add and dismiss, or
// un-dismiss; a spinner while the row's engine run is under way.
Item {
    id: card
    property var row: ({})
    signal curate(string flag)

    objectName: "tailRow_" + (row.name || "")
    implicitHeight: Math.max(avatar.height, texts.implicitHeight, controls.implicitHeight) + 24
    opacity: row.muted ? 0.6 : 1

    PixelCardBackground { anchors.fill: parent }

    BirthdayAvatar {
        id: avatar
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        initials: card.row.initials || "?"
        tint: card.row.tint || 0
    }
    Column {
        id: texts
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: controls.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            text: card.row.name || ""
            textFormat: Text.PlainText
            font: Pixel.label
            color: Pixel.colours(Appearance.dark).ink
        }
        Text {
            text: card.row.tailSubtitle || ""
            textFormat: Text.PlainText
            font: Pixel.settingsCaption
            color: Pixel.colours(Appearance.dark).ink3
        }
    }
    Row {
        id: controls
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        BusyIndicator {
            objectName: "tailSpinner"
            visible: !!card.row.busy
            running: visible
            width: 18
            height: 18
        }
        PixelButton {
            objectName: "tailUndismiss"
            visible: !card.row.busy && !!card.row.muted
            variant: "secondary"
            text: "Un-dismiss"
            symbol: "arrow.uturn.backward"
            tooltip: "Bring this person back to your upcoming list"
            Accessible.name: "Un-dismiss " + card.row.name
            onClicked: card.curate("--unmute")
        }
        PixelButton {
            objectName: "tailAdd"
            visible: !card.row.busy && !card.row.muted
            variant: "secondary"
            text: "Add to my list"
            symbol: "plus.circle"
            tooltip: "Add to your list so you can draft, schedule, or send for them"
            Accessible.name: "Add " + card.row.name + " to my list"
            onClicked: card.curate("--pin")
        }
        PixelButton {
            objectName: "tailDismiss"
            visible: !card.row.busy && !card.row.muted
            variant: "ghost"
            text: "Dismiss"
            symbol: "xmark.circle"
            tooltip: "Hide " + card.row.name + " from future birthday suggestions"
            Accessible.name: "Dismiss " + card.row.name + " from birthday suggestions"
            onClicked: card.curate("--mute")
        }
    }
}
