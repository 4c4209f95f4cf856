import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// One section of profile cards, as many columns as fit (each at least 240 pt).
ColumnLayout {
    id: section
    property string title
    property string icon
    property QtObject pane
    property var profiles: []
    property var guides
    readonly property var pal: Appearance.palette
    spacing: 10
    Text { text: section.title; font: DS.font.settingsLabel; color: section.pal.ink }
    GridLayout {
        id: grid
        Layout.fillWidth: true
        columns: Math.max(1, Math.floor((section.width + 12) / 252))
        columnSpacing: 12; rowSpacing: 12
        Repeater {
            model: section.profiles
            delegate: Rectangle {
                required property var modelData
                Layout.fillWidth: true
                Layout.minimumWidth: 240
                implicitHeight: card.implicitHeight + 24
                radius: 8
                color: section.pal.g080
                border.color: section.pal.line
                ColumnLayout {
                    id: card
                    x: 12; y: 12
                    width: parent.width - 24
                    spacing: 9
                    RowLayout {
                        spacing: 8
                        DSSymbol { symbol: section.icon; color: section.pal.accentTeal; Layout.preferredWidth: 18 }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            Text { Layout.fillWidth: true; text: modelData.displayName; textFormat: Text.PlainText; elide: Text.ElideRight; maximumLineCount: 1; font: DS.font.settingsLabel; color: section.pal.ink }
                            Text { text: section.pane ? section.pane.scopeLabel(modelData.scope) : ""; textFormat: Text.PlainText; font: DS.font.monoMicro; color: section.pal.ink3 }
                        }
                    }
                    RowLayout {
                        spacing: 8
                        Repeater {
                            model: [ { t: String(modelData.sampleSize), s: "bubble.left.and.bubble.right" }, { t: modelData.medianLength + " chars", s: "textformat.size" } ]
                            delegate: Rectangle {
                                required property var modelData
                                implicitWidth: chipRow.implicitWidth + 14
                                implicitHeight: chipRow.implicitHeight + 6
                                radius: 2
                                color: Qt.rgba(section.pal.accentTeal.r, section.pal.accentTeal.g, section.pal.accentTeal.b, Appearance.dark ? 0.18 : 0.12)
                                Row {
                                    id: chipRow
                                    anchors.centerIn: parent
                                    spacing: 4
                                    DSSymbol { symbol: modelData.s; size: 10; color: section.pal.accentTeal }
                                    Text { text: modelData.t; font: DS.font.chip; color: section.pal.accentTeal }
                                }
                            }
                        }
                    }
                    GuidePreviewText { Layout.fillWidth: true; pane: section.pane; profileID: modelData.id; fallbackTitle: modelData.displayName; lines: 4; version: section.guides }
                    DSButton { text: "Inspect or edit"; symbol: "pencil"; size: "small"; onClicked: section.pane.edit(modelData.id, modelData.displayName) }
                }
            }
        }
    }
}
