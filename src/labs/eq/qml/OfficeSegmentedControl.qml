import QtQuick
import QtQuick.Controls.Basic as Basic
import Zarvo.EQ

// Segments sharing the control's width on the recessed paper; the chosen one on sage, eased in
// when it changes (at once under Reduce Motion).
Item {
    id: control
    property var options: []
    property string selection: ""
    signal activated(string option)

    implicitWidth: 360
    implicitHeight: 36

    Rectangle {
        anchors.fill: parent
        radius: 11
        color: Office.paperDeep
        border.width: 1
        border.color: Office.line
        antialiasing: true
    }
    Row {
        id: row
        anchors.fill: parent
        anchors.margins: 3
        spacing: 3
        Repeater {
            model: control.options
            delegate: Basic.AbstractButton {
                id: segment
                required property string modelData
                readonly property bool selected: modelData === control.selection
                // 0 plain, 1 chosen: the sage moves to the pressed segment over 0.18 s.
                property real lit: selected ? 1 : 0
                Behavior on lit { enabled: !Office.reduceMotion; NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
                width: (row.width - row.spacing * (control.options.length - 1)) / Math.max(1, control.options.length)
                height: row.height
                Accessible.name: modelData
                Accessible.description: selected ? "Selected" : ""
                Accessible.selected: selected
                onClicked: control.activated(modelData)
                background: Rectangle {
                    radius: 8
                    color: Office.mix(Qt.alpha(Office.sage, 0), Office.sage, segment.lit)
                }
                contentItem: Text {
                    text: segment.modelData
                    textFormat: Text.PlainText
                    font: Office.chip
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: Office.chip.pointSize * 0.82
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Office.mix(Office.ink2, Office.tabSelectedText, segment.lit)
                }
            }
        }
    }
}
