import QtQuick
import QtQuick.Controls.Basic as Basic

// Segments sharing the control's width on the recessed paper; the chosen one on sage.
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
                width: (row.width - row.spacing * (control.options.length - 1)) / Math.max(1, control.options.length)
                height: row.height
                Accessible.name: modelData
                Accessible.description: selected ? "Selected" : ""
                Accessible.selected: selected
                onClicked: control.activated(modelData)
                background: Rectangle {
                    radius: 8
                    color: segment.selected ? Office.sage : "transparent"
                    Behavior on color { enabled: !Office.reduceMotion; ColorAnimation { duration: 180 } }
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
                    color: segment.selected ? Office.tabSelectedText : Office.ink2
                }
            }
        }
    }
}
