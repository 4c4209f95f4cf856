import QtQuick
import QtQuick.Layouts
import Zarvo.Design
import "AutomationTint.js" as Tint

// One entry of the automations list: `row` is a row map of the model.
Rectangle {
    id: root
    property var row: ({})
    readonly property var pal: Appearance.palette
    readonly property bool selected: row.selected === true
    implicitHeight: column.implicitHeight + 18
    radius: 8
    color: selected ? pal.zarvoShellSelectedStrong : "transparent"
    border.width: 1
    border.color: selected ? Qt.rgba(pal.zarvoShellSelectionStroke.r, pal.zarvoShellSelectionStroke.g,
                                     pal.zarvoShellSelectionStroke.b, 0.24) : "transparent"

    ColumnLayout {
        id: column
        x: 10
        y: 9
        width: root.width - 20
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            DSSymbol {
                objectName: "rowSymbol"
                symbol: root.row.symbol || ""
                color: Tint.color(root.row.tint, root.pal, DS)
            }
            Text {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: root.row.title || ""
                font: DS.font.rowTitle
                color: root.pal.ink
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            PlatformBadge { platform: root.row.platform || "imessage" }
        }
        Text {
            Layout.fillWidth: true
            text: root.row.body || ""
            font: DS.font.settingsCaption
            color: root.pal.ink3
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Text {
            objectName: "rowSchedule"
            Layout.fillWidth: true
            text: root.row.schedule || ""
            font: DS.font.monoMicro
            color: root.pal.ink3
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        RowLayout {
            visible: (root.row.chip || "") !== ""
            spacing: 4
            DSSymbol { symbol: "hand.raised.fill"; size: 10; color: root.pal.amber }
            Text {
                objectName: "rowChip"
                text: root.row.chip || ""
                font: DS.font.chip
                color: root.pal.amber
                textFormat: Text.PlainText
            }
        }
        RowLayout {
            visible: (root.row.failureNote || "") !== ""
            Layout.fillWidth: true
            spacing: 4
            DSSymbol { symbol: "exclamationmark.triangle.fill"; size: 11; color: root.pal.amber }
            Text {
                objectName: "rowFailure"
                Layout.fillWidth: true
                text: root.row.failureNote || ""
                font: DS.font.settingsCaption
                color: root.pal.amber
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
    }
}
