import QtQuick
import Zarvo.MessagesPane
import Zarvo.Design

// Birthday reminders above the conversation list: one today, one tomorrow.
Rectangle {
    width: 348
    height: reminders.implicitHeight + 20
    color: Appearance.palette.g080

    Column {
        id: reminders
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        spacing: 6
        BirthdayNudgeRow {
            width: parent.width
            nudge: ({ id: "a", occurrenceID: "a|2026", headline: "James' birthday is today", accessibleName: "" })
        }
        BirthdayNudgeRow {
            width: parent.width
            nudge: ({ id: "b", occurrenceID: "b|2026", headline: "Maya Chen's birthday is tomorrow", accessibleName: "" })
        }
    }
}
