import QtQuick
import QtQuick.Controls.Basic as Basic

// One person of the appointment book: a sage bar and wash when chosen, the name over the count
// of readable messages and how long ago the last one was.
Basic.AbstractButton {
    id: row
    property var person: ({})
    readonly property bool selected: person.selected === true
    implicitHeight: column.implicitHeight + 18
    Accessible.name: person.displayName || ""

    background: Rectangle {
        radius: 10
        color: row.selected ? Office.sageWash : "transparent"
        border.width: 1
        border.color: row.selected ? Office.sageBorder : "transparent"
        antialiasing: true
        Behavior on color { enabled: !Office.reduceMotion; ColorAnimation { duration: 280; easing.type: Easing.InOutQuad } }
    }
    contentItem: Item {
        Rectangle {
            x: 0
            y: 8
            width: 3
            height: parent.height - 16
            radius: 1.5
            color: row.selected ? Office.sage : "transparent"
        }
        Column {
            id: column
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 25
            spacing: 4
            Text {
                width: parent.width
                text: row.person.displayName || ""
                textFormat: Text.PlainText
                font: Office.rowTitle
                color: row.selected ? Office.ink : Office.ink2
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                spacing: 6
                Repeater {
                    model: [row.person.countText || "", "\u00b7", row.person.timeText || ""]
                    delegate: Text {
                        required property string modelData
                        text: modelData
                        textFormat: Text.PlainText
                        font.family: Office.micro.family
                        font.pointSize: Office.micro.pointSize
                        font.weight: Office.micro.weight
                        font.letterSpacing: 0.6
                        color: row.selected ? Office.ink2 : Office.ink3
                    }
                }
            }
        }
    }
}
