import QtQuick
import QtQuick.Layouts
import Zarvo.Precog

// "Activity Trend": the trend chart with its legend and, while a period is picked, its exact
// counts. `model` is a PrecogPanelModel of trend rows with the extra { groupedBy }.
PrecogPanel {
    id: panel
    objectName: "trendPanel"
    property QtObject model: null
    readonly property var rows: model ? model.items : []
    readonly property int selectedIndex: model ? model.selectedIndex : -1
    readonly property var selectedRow: selectedIndex >= 0 && selectedIndex < rows.length ? rows[selectedIndex] : null
    title: "Activity Trend"
    icon: "chart.line.uptrend.xyaxis"

    PrecogText {
        visible: panel.rows.length === 0
        text: "No activity trend is available for this report yet."
        font: Precog.caption
    }
    PrecogTrendChart {
        objectName: "trendChart"
        visible: panel.rows.length > 0
        width: parent.width
        height: 190
        rows: panel.rows
        selectedIndex: panel.selectedIndex
        onPicked: index => panel.model.select(index)
    }
    RowLayout {
        visible: panel.rows.length > 0
        width: parent.width
        spacing: 16
        PrecogLegendDot { label: "Sent"; tint: Precog.cyan }
        PrecogLegendDot { label: "Received"; tint: Precog.alpha(Precog.violet, 0.8) }
        Item { Layout.fillWidth: true }
        PrecogText {
            text: panel.model ? panel.model.extra.groupedBy || "Grouped by period" : ""
            font: Precog.caption2
            color: Precog.textTertiary
        }
    }
    Row {
        objectName: "trendDetail"
        visible: panel.rows.length > 0 && panel.selectedRow !== null
        spacing: 18
        PrecogBigNumber {
            value: panel.selectedRow ? PrecogKit.compactNumber(panel.selectedRow.sent) : ""
            label: panel.selectedRow ? "sent " + (panel.selectedRow.label !== undefined ? panel.selectedRow.label
                                                  : panel.selectedRow.period !== undefined ? panel.selectedRow.period : "") : ""
        }
        PrecogBigNumber {
            value: panel.selectedRow ? PrecogKit.compactNumber(panel.selectedRow.received) : ""
            label: "received"
        }
    }
}
