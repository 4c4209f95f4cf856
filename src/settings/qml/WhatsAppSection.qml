import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Settings

// The WhatsApp transport card: the switch, the connection row, pairing and disconnecting, the
// note of the last disconnect, and the disconnect confirmation.
TransportCard {
    id: card
    objectName: "whatsappSection"
    property var section
    platform: "whatsapp"
    title: "WhatsApp"
    transportEnabled: section ? section.whatsappEnabled : false
    onEnabledEdited: value => section.whatsappEnabled = value

    ServiceRow {
        objectName: "connectionRow"
        words: card.section ? card.section.connectionLabel : ""
        tone: card.section ? card.section.connectionColor : "gray"
        showRestart: card.section ? card.section.whatsappCrashLooping : false
        onRestartRequested: card.section.restartWhatsApp()
    }

    RowLayout {
        spacing: 8
        DSButton {
            objectName: "whatsappPair"
            visible: card.section ? card.section.showPairButton : false
            text: card.section ? card.section.pairButtonTitle : ""
            symbol: "circle.fill"
            variant: "primary"
            size: "small"
            onClicked: card.section.openPairing()
        }
        DSButton {
            objectName: "whatsappDisconnect"
            visible: card.section ? card.section.isWhatsAppPaired : false
            enabled: card.section ? !card.section.isResetting : false
            text: "Disconnect\u2026"
            variant: "secondary"
            size: "small"
            onClicked: card.section.confirmDisconnect = true
        }
        BusyIndicator {
            objectName: "whatsappResetting"
            visible: card.section ? card.section.isResetting : false
            running: visible
            implicitWidth: 16
            implicitHeight: 16
        }
    }

    Text {
        objectName: "whatsappResetNote"
        width: parent.width
        visible: text.length > 0
        text: card.section ? card.section.resetNote : ""
        textFormat: Text.PlainText
        font: DS.font.settingsCaption
        color: card.section && card.section.resetFailed ? card.pal.red : card.pal.ink3
        wrapMode: Text.Wrap
    }

    // The confirmation, drawn over the card's content while asked for.
    Rectangle {
        objectName: "disconnectConfirmation"
        visible: card.section ? card.section.confirmDisconnect : false
        width: parent.width
        implicitHeight: confirmColumn.implicitHeight + 24
        height: implicitHeight
        radius: 10
        color: card.pal.g100
        border.width: 1
        border.color: card.pal.lineStrong
        Accessible.role: Accessible.AlertMessage
        Accessible.name: "Disconnect WhatsApp?"

        Column {
            id: confirmColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            Text {
                text: "Disconnect WhatsApp?"
                textFormat: Text.PlainText
                font: DS.systemFont(13, Font.DemiBold)
                color: card.pal.ink
            }
            Text {
                width: parent.width
                objectName: "disconnectConfirmationBody"
                text: SettingsWording.whatsAppDisconnectConfirmation
                textFormat: Text.PlainText
                font: DS.font.settingsCaption
                color: card.pal.ink3
                wrapMode: Text.Wrap
            }
            Row {
                spacing: 8
                DSButton {
                    objectName: "disconnectCancel"
                    text: "Cancel"
                    variant: "secondary"
                    size: "small"
                    onClicked: card.section.confirmDisconnect = false
                }
                DSButton {
                    objectName: "disconnectConfirm"
                    text: "Disconnect"
                    variant: "destructive"
                    size: "small"
                    onClicked: card.section.runDisconnect()
                }
            }
        }
    }
}
