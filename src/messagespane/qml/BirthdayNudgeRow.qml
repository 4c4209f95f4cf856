import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// One birthday reminder above the conversation list: the headline opens the person's
// conversation, the cross dismisses the reminder for this year. `nudge` is a row of
// MessagesBirthdayNudges (id, occurrenceID, headline, accessibleName).
Rectangle {
    id: nudgeRow
    objectName: "birthdayNudge-" + nudge.occurrenceID

    property var nudge: ({})
    property bool reduceMotion: false
    readonly property DSPalette pal: Appearance.palette
    signal open()
    signal dismiss()

    implicitHeight: content.implicitHeight + 18
    radius: 6
    color: pal.g130
    border.width: 1
    border.color: pal.line2
    // Hovering changes the fill in an animation (a transition never runs for the first colour).
    states: State {
        name: "hovered"
        when: hover.hovered
        PropertyChanges { target: nudgeRow; color: nudgeRow.pal.g160 }
    }
    transitions: Transition {
        enabled: !nudgeRow.reduceMotion
        ColorAnimation { duration: 140; easing.type: Easing.InOutQuad }
    }


    HoverHandler { id: hover }

    Row {
        id: content
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 12; rightMargin: 12 }
        spacing: 9

        AbstractButton {
            id: openButton
            objectName: "birthdayOpen"
            width: content.width - dismissButton.width - content.spacing
            height: openContent.implicitHeight
            Accessible.name: nudgeRow.nudge.accessibleName || ""
            onClicked: nudgeRow.open()
            background: null
            contentItem: Item {
                implicitHeight: openContent.implicitHeight
                Row {
                    id: openContent
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
                    spacing: 9
                    DSSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "birthday.cake.fill"
                        size: 12
                        color: nudgeRow.pal.amber
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: openContent.width - 2 * 9 - 15 - 11 - 4
                        spacing: 1
                        Text {
                            width: parent.width
                            text: nudgeRow.nudge.headline || ""
                            textFormat: Text.PlainText
                            font: DS.font.settingsLabel
                            color: nudgeRow.pal.ink
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            text: "Send them a message"
                            textFormat: Text.PlainText
                            font: DS.font.settingsCaption
                            color: nudgeRow.pal.ink3
                        }
                    }
                    DSSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "chevron.right"
                        size: 9
                        weight: Font.Bold
                        color: nudgeRow.pal.ink3
                    }
                }
            }
        }

        AbstractButton {
            id: dismissButton
            objectName: "birthdayDismiss"
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            Accessible.name: "Dismiss birthday reminder"
            onClicked: nudgeRow.dismiss()
            contentItem: DSSymbol { symbol: "xmark"; size: 9; weight: Font.Bold; color: nudgeRow.pal.ink3 }
        }
    }
}
