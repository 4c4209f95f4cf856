import QtQuick
import QtQuick.Controls.Basic as Basic
import Zarvo.EQ

// One person of the appointment book: a sage bar and wash when chosen, the name over the count
// of readable messages and how long ago the last one was. Choosing a row eases its highlight in
// (and the last one's out) over 0.28 s, at once under Reduce Motion.
Basic.AbstractButton {
    id: row
    property var person: ({})
    readonly property bool selected: person.selected === true
    // 0 plain, 1 chosen; the colours follow it.
    property real lit: selected ? 1 : 0
    Behavior on lit { enabled: !Office.reduceMotion; NumberAnimation { duration: 280; easing.type: Easing.InOutQuad } }
    readonly property color clearSage: Qt.alpha(Office.sage, 0)
    implicitHeight: column.implicitHeight + 18
    Accessible.name: person.displayName || ""

    background: Rectangle {
        radius: 10
        color: Office.mix(row.clearSage, Office.sageWash, row.lit)
        border.width: 1
        border.color: Office.mix(row.clearSage, Office.sageBorder, row.lit)
        antialiasing: true
    }
    contentItem: Item {
        Rectangle {
            objectName: "eqPersonBar"
            x: 0
            y: 8
            width: 3
            height: parent.height - 16
            radius: 1.5
            color: Office.mix(row.clearSage, Office.sage, row.lit)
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
                color: Office.mix(Office.ink2, Office.ink, row.lit)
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
                        color: Office.mix(Office.ink3, Office.ink2, row.lit)
                    }
                }
            }
        }
    }
}
