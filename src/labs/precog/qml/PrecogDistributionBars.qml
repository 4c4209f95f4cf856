import QtQuick
import QtQuick.Layouts
import Zarvo.Precog

// Vertical percentage bars side by side, 10 points apart, bottom-aligned: the rounded share above
// each bar, its label below; a bar is the clamped share × 0.58 of the height, at least 3 points.
// `rows` is a list of { label, value, tint } with the tint a Precog token name.
Item {
    id: bars
    property var rows: []
    implicitHeight: 150
    RowLayout {
        anchors.fill: parent
        spacing: 10
        Repeater {
            model: bars.rows
            ColumnLayout {
                id: column
                required property var modelData
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: 6
                PrecogText {
                    objectName: "distributionValue"
                    Layout.alignment: Qt.AlignHCenter
                    text: PrecogKit.roundedPercentText(column.modelData.value)
                    font: Precog.micro
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Rectangle { anchors.fill: parent; radius: 4; color: Precog.track }
                    Rectangle {
                        objectName: "distributionBar"
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: PrecogKit.distributionBarHeight(column.modelData.value, bars.height)
                        radius: 4
                        gradient: Gradient {
                            GradientStop { position: 0; color: Precog.tint(column.modelData.tint) }
                            GradientStop { position: 1; color: Precog.alpha(Precog.tint(column.modelData.tint), 0.55) }
                        }
                    }
                }
                PrecogText {
                    Layout.alignment: Qt.AlignHCenter
                    text: column.modelData.label
                    font: Precog.micro
                    color: Precog.textTertiary
                }
            }
        }
    }
}
