import QtQuick
import QtQuick.Layouts
import Zarvo.Precog

// "Texting Rhythm": the weekday-by-hour heat map with its legend and the figures of the picked
// cell, else of the report's peak cell. `model` is a PrecogPanelModel of rhythm buckets with the
// extra { peakSent }; its selection is a cell index.
PrecogPanel {
    id: panel
    objectName: "rhythmPanel"
    property QtObject model: null
    readonly property var buckets: model ? model.items : []
    readonly property int selectedCell: model ? model.selectedIndex : -1
    readonly property var shown: selectedCell >= 0 ? heatmap.cells[selectedCell]
                                                   : (model && model.extra.peakSent ? model.extra.peakSent : null)
    title: "Texting Rhythm"
    icon: "calendar.day.timeline.left"

    PrecogText {
        visible: panel.buckets.length === 0
        text: "No rhythm data is available for this report yet."
        font: Precog.caption
    }
    PrecogRhythmHeatmap {
        id: heatmap
        objectName: "rhythmHeatmap"
        visible: panel.buckets.length > 0
        width: parent.width
        height: 188
        buckets: panel.buckets
        selectedCell: panel.selectedCell
        onPicked: cell => panel.model.select(cell)
    }
    RowLayout {
        visible: panel.buckets.length > 0
        width: parent.width
        spacing: 16
        PrecogLegendDot { label: "Quieter"; tint: Precog.alpha(Precog.cyan, 0.25) }
        PrecogLegendDot { label: "Busier"; tint: Precog.cyan }
        Item { Layout.fillWidth: true }
        PrecogText { text: "Tap a cell for the exact count."; font: Precog.caption2; color: Precog.textTertiary }
    }
    Row {
        objectName: "rhythmDetail"
        visible: panel.buckets.length > 0 && panel.shown !== null
        spacing: 18
        PrecogBigNumber {
            objectName: "rhythmDetailSent"
            value: panel.shown ? PrecogKit.compactNumber(panel.shown.sent) : ""
            label: panel.shown ? PrecogKit.weekdayName(panel.shown.weekday) + " at " + PrecogKit.hourText(panel.shown.hour)
                                 + " sent" : ""
        }
        PrecogBigNumber {
            value: panel.shown ? PrecogKit.compactNumber(panel.shown.received) : ""
            label: "received then"
        }
    }
}
