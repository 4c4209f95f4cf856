import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The sending approval card: one approval switch per transport that is on.
SettingsCard {
    id: card
    objectName: "sendingApprovalSection"
    property var section
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        DSSymbol { symbol: "hand.raised"; color: card.pal.accentTeal }
        Text {
            Layout.fillWidth: true
            text: "Require approval to send"
            textFormat: Text.PlainText
            font: DS.font.settingsLabel
            color: card.pal.ink
        }
    }
    Text {
        Layout.fillWidth: true
        text: "Zarvo's stance is \u201cAI proposes, you approve.\u201d When on, the assistant only stages drafts and you send from this app. Turn it off to let the AI send via MCP directly."
        textFormat: Text.PlainText
        font: DS.font.settingsCaption
        color: card.pal.ink3
        wrapMode: Text.Wrap
    }
    LabeledSwitchRow {
        objectName: "approvalRow:imessage"
        visible: card.section ? card.section.showIMessage : false
        title: "iMessage"
        subtitle: card.section ? card.section.imessageSubtitle : ""
        isOn: card.section ? card.section.imessageApproval : true
        onEdited: value => card.section.imessageApproval = value
    }
    LabeledSwitchRow {
        objectName: "approvalRow:whatsapp"
        visible: card.section ? card.section.showWhatsApp : false
        title: "WhatsApp"
        subtitle: card.section ? card.section.whatsappSubtitle : ""
        isOn: card.section ? card.section.whatsappApproval : true
        onEdited: value => card.section.whatsappApproval = value
    }
    Text {
        objectName: "approvalHint"
        Layout.fillWidth: true
        visible: card.section ? card.section.showHint : false
        text: "Enable iMessage or WhatsApp in Messaging to set sending approval."
        textFormat: Text.PlainText
        font: DS.font.settingsCaption
        color: card.pal.ink3
        wrapMode: Text.Wrap
    }
}
