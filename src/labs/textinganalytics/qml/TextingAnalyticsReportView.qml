import QtQuick
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Precog

// The report on show: its title and age with "Reveal JSON", the four headline tiles, the
// archetype, the comparison, and the two-column grid of detail panels. Draws `report` (the pane
// model's view data) and nothing else.
ColumnLayout {
    id: view
    property QtObject paneModel: null
    property var report: ({})
    property color accent: Precog.cyan
    property real detailCardHeight: 360
    readonly property DSPalette pal: Appearance.palette
    spacing: 22

    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            spacing: 3
            Text {
                objectName: "reportTitle"
                text: view.report.title || ""
                textFormat: Text.PlainText
                font: DS.font.settingsTitle
                color: view.pal.ink
            }
            Text {
                objectName: "reportGenerated"
                // The pane's own age line moves while the report stays; a stand-in model has the report's.
                text: view.paneModel && view.paneModel.generatedText !== undefined ? view.paneModel.generatedText
                                                                                    : (view.report.generated || "")
                textFormat: Text.PlainText
                font: Precog.tracked(Precog.micro, 0.6)
                color: view.pal.ink3
            }
        }
        Item { Layout.fillWidth: true }
        DSButton {
            objectName: "revealJsonButton"
            text: "Reveal JSON"
            symbol: "doc.text.magnifyingglass"
            variant: "secondary"
            onClicked: view.paneModel.revealJson()
        }
    }

    GridLayout {
        objectName: "metricsGrid"
        Layout.fillWidth: true
        columns: Math.max(1, Math.floor((width + 14) / (180 + 14)))
        columnSpacing: 14
        rowSpacing: 14
        Repeater {
            model: view.report.tiles || []
            PrecogMetricTile {
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 180
                title: modelData.title
                value: modelData.value
                icon: modelData.icon
                tint: Precog.tint(modelData.tint)
            }
        }
    }

    Item {
        objectName: "archetypeBlock"
        visible: view.report.archetype !== undefined
        Layout.fillWidth: true
        implicitHeight: visible ? archetypeColumn.implicitHeight + 32 : 0
        PrecogPanelBackground { anchors.fill: parent; accent: Precog.violet; radius: 10; brackets: true }
        ColumnLayout {
            id: archetypeColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 6
            RowLayout {
                spacing: 7
                PrecogGlyph { name: "sparkle"; tint: Precog.violet; size: 11 }
                PrecogText {
                    objectName: "archetypeName"
                    text: view.report.archetype ? view.report.archetype.name : ""
                    font: Precog.system(13, Font.DemiBold)
                    color: Precog.textPrimary
                }
            }
            Text {
                visible: view.report.archetype !== undefined && view.report.archetype.verdict !== undefined
                Layout.fillWidth: true
                text: view.report.archetype && view.report.archetype.verdict !== undefined ? view.report.archetype.verdict : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Precog.system(12, Font.Medium)
                color: Precog.alpha(Precog.textPrimary, 0.92)
            }
            Text {
                visible: view.report.archetype !== undefined && view.report.archetype.why !== undefined
                Layout.fillWidth: true
                text: view.report.archetype && view.report.archetype.why !== undefined ? view.report.archetype.why : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Precog.caption
                color: Precog.textSecondary
            }
        }
    }

    PrecogPanel {
        objectName: "comparisonPanel"
        visible: view.report.comparison !== undefined
        Layout.fillWidth: true
        Layout.preferredHeight: visible ? implicitHeight : 0
        title: "Compared With Previous Period"
        icon: "arrow.left.arrow.right"
        GridLayout {
            width: parent.width
            columns: Math.max(1, Math.floor((width + 12) / (150 + 12)))
            columnSpacing: 12
            rowSpacing: 12
            Repeater {
                model: view.report.comparison ? view.report.comparison.metrics : []
                Rectangle {
                    id: tile
                    required property var modelData
                    readonly property color tone: modelData.tone === "up" ? Precog.cyan
                                                : modelData.tone === "down" ? Precog.violet : Precog.textTertiary
                    Layout.fillWidth: true
                    Layout.preferredWidth: 150
                    implicitHeight: tileColumn.implicitHeight + 24
                    radius: 8
                    color: Qt.rgba(1, 1, 1, 0.045)
                    border.width: 1
                    border.color: Precog.alpha(Precog.cyan, 0.14)
                    Column {
                        id: tileColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 6
                        PrecogText { width: parent.width; text: tile.modelData.label.toUpperCase(); font: Precog.tracked(Precog.micro, 0.7); color: Precog.textTertiary }
                        PrecogText { width: parent.width; text: tile.modelData.value; font: DS.systemFont(18, Font.Bold, true); color: Precog.textPrimary; fontSizeMode: Text.HorizontalFit }
                        Row {
                            spacing: 4
                            DSSymbol { symbol: tile.modelData.falls ? "arrow.down.right" : "arrow.up.right"; color: tile.tone; size: 9 }
                            PrecogText { objectName: "compareDelta"; text: tile.modelData.delta; font: Precog.system(10, Font.DemiBold); color: tile.tone }
                        }
                        PrecogText { text: tile.modelData.previous; font: Precog.caption2; color: Precog.textTertiary }
                    }
                }
            }
        }
    }

    RowLayout {
        Layout.topMargin: 2
        spacing: 8
        DSSymbol { symbol: "rectangle.and.text.magnifyingglass"; color: view.accent; size: 10 }
        Text { text: "DETAILED CHARTS"; textFormat: Text.PlainText; font: Precog.tracked(Precog.telemetry, 1.6); color: view.accent }
        Item { Layout.fillWidth: true }
    }

    GridLayout {
        id: grid
        objectName: "detailCharts"
        Layout.fillWidth: true
        columns: width >= 2 * 260 + 14 ? 2 : 1
        columnSpacing: 14
        rowSpacing: 14
        Repeater {
            model: view.report.panels || []
            Loader {
                id: cell
                required property var modelData
                objectName: "detail-" + modelData.id
                Layout.fillWidth: true
                Layout.columnSpan: Math.min(modelData.span, grid.columns)
                Layout.preferredWidth: modelData.span === 2 ? 2 : 1
                Layout.preferredHeight: view.detailCardHeight
                sourceComponent: modelData.id === "activityTrend" ? trendComponent
                               : modelData.id === "rhythm" ? rhythmComponent
                               : modelData.id === "hours" ? hoursComponent : blockComponent
                property string panelId: modelData.id
            }
        }
    }

    Component {
        id: trendComponent
        PrecogTrendPanel { model: view.paneModel ? view.paneModel.trendPanel : null }
    }
    Component {
        id: rhythmComponent
        PrecogRhythmPanel { model: view.paneModel ? view.paneModel.rhythmPanel : null }
    }
    Component {
        id: hoursComponent
        PrecogHoursPanel { model: view.paneModel ? view.paneModel.hoursPanel : null }
    }
    Component {
        id: blockComponent
        PrecogPanel {
            id: blockPanel
            readonly property string panelId: parent ? parent.panelId : ""
            readonly property var titles: ({
                replySpeed: ["Reply Speed Distribution", "timer"],
                ballInCourt: ["Ball In Court", "arrowshape.turn.up.left.circle"],
                conversationMix: ["Conversation Mix", "square.grid.2x2"],
                mostMessages: ["Most messages", "person.text.rectangle"],
                mostWords: ["Most words", "person.text.rectangle"],
                recentMomentum: ["Recent momentum", "person.text.rectangle"],
                talkListen: ["Talk / Listen", "bubble.left.and.bubble.right"],
                groupPresence: ["Group Presence", "person.3"],
                styleSignals: ["Style Signals", "waveform"],
                initiators: ["Who Texts First", "arrow.up.right.circle"],
                doubleTexts: ["Double Texts", "plus.bubble"],
                topShare: ["Share Of Volume", "chart.pie"],
                records: ["Records", "trophy"]
            })
            title: titles[panelId] ? titles[panelId][0] : ""
            icon: titles[panelId] ? titles[panelId][1] : ""
            clip: true
            TextingAnalyticsBlocks {
                width: parent.width
                panelId: blockPanel.panelId
                panelData: view.report[blockPanel.panelId] || ({})
            }
        }
    }
}
