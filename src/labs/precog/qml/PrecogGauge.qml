import QtQuick
import QtQuick.Layouts
import Zarvo.Precog

// The "waiting on you" gauge: the rounded share in large type, a 16-point bar with nine ticks,
// a fill in a cyan-to-tint gradient, a centre mark and a needle, and the scale words below.
ColumnLayout {
    id: gauge
    property real value: 0
    property color tint: Precog.violet
    readonly property real share: PrecogKit.clampPercent(value)
    spacing: 10
    RowLayout {
        spacing: 8
        PrecogText {
            objectName: "gaugeValue"
            text: PrecogKit.roundedPercentText(gauge.share)
            font: Precog.statHuge
            color: Precog.textPrimary
        }
        PrecogText { text: "waiting on you"; font: Precog.caption; Layout.alignment: Qt.AlignBaseline }
        Item { Layout.fillWidth: true }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        Item {
            id: bar
            Layout.fillWidth: true
            Layout.preferredHeight: 16
            clip: true
            Rectangle { anchors.fill: parent; radius: 3; color: Precog.track }
            Repeater {
                model: 9
                Rectangle {
                    required property int index
                    x: bar.width * (index + 1) / 10
                    y: bar.height - 5
                    width: 1
                    height: 5
                    color: Qt.rgba(1, 1, 1, 0.14)
                    Accessible.ignored: true
                }
            }
            Rectangle {
                objectName: "gaugeFill"
                width: bar.width * gauge.share / 100
                height: parent.height
                radius: 3
                visible: width > 0
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Precog.cyan }
                    GradientStop { position: 1; color: gauge.tint }
                }
            }
            Rectangle { x: bar.width / 2; y: 1; width: 1.5; height: 14; color: Precog.alpha(Precog.ice, 0.58) }
            Rectangle {
                objectName: "gaugeNeedle"
                x: Math.max(0, Math.min(bar.width * gauge.share / 100, bar.width - 2))
                width: 2
                height: 16
                color: Precog.textPrimary
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 12
            PrecogText { text: "clear"; font: Precog.micro; color: Precog.textTertiary; Layout.fillWidth: true; Layout.preferredWidth: 1 }
            PrecogText { text: "balanced"; font: Precog.micro; color: Precog.textTertiary; Layout.fillWidth: true; Layout.preferredWidth: 1; horizontalAlignment: Text.AlignHCenter }
            PrecogText { text: "waiting"; font: Precog.micro; color: Precog.textTertiary; Layout.fillWidth: true; Layout.preferredWidth: 1; horizontalAlignment: Text.AlignRight }
        }
    }
}
