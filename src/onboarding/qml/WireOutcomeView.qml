import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The outcome of the last configuration write: a heading with its mark, the explanation and
// the buttons that apply. `outcome` is { tone, heading, explanation, actions }.
ColumnLayout {
    id: view
    property var outcome: ({})
    property string revealTitle
    signal action(string id)
    readonly property var pal: Appearance.palette
    readonly property string tone: outcome.tone || ""

    spacing: 6

    RowLayout {
        visible: (view.outcome.heading || "").length > 0
        spacing: 6
        DSSymbol {
            size: 13
            symbol: view.tone === "success" ? "checkmark.circle.fill"
                  : view.tone === "warning" ? "exclamationmark.triangle.fill" : "xmark.circle.fill"
            color: view.tone === "success" ? view.pal.green : view.tone === "warning" ? view.pal.amber : DS.red
        }
        Text {
            objectName: "wireHeading"
            Layout.fillWidth: true
            text: view.outcome.heading || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: DS.systemFont(11, Font.Medium)
            color: view.pal.ink
        }
    }
    Text {
        objectName: "wireExplanation"
        Layout.fillWidth: true
        text: view.outcome.explanation || ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: DS.font.settingsCaption
        color: view.pal.ink3
    }
    RowLayout {
        spacing: 8
        Repeater {
            model: view.outcome.actions || []
            delegate: DSButton {
                required property string modelData
                objectName: "wireAction_" + modelData
                size: "small"
                text: modelData === "overwrite" ? "Overwrite"
                    : modelData === "reveal" ? view.revealTitle
                    : modelData === "tryAgain" ? "Try again" : "Open Claude Desktop"
                onClicked: view.action(modelData)
            }
        }
    }
}
