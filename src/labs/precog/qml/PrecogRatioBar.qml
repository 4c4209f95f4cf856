import QtQuick
import QtQuick.Layouts
import Zarvo.Precog

// A two-part share bar: the leading value % in a cyan-to-ice gradient, the rest track, with the
// two labels at the ends below it.
ColumnLayout {
    id: ratio
    property real value: 0
    property string leadingLabel: ""
    property string trailingLabel: ""
    readonly property real share: PrecogKit.clampPercent(value) / 100
    spacing: 6
    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 10
        Rectangle { anchors.fill: parent; radius: 3; color: Precog.track }
        Rectangle {
            objectName: "ratioFill"
            width: parent.width * ratio.share
            height: parent.height
            radius: 3
            visible: width > 0
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Precog.cyan }
                GradientStop { position: 1; color: Precog.ice }
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        PrecogText { text: ratio.leadingLabel; font: Precog.caption2 }
        Item { Layout.fillWidth: true }
        PrecogText { text: ratio.trailingLabel; font: Precog.caption2 }
    }
}
