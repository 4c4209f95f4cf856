import QtQuick
import Zarvo.Design

// The day and time line between two stretches of a transcript, centred across its width.
Item {
    id: root
    property date date
    readonly property var label: TranscriptWidgets.separatorLabel(date, TranscriptWidgets.now)

    implicitWidth: line.implicitWidth
    implicitHeight: line.implicitHeight + 16 + 4
    Accessible.role: Accessible.StaticText
    Accessible.name: label.day + " " + label.time

    Row {
        id: line
        y: 16
        anchors.horizontalCenter: parent.horizontalCenter
        Text {
            objectName: "separatorDay"
            text: root.label.day
            textFormat: Text.PlainText
            font: DS.systemFont(11, Font.DemiBold)
            color: Appearance.palette.ink3
        }
        Text {
            objectName: "separatorTime"
            text: " " + root.label.time
            textFormat: Text.PlainText
            font: DS.font.settingsCaption
            color: Appearance.palette.ink3
        }
    }
}
