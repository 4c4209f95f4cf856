import QtQuick
import QtQuick.Layouts
import Zarvo.Precog

// "Hour Of Day": the hour chart, its legend, the night-owl share and the busiest hour, or the
// exact counts of the picked hour. `model` is a PrecogPanelModel of hour buckets with the extra
// { nightOwl, peakHour }.
PrecogPanel {
    id: panel
    objectName: "hoursPanel"
    property QtObject model: null
    readonly property var buckets: model ? model.items : []
    readonly property int selectedIndex: model ? model.selectedIndex : -1
    readonly property var selected: selectedIndex >= 0 && selectedIndex < buckets.length ? buckets[selectedIndex] : null
    title: "Hour Of Day"
    icon: "moon.stars"

    PrecogHourChart {
        objectName: "hourChart"
        width: parent.width
        height: 170
        buckets: panel.buckets
        selectedIndex: panel.selectedIndex
        onPicked: index => panel.model.select(index)
    }
    RowLayout {
        width: parent.width
        spacing: 16
        PrecogLegendDot { label: "Sent"; tint: Precog.cyan }
        PrecogLegendDot { label: "Received"; tint: Precog.alpha(Precog.violet, 0.8) }
        Item { Layout.fillWidth: true }
        PrecogText { text: "Tap an hour for the exact counts."; font: Precog.caption2; color: Precog.textTertiary }
    }
    Row {
        spacing: 18
        PrecogBigNumber {
            objectName: "nightOwlFigure"
            value: panel.model ? panel.model.extra.nightOwl || "0%" : "0%"
            label: "night owl \u00B7 sent 12am\u20134am"
        }
        PrecogBigNumber {
            objectName: "busiestHourFigure"
            visible: panel.selected === null && panel.model !== null && panel.model.extra.peakHour !== undefined
            value: panel.model && panel.model.extra.peakHour !== undefined ? panel.model.extra.peakHour : ""
            label: "busiest hour"
        }
        PrecogBigNumber {
            objectName: "selectedHourSent"
            visible: panel.selected !== null
            value: panel.selected ? PrecogKit.compactNumber(panel.selected.sent) : ""
            label: panel.selected ? "sent at " + PrecogKit.hourText(panel.selected.hour) : ""
        }
        PrecogBigNumber {
            visible: panel.selected !== null
            value: panel.selected ? PrecogKit.compactNumber(panel.selected.received) : ""
            label: "received then"
        }
    }
}
