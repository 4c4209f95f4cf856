import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The recap-only edition's way back to the full setup: it opens the first-run window.
SettingsCard {
    id: card
    objectName: "fullSetupSection"
    signal continueRequested()
    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Item {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            Layout.alignment: Qt.AlignTop
            DSSymbol { anchors.centerIn: parent; symbol: "sparkles"; size: 16; color: card.pal.accentTeal }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                text: "Chatterfold mode"
                textFormat: Text.PlainText
                font: DS.font.settingsLabel
                color: card.pal.ink
            }
            Text {
                Layout.fillWidth: true
                text: "You skipped the full Messages setup. Continue when you want drafts, automations, WhatsApp, and MCP access."
                textFormat: Text.PlainText
                font: DS.font.settingsCaption
                color: card.pal.ink3
                wrapMode: Text.Wrap
            }
        }
    }
    DSButton {
        objectName: "continueFullSetup"
        text: "Continue full setup"
        variant: "primary"
        size: "small"
        onClicked: card.continueRequested()
    }
}
