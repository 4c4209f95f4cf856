import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Settings

// The remote hosting card: sign-in by pairing in the browser, then the account with hosting,
// the MCP URL and disconnecting. Everything follows the one remote-hosting controller.
Column {
    id: card
    objectName: "remoteHostingSection"
    property var section
    readonly property var remote: section ? section.remote : null
    readonly property bool signedIn: remote ? remote.hasAccount : false
    readonly property DSPalette pal: Appearance.palette

    width: parent ? parent.width : implicitWidth
    spacing: 10
    topPadding: 8
    bottomPadding: 8

    component Caption: Text {
        width: parent ? parent.width : implicitWidth
        textFormat: Text.PlainText
        font: DS.font.caption
        color: Appearance.palette.ink3
        wrapMode: Text.Wrap
    }

    RowLayout {
        spacing: 6
        DSSymbol { symbol: "network"; size: 13; color: card.pal.ink }
        Text {
            text: "Host a remote MCP"
            textFormat: Text.PlainText
            font: DS.systemFont(13, Font.DemiBold)
            color: card.pal.ink
        }
    }
    Text {
        width: card.width
        objectName: "remoteHostingIntro"
        text: SettingsWording.remoteHostingIntro
        textFormat: Text.PlainText
        font: DS.systemFont(12)
        color: card.pal.ink
        wrapMode: Text.Wrap
    }
    Caption { objectName: "remoteHostingAwakeCaption"; text: SettingsWording.remoteHostingAwakeCaption }

    // Sign-in block.
    Column {
        objectName: "remoteSignIn"
        visible: !card.signedIn
        width: card.width
        spacing: 8
        Text {
            text: "Zarvo service URL"
            textFormat: Text.PlainText
            font: DS.font.settingsCaption
            color: card.pal.ink
        }
        DSTextField {
            objectName: "relayOriginField"
            width: card.width
            placeholderText: "HTTPS service URL"
            enabled: card.remote ? !card.remote.isPairing : false
            text: card.remote ? card.remote.relayOrigin : ""
            onTextEdited: card.section.setRelayOrigin(text)
            Accessible.name: "Zarvo service URL"
        }
        Caption { text: "Use the Zarvo service address supplied with your build. Sign up with your email; you can add a passkey later in Manage account." }
        TextEdit {
            objectName: "pairingCode"
            visible: card.remote ? card.remote.pairingCode.length > 0 : false
            text: card.remote ? card.remote.pairingCode : ""
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            font: DS.systemFont(17, Font.DemiBold, true)
            color: card.pal.ink
            Accessible.name: "Pairing code " + text
        }
        DSButton {
            objectName: "continueInBrowser"
            visible: card.remote ? card.remote.pairingCode.length > 0 && card.remote.pairingUrl.toString().length > 0 : false
            text: "Continue in browser"
            variant: "ghost"
            size: "small"
            onClicked: card.section.openPairingPage()
        }
        Row {
            spacing: 8
            DSButton {
                objectName: "remoteSignInButton"
                text: "Create account or sign in"
                variant: "primary"
                size: "small"
                enabled: card.section ? card.section.canSignIn : false
                onClicked: card.section.signIn()
            }
            DSButton {
                objectName: "remoteCancelPairing"
                visible: card.remote ? card.remote.isPairing : false
                text: "Cancel"
                variant: "secondary"
                size: "small"
                onClicked: card.section.cancelPairing()
            }
        }
    }

    // Account block.
    Column {
        objectName: "remoteAccount"
        visible: card.signedIn
        width: card.width
        spacing: 8
        TextEdit {
            objectName: "remoteAccountUser"
            width: card.width
            text: "Account: " + (card.remote ? card.remote.accountUser : "")
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            font: DS.font.caption
            color: card.pal.ink
            wrapMode: TextEdit.Wrap
        }
        Flow {
            width: card.width
            spacing: 8
            DSButton {
                objectName: "remoteHostingToggle"
                text: card.remote && card.remote.isHosting ? "Stop hosting" : "Start hosting"
                variant: "primary"
                size: "small"
                enabled: card.remote ? !card.remote.isDisconnecting : false
                onClicked: card.section.toggleHosting()
            }
            DSButton {
                objectName: "remoteCopyUrl"
                text: "Copy MCP URL"
                variant: "secondary"
                size: "small"
                enabled: card.remote ? !card.remote.isDisconnecting : false
                onClicked: card.section.copyMcpUrl()
            }
            DSButton {
                objectName: "remoteDisconnect"
                text: "Disconnect account"
                variant: "secondary"
                size: "small"
                enabled: card.remote ? !card.remote.isDisconnecting : false
                onClicked: card.section.disconnectAccount()
            }
        }
        DSButton {
            objectName: "remoteManageAccount"
            visible: card.section ? card.section.manageAccountUrl.length > 0 : false
            text: "Manage account and passkeys"
            variant: "ghost"
            size: "small"
            onClicked: card.section.openManageAccount()
        }
    }

    Text {
        objectName: "remoteStatus"
        width: card.width
        text: card.remote ? card.remote.status : ""
        textFormat: Text.PlainText
        font: DS.systemFont(12)
        color: card.pal.ink
        wrapMode: Text.Wrap
        Accessible.name: "Remote hosting status: " + text
    }
    Caption { text: card.section ? card.section.privacyNote : "" }
    Caption { text: "Remote access cannot send, approve, schedule, or attach local files. Review every remotely staged draft before sending." }
}
