import QtQuick
import QtQuick.Layouts
import Zarvo.Precog

// The weekly rhythm: 7 weekday rows by 24 hours, each cell cyan at 0.18 + 0.68 × sent / the
// largest sent (at least 0.06); a missing cell counts as no traffic. Tapping a cell emits picked
// with its cell index (weekday × 24 + hour); the selected cell is outlined.
ColumnLayout {
    id: heatmap
    property var buckets: []
    property int selectedCell: -1
    signal picked(int cell)

    readonly property var cells: PrecogKit.heatmapCells(buckets)
    readonly property real maxSent: PrecogKit.maxSent(buckets)
    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 4
        Item { Layout.preferredWidth: 32; Layout.preferredHeight: 1 }
        Repeater {
            model: 24
            PrecogText {
                required property int index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: PrecogKit.hourCaption(index)
                opacity: text.length > 0 ? 1 : 0
                font: Precog.system(8)
                color: Precog.textTertiary
            }
        }
    }
    Repeater {
        model: 7
        RowLayout {
            id: weekRow
            required property int index
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 4
            PrecogText {
                Layout.preferredWidth: 32
                horizontalAlignment: Text.AlignRight
                text: PrecogKit.weekdayName(weekRow.index)
                font: Precog.caption2
                color: Precog.textTertiary
            }
            Repeater {
                model: 24
                Rectangle {
                    id: cell
                    required property int index
                    readonly property int key: weekRow.index * 24 + index
                    readonly property var bucket: heatmap.cells[key]
                    objectName: "heatCell" + key
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.minimumHeight: 13
                    radius: 3
                    color: Precog.alpha(Precog.cyan, PrecogKit.heatmapOpacity(cell.bucket.sent !== undefined ? cell.bucket.sent : 0,
                                                                               heatmap.maxSent))
                    border.width: heatmap.selectedCell === key ? 1.5 : 1
                    border.color: heatmap.selectedCell === key ? Precog.cyan : Qt.rgba(1, 1, 1, 0.06)
                    MouseArea { anchors.fill: parent; onClicked: heatmap.picked(cell.key) }
                }
            }
        }
    }
}
