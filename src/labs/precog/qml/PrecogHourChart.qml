import QtQuick
import QtQuick.Layouts
import Zarvo.Precog

// Sent and received per hour of the day as stacked bars (received at the bottom), scaled against
// the largest total; captions at 12a, 6a, 12p and 6p only. Tapping a column emits picked.
Item {
    id: chart
    property var buckets: []
    property int selectedIndex: -1
    signal picked(int index)
    readonly property real scale: PrecogKit.maxTotal(buckets)
    readonly property real barArea: Math.max(height - 16, 44)

    RowLayout {
        anchors.fill: parent
        spacing: 4
        Repeater {
            model: chart.buckets
            Item {
                id: column
                required property var modelData
                required property int index
                objectName: "hourBar" + index
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                Rectangle {
                    y: chart.height - 14 - chart.barArea
                    width: parent.width
                    height: chart.barArea
                    radius: 4
                    color: Qt.rgba(1, 1, 1, 0.05)
                    clip: true
                    Column {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        spacing: 1
                        Rectangle {
                            objectName: "hourSent"
                            width: parent.width
                            height: PrecogKit.segmentHeight(chart.barArea, column.modelData.sent, chart.scale)
                            visible: height > 0
                            gradient: Gradient {
                                GradientStop { position: 0; color: Precog.cyan }
                                GradientStop { position: 1; color: Precog.alpha(Precog.cyan, 0.65) }
                            }
                        }
                        Rectangle {
                            objectName: "hourReceived"
                            width: parent.width
                            height: PrecogKit.segmentHeight(chart.barArea, column.modelData.received, chart.scale)
                            visible: height > 0
                            color: Precog.alpha(Precog.violet, 0.75)
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 4
                        color: "transparent"
                        visible: column.index === chart.selectedIndex
                        border.width: 1.5
                        border.color: Precog.cyan
                    }
                }
                PrecogText {
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 10
                    text: PrecogKit.hourCaption(column.modelData.hour)
                    opacity: text.length > 0 ? 1 : 0
                    font: Precog.system(8)
                    color: Precog.textTertiary
                }
                MouseArea { anchors.fill: parent; onClicked: chart.picked(column.index) }
            }
        }
    }
}
