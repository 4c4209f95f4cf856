import QtQuick
import Zarvo.Design
import Zarvo.WhatsAppPairing

// The "Connect WhatsApp" window in each of its phases.
Item {
    id: page
    width: 380
    height: 480

    WhatsAppPairingView {
        id: view
        anchors.fill: parent
        countdownFraction: 0.65
        countdownSeconds: 13
        countdownDescription: "Pairing code expires in 13 seconds"
        recoveryCopy: "WhatsApp unlinked this computer (usually from your phone's Linked Devices list). To pair again, the saved login has to be cleared first. Your cached message history and drafts are kept."
    }

    states: [
        State { name: "checking"; PropertyChanges { target: view; phase: WhatsAppPairingModel.CheckingSentinel } },
        State { name: "instructions"; PropertyChanges { target: view; phase: WhatsAppPairingModel.AwaitingUserReady } },
        State { name: "starting"; PropertyChanges { target: view; phase: WhatsAppPairingModel.StartingDaemon } },
        State { name: "generating"; PropertyChanges { target: view; phase: WhatsAppPairingModel.AwaitingFirstQR } },
        State { name: "code"; PropertyChanges { target: view; phase: WhatsAppPairingModel.AwaitingScan; qrPayload: "2@gallery-sample-payload,AbCdEf0123456789,XyZ==,1" } },
        State { name: "code-unrenderable"; PropertyChanges { target: view; phase: WhatsAppPairingModel.AwaitingScan; qrPayload: "" } },
        State { name: "handshake"; PropertyChanges { target: view; phase: WhatsAppPairingModel.PairingHandshake } },
        State { name: "connected"; PropertyChanges { target: view; phase: WhatsAppPairingModel.Connected } },
        State { name: "disconnected"; PropertyChanges { target: view; phase: WhatsAppPairingModel.LoggedOutRecovery } },
        State { name: "sign-in-expired"; PropertyChanges { target: view; phase: WhatsAppPairingModel.LoggedOutRecovery; recoveryTitle: "Sign-in expired"; recoveryCopy: "The saved WhatsApp login on this computer can't be read anymore, so it has to be replaced. Reconnecting clears it and gets you a fresh QR code. Your cached message history and drafts are kept." } },
        State { name: "confirm-reset"; PropertyChanges { target: view; phase: WhatsAppPairingModel.LoggedOutRecovery; confirmReset: true } },
        State { name: "error"; PropertyChanges { target: view; phase: WhatsAppPairingModel.Error; errorMessage: "Couldn't reach WhatsApp. The connection dropped before pairing completed. Try Retry, or quit and reopen Zarvo if it keeps failing." } }
    ]
}
