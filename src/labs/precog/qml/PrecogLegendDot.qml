import QtQuick
import Zarvo.Precog

// A legend entry: a 7-point dot in `tint` and its label.
Row {
    id: dot
    property string label: ""
    property color tint: Precog.cyan
    spacing: 5
    Rectangle {
        width: 7
        height: 7
        radius: 3.5
        color: dot.tint
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
    }
    PrecogText {
        text: dot.label
        font: Precog.caption2
        color: Precog.textSecondary
        anchors.verticalCenter: parent.verticalCenter
    }
}
