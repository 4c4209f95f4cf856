import QtQuick
import QtQuick.Layouts
import Zarvo.Precog

// The content of one detail panel of the dashboard, by its id, from the report's view data
// (`panelData` is the panel's own entry of it; not `data`, which would hide the item's children).
ColumnLayout {
    id: block
    property string panelId: ""
    property var panelData: ({})
    spacing: 12

    component Note: PrecogText {
        Layout.fillWidth: true
        font: Precog.caption
        color: Precog.textSecondary
    }
    component Footnote: PrecogText {
        Layout.fillWidth: true
        font: Precog.caption2
        color: Precog.textTertiary
        wrapMode: Text.Wrap
        maximumLineCount: 2
    }
    component Unavailable: Rectangle {
        property string text: ""
        Layout.fillWidth: true
        implicitHeight: label.implicitHeight + 24
        radius: 8
        color: Qt.rgba(1, 1, 1, 0.04)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.07)
        PrecogText {
            id: label
            objectName: "unavailableDetail"
            x: 12
            y: 12
            width: parent.width - 24
            text: parent.text
            font: Precog.system(12, Font.Medium)
            color: Precog.textSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 3
        }
    }
    component Figures: RowLayout {
        property var figures: []
        Layout.fillWidth: true
        spacing: 16
        Repeater {
            model: parent.figures
            PrecogBigNumber {
                required property var modelData
                value: modelData.value
                label: modelData.label
            }
        }
        Item { Layout.fillWidth: true }
    }
    component FigureWithLines: RowLayout {
        property var figure: ({ value: "", label: "" })
        property var lines: []
        Layout.fillWidth: true
        spacing: 16
        PrecogBigNumber { value: parent.figure.value; label: parent.figure.label }
        Column {
            spacing: 3
            Repeater {
                model: parent.parent.lines
                PrecogText { required property var modelData; text: modelData; font: Precog.caption }
            }
        }
        Item { Layout.fillWidth: true }
    }
    component Rows: ColumnLayout {
        property var rows: []
        Layout.fillWidth: true
        spacing: 10
        Repeater {
            model: parent.rows
            PrecogValueRow {
                required property var modelData
                Layout.fillWidth: true
                label: modelData.label
                valueLabel: modelData.valueLabel
                value: modelData.value
                maxValue: modelData.maxValue
                tint: Precog.tint(modelData.tint)
            }
        }
    }

    // Reply speed.
    PrecogDistributionBars {
        visible: block.panelId === "replySpeed"
        Layout.fillWidth: true
        Layout.preferredHeight: 150
        rows: block.panelData.rows || []
    }
    // Ball in court.
    PrecogGauge {
        visible: block.panelId === "ballInCourt"
        Layout.fillWidth: true
        value: block.panelData.gauge || 0
        tint: Precog.violet
    }
    Figures {
        visible: ["replySpeed", "ballInCourt", "conversationMix", "doubleTexts", "topShare"].indexOf(block.panelId) >= 0
                 && block.panelData.figures !== undefined
        figures: block.panelData.figures || []
    }
    FigureWithLines {
        visible: ["talkListen", "groupPresence", "initiators"].indexOf(block.panelId) >= 0 && block.panelData.figure !== undefined
        figure: block.panelData.figure || ({ value: "", label: "" })
        lines: block.panelData.lines || []
    }
    PrecogRatioBar {
        visible: (block.panelId === "talkListen" || block.panelId === "initiators") && block.panelData.ratio !== undefined
        Layout.fillWidth: true
        value: block.panelData.ratio || 0
        leadingLabel: block.panelId === "initiators" ? "You first" : "You"
        trailingLabel: block.panelId === "initiators" ? "They first" : "Them"
    }
    Unavailable {
        visible: text.length > 0
        text: block.panelData.unavailable !== undefined ? block.panelData.unavailable
              : (block.panelId === "talkListen" && block.panelData.available === false ? block.panelData.note : "")
    }
    // Records: the busiest day and the longest streak.
    Figures {
        visible: block.panelId === "records" && block.panelData.busiest !== undefined
        figures: block.panelData.busiest ? [block.panelData.busiest.figure] : []
    }
    Note {
        visible: block.panelId === "records" && block.panelData.busiest !== undefined
        text: block.panelData.busiest ? block.panelData.busiest.note : ""
    }
    Figures {
        visible: block.panelId === "records" && block.panelData.streak !== undefined
        figures: block.panelData.streak ? [block.panelData.streak] : []
    }
    Rows {
        objectName: "blockRows"
        visible: (block.panelData.rows || []).length > 0 && block.panelId !== "replySpeed"
        rows: block.panelId !== "replySpeed" ? (block.panelData.rows || []) : []
    }
    Rectangle {
        visible: block.panelId === "conversationMix" && block.panelData.hasKinds === true
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Qt.rgba(1, 1, 1, 0.08)
    }
    Rows {
        visible: block.panelId === "conversationMix"
        rows: block.panelData.kindRows || []
    }
    // Style signals: the top emoji, or its note.
    PrecogText {
        visible: block.panelId === "styleSignals" && (block.panelData.emoji || "").length > 0
        text: block.panelData.emoji || ""
        font: Precog.system(24)
    }
    Note {
        objectName: "blockNote"
        visible: text.length > 0 && block.panelId !== "talkListen"
        text: block.panelId === "styleSignals" ? ((block.panelData.emoji || "").length > 0 ? "" : block.panelData.note)
              : block.panelData.namesHidden === true ? "Contact names are hidden for this report."
              : block.panelId === "replySpeed" || block.panelId === "records" || block.panelId === "topShare"
                || block.panelId === "mostMessages" || block.panelId === "mostWords" || block.panelId === "recentMomentum"
                ? (block.panelData.note || "") : ""
    }
    Footnote {
        visible: text.length > 0
        text: block.panelData.footnote || ""
    }
}
