import QtQuick
import QtQuick.Layouts
import Zarvo.Precog

// A labelled bar: the label (cut at its end) and the value text above a 7-point bar filled to
// value / maxValue (empty for a scale of 0 or less, at least a 3 % sliver otherwise).
ColumnLayout {
    id: row
    property string label: ""
    property string valueLabel: ""
    property real value: 0
    property real maxValue: 0
    property color tint: Precog.cyan
    readonly property real fraction: PrecogKit.valueRowFraction(value, maxValue)
    spacing: 5
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        PrecogText {
            objectName: "valueRowLabel"
            Layout.fillWidth: true
            text: row.label
            font: Precog.caption
            color: Precog.textPrimary
        }
        PrecogText {
            objectName: "valueRowValue"
            text: row.valueLabel
            font: Precog.micro
            color: Precog.textSecondary
        }
    }
    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 7
        Rectangle {
            anchors.fill: parent
            radius: 3
            color: Precog.track
            border.width: 0.5
            border.color: Precog.trackEdge
        }
        Rectangle {
            objectName: "valueRowFill"
            width: parent.width * row.fraction
            height: parent.height
            radius: 3
            visible: width > 0
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: row.tint }
                GradientStop { position: 1; color: Precog.alpha(row.tint, 0.6) }
            }
        }
    }
}
