import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// Whether the console shows its assistant-staged messaging screens, over the user default the
// console reads too.
RowLayout {
    id: row
    objectName: "aiConnectorRow"
    property var section
    readonly property DSPalette pal: Appearance.palette

    width: parent ? parent.width : implicitWidth
    spacing: 10
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text {
            Layout.fillWidth: true
            text: "Connect your messages to AI tools"
            textFormat: Text.PlainText
            font: DS.font.settingsLabel
            color: row.pal.ink
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: "Adds Drafts, Automations, Scheduled, History, and Style to the sidebar for assistant-staged messaging."
            textFormat: Text.PlainText
            font: DS.font.settingsCaption
            color: row.pal.ink3
            wrapMode: Text.Wrap
        }
    }
    DSSwitch {
        objectName: "aiConnectorSwitch"
        label: "Connect your messages to AI tools"
        isOn: row.section ? row.section.aiConnectorEnabled : true
        onEdited: value => row.section.aiConnectorEnabled = value
    }
}
