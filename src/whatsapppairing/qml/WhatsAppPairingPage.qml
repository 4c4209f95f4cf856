import QtQuick
import Zarvo.WhatsAppPairing

// The "Connect WhatsApp" window's content over its model: the model's state drawn by the view,
// the view's buttons reported to the model.
WhatsAppPairingView {
    id: page
    required property WhatsAppPairingModel pairing

    phase: pairing.phase
    qrPayload: pairing.qrPayload
    qrImage: pairing.qrImage
    countdownFraction: pairing.countdownFraction
    countdownSeconds: pairing.countdownSeconds
    countdownDescription: pairing.countdownDescription
    errorMessage: pairing.errorMessage
    recoveryTitle: pairing.recoveryTitle
    recoveryCopy: pairing.recoveryCopy
    confirmReset: pairing.confirmReset

    onReadyToScan: pairing.beginPairing()
    onRetryRequested: pairing.retry()
    onReconnectRequested: pairing.requestReset()
    onResetAccepted: pairing.acceptReset()
    onResetDismissed: pairing.dismissReset()
}
