import QtQuick
import QtQuick.Layouts
import Zarvo.Precog

// The activity trend as tappable stacked bars (received at the bottom, sent above), one per
// period of the last 72, scaled against the largest total; the selected bar is outlined. Tapping
// a bar emits picked with its index in `rows`.
Item {
    id: chart
    property var rows: []
    property int selectedIndex: -1
    signal picked(int index)

    readonly property int first: PrecogKit.firstVisibleTrendRow(rows.length)
    readonly property var visibleRows: rows.slice(first)
    readonly property real scale: PrecogKit.maxTotal(visibleRows)
    readonly property real barArea: Math.max(height - 22, 44)

    RowLayout {
        anchors.fill: parent
        spacing: 4
        Repeater {
            model: chart.visibleRows
            Item {
                id: column
                required property var modelData
                required property int index
                readonly property bool selected: chart.first + index === chart.selectedIndex
                objectName: "trendBar" + index
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                Rectangle {
                    id: bar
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
                            objectName: "trendSent"
                            width: parent.width
                            height: PrecogKit.segmentHeight(chart.barArea, column.modelData.sent, chart.scale)
                            visible: height > 0
                            gradient: Gradient {
                                GradientStop { position: 0; color: Precog.cyan }
                                GradientStop { position: 1; color: Precog.alpha(Precog.cyan, 0.65) }
                            }
                        }
                        Rectangle {
                            objectName: "trendReceived"
                            width: parent.width
                            height: PrecogKit.segmentHeight(chart.barArea, column.modelData.received, chart.scale)
                            visible: height > 0
                            color: Precog.alpha(Precog.violet, 0.75)
                        }
                    }
                    Rectangle {
                        objectName: "trendSelection"
                        anchors.fill: parent
                        radius: 4
                        color: "transparent"
                        visible: column.selected
                        border.width: 1.5
                        border.color: Precog.cyan
                    }
                }
                // A label stands under every few bars only, so it may be wider than its own bar:
                // it is drawn whole, centred on it, never cut.
                PrecogText {
                    objectName: "trendLabel" + column.index
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 10
                    visible: PrecogKit.shouldLabel(column.index, chart.visibleRows.length)
                    text: PrecogKit.trendCaption(column.modelData.label !== undefined ? column.modelData.label
                                                  : column.modelData.period !== undefined ? column.modelData.period : "")
                    font: Precog.caption2
                    color: Precog.textTertiary
                    elide: Text.ElideNone
                    width: implicitWidth
                    horizontalAlignment: Text.AlignHCenter
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: chart.picked(chart.first + column.index)
                }
            }
        }
    }
}
