import QtQuick
import Zarvo.Design
import Zarvo.Settings

// The Settings sections of the messaging transports, sending approval, status, the full setup
// card and remote hosting, over stand-ins that carry the texts the application shows.
GalleryPage {
    id: page
    contentWidth: 448

    property string shown: "messaging"

    states: [
        State { name: "messaging-healthy" },
        State {
            name: "messaging-repair"
            PropertyChanges {
                target: messaging
                messagingNeedsAttention: true; imessageFailing: true; whatsappFailing: true
                repairSummary: "iMessage reading and drafting may be unavailable until the reader restarts. WhatsApp drafting or sending may be unavailable until WhatsApp reconnects."
                imessageRepairDetail: "Couldn't start after 5 attempts. Restart the reader, then re-check."
                whatsappRepairDetail: "Logged out. Reconnect WhatsApp to restore access."
                whatsappRepairTitle: "Reconnect WhatsApp"
                imessageDaemonLabel: "Reader service: couldn\u2019t start \u2014 tap Restart"; imessageDaemonColor: "red"; imessageCrashLooping: true
                connectionLabel: "Logged out \u2014 Reconnect WhatsApp"; connectionColor: "red"
                needsReconnect: true; showPairButton: true; pairButtonTitle: "Reconnect WhatsApp\u2026"
            }
        },
        State {
            name: "messaging-disconnect"
            PropertyChanges { target: messaging; confirmDisconnect: true }
        },
        State {
            name: "messaging-reset-failed"
            PropertyChanges { target: messaging; resetNote: "Couldn't stop the WhatsApp background service, so its session files were left alone. Quit and reopen Zarvo, then try Disconnect again."; resetFailed: true }
        },
        State {
            name: "messaging-off"
            PropertyChanges { target: messaging; imessageEnabled: false; whatsappEnabled: false; aiConnectorEnabled: false }
        },
        State {
            name: "approval"
            PropertyChanges { target: page; shown: "approval" }
        },
        State {
            name: "approval-both-off"
            PropertyChanges { target: page; shown: "approval" }
            PropertyChanges { target: approval; showIMessage: false; showWhatsApp: false; showHint: true }
        },
        State {
            name: "status-advanced"
            PropertyChanges { target: page; shown: "status" }
        },
        State {
            name: "full-setup-and-remote-signed-out"
            PropertyChanges { target: page; shown: "remote" }
        },
        State {
            name: "remote-signed-in"
            PropertyChanges { target: page; shown: "remote" }
            PropertyChanges { target: remoteController; hasAccount: true; isHosting: true; status: "Online. Read and draft-only access is available." }
        }
    ]

    QtObject {
        id: messaging
        property bool imessageEnabled: true
        property bool whatsappEnabled: true
        property bool messagingNeedsAttention: false
        property bool imessageFailing: false
        property bool whatsappFailing: false
        property string repairSummary: ""
        property string imessageRepairDetail: ""
        property string whatsappRepairDetail: ""
        property string whatsappRepairTitle: "Restart WhatsApp"
        property bool whatsappRepairEnabled: true
        property string imessageDaemonLabel: "Reader service: running"
        property string imessageDaemonColor: "green"
        property bool imessageCrashLooping: false
        property string connectionLabel: "Connected"
        property string connectionColor: "green"
        property bool whatsappCrashLooping: false
        property bool isWhatsAppPaired: true
        property bool needsReconnect: false
        property bool showPairButton: false
        property string pairButtonTitle: "Connect WhatsApp\u2026"
        property bool confirmDisconnect: false
        property bool isResetting: false
        property string resetNote: ""
        property bool resetFailed: false
        property bool aiConnectorEnabled: true
    }
    QtObject {
        id: approval
        property bool showIMessage: true
        property bool showWhatsApp: true
        property bool showHint: false
        property bool imessageApproval: true
        property bool whatsappApproval: false
        property string imessageSubtitle: "Drafts only \u2014 only this app sends."
        property string whatsappSubtitle: "AI can send via MCP directly (rate-limited)."
    }
    QtObject {
        id: status
        property var imessageRow: ({ kind: "value", label: "iMessage", value: "running", mark: "passed", symbol: "checkmark.circle.fill", color: "green", valueColor: "green", accessibleLabel: "iMessage: running" })
        property var whatsappRow: ({ kind: "value", label: "WhatsApp", value: "Turned off", mark: "failed", symbol: "xmark.circle.fill", color: "red", valueColor: "ink3", accessibleLabel: "WhatsApp: Turned off" })
        property bool showAdvanced: true
        property bool checking: false
        property var advancedRows: [
            { kind: "value", label: "Messages database access", value: "granted", symbol: "checkmark.circle.fill", color: "green", valueColor: "green" },
            { kind: "check", label: "iMessage MCP binary", symbol: "checkmark.circle.fill", color: "green" },
            { kind: "check", label: "iMessage daemon binary", symbol: "xmark.circle.fill", color: "red" },
            { kind: "check", label: "Claude Desktop not detected", symbol: "circle.dotted", color: "ink3" },
            { kind: "invocation", label: "Last iMessage call from Claude", value: "1 wk. ago", symbol: "clock", color: "green", valueColor: "ink3" },
            { kind: "readerAccess", label: "iMessage reader access to the Messages database", value: "no record yet", symbol: "circle.dotted", color: "ink3", valueColor: "ink3" }
        ]
    }
    QtObject {
        id: remoteController
        property string relayOrigin: "https://relay.example.com"
        property string status: "Off"
        property string pairingCode: ""
        property url pairingUrl: ""
        property bool isPairing: false
        property bool isHosting: false
        property bool isDisconnecting: false
        property bool hasAccount: false
        property string accountUser: "ada@example.com"
    }
    QtObject {
        id: remote
        property var remote: remoteController
        property bool canSignIn: true
        property string mcpUrl: "https://relay.example.com/mcp/hosts/abc"
        property string manageAccountUrl: "https://relay.example.com/account"
        property string privacyNote: "Connections use HTTPS encryption. The relay sees message reads and drafts in memory but does not store them. Creating a compose link stores its recipient and body as encrypted ciphertext for seven days at zarvo.example. Anyone with the link can open that prefilled compose screen until it expires. Credentials stay in the desktop's keyring. Suspected 2FA codes and sign-in links are hidden on this computer before results leave it. Filtering may miss unfamiliar formats. Local messages and drafts retain their existing storage protection."
    }

    Column {
        visible: page.shown === "messaging"
        width: 448
        spacing: 10
        MessagingRepairCard { section: messaging; visible: messaging.messagingNeedsAttention }
        IMessageSection { section: messaging }
        WhatsAppSection { section: messaging }
        AIConnectorRow { section: messaging }
    }
    SendingApprovalCard { visible: page.shown === "approval"; width: 448; section: approval }
    StatusCard { visible: page.shown === "status"; width: 448; section: status }
    Column {
        visible: page.shown === "remote"
        width: 448
        spacing: 10
        FullSetupCard {}
        RemoteHostingCard { section: remote }
    }
}
