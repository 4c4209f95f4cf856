import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.WhatsAppPairing

// The content of the "Connect WhatsApp" window, drawn from the pairing model's state. It keeps no
// state of its own: buttons report through the signals.
Item {
    id: root

    property int phase: WhatsAppPairingModel.CheckingSentinel
    property string qrPayload: ""
    property var qrImage
    property real countdownFraction: 0
    property int countdownSeconds: 0
    property string countdownDescription: ""
    property string errorMessage: ""
    property string recoveryTitle: "Disconnected"
    property string recoveryCopy: ""
    property bool confirmReset: false

    signal readyToScan()
    signal retryRequested()
    signal reconnectRequested()
    signal resetAccepted()
    signal resetDismissed()

    readonly property color pairingGreen: Qt.rgba(37 / 255, 211 / 255, 102 / 255, 1)
    readonly property bool spinning: phase === WhatsAppPairingModel.CheckingSentinel
        || phase === WhatsAppPairingModel.StartingDaemon || phase === WhatsAppPairingModel.Subscribing
        || phase === WhatsAppPairingModel.AwaitingFirstQR || phase === WhatsAppPairingModel.PairingHandshake
    readonly property string spinnerText: {
        switch (phase) {
        case WhatsAppPairingModel.StartingDaemon: return "Starting WhatsApp…"
        case WhatsAppPairingModel.Subscribing:
        case WhatsAppPairingModel.AwaitingFirstQR: return "Generating pairing code…"
        case WhatsAppPairingModel.PairingHandshake: return "Phone scanned. Finishing pairing…"
        default: return ""
        }
    }

    implicitWidth: 380
    implicitHeight: 480

    Rectangle {
        anchors.fill: parent
        color: Appearance.palette.g100
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // Instructions.
            ColumnLayout {
                objectName: "pairingInstructions"
                visible: root.phase === WhatsAppPairingModel.AwaitingUserReady
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 16

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text {
                        objectName: "pairingInstructionsTitle"
                        text: WhatsAppPairingTexts.instructionsTitle
                        font: DS.font.settingsTitle
                        color: Appearance.palette.ink
                        textFormat: Text.PlainText
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "You'll scan a QR code with your phone. It refreshes about every 20 seconds, so get your phone ready first — then tap Ready to scan."
                        font: DS.font.settingsLabel
                        color: Appearance.palette.ink2
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: [
                            "Open <b>WhatsApp</b> on your phone",
                            "Tap <b>Settings</b> (bottom-right on iPhone, or the <b>⋮</b> menu on Android)",
                            "Tap <b>Linked Devices</b>",
                            "Tap <b>Link a Device</b> and authenticate",
                            "Point your phone's camera at this window"
                        ]
                        delegate: RowLayout {
                            id: step
                            required property string modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 10
                            Accessible.role: Accessible.StaticText
                            Accessible.name: (index + 1) + ". " + modelData.replace(/<\/?b>/g, "")
                            Text {
                                Layout.preferredWidth: 20
                                Layout.alignment: Qt.AlignTop
                                horizontalAlignment: Text.AlignRight
                                text: (step.index + 1) + "."
                                font.family: DS.font.monoValue.family
                                font.pixelSize: DS.font.monoValue.pixelSize
                                font.weight: Font.DemiBold
                                color: root.pairingGreen
                                textFormat: Text.PlainText
                            }
                            Text {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                // Fixed texts of our own: the bold words are their only markup.
                                text: step.modelData
                                textFormat: Text.StyledText
                                font: DS.font.settingsLabel
                                color: Appearance.palette.ink
                                wrapMode: Text.WordWrap
                            }
                        }
                    }
                }

                DSButton {
                    objectName: "readyToScanButton"
                    text: "Ready to scan"
                    variant: "primary"
                    fullWidth: true
                    Layout.fillWidth: true
                    onClicked: root.readyToScan()
                }
            }

            // Spinner phases.
            ColumnLayout {
                visible: root.spinning
                anchors.centerIn: parent
                spacing: 12
                BusyIndicator {
                    objectName: "pairingSpinner"
                    Layout.alignment: Qt.AlignHCenter
                    running: root.spinning
                }
                Text {
                    objectName: "pairingSpinnerText"
                    visible: text.length > 0
                    Layout.alignment: Qt.AlignHCenter
                    text: root.spinnerText
                    font: DS.font.settingsLabel
                    color: Appearance.palette.ink3
                    textFormat: Text.PlainText
                }
            }

            // The code and its countdown.
            ColumnLayout {
                visible: root.phase === WhatsAppPairingModel.AwaitingScan
                anchors.centerIn: parent
                spacing: 12
                QRCodeItem {
                    id: code
                    objectName: "pairingQRCode"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 220
                    Layout.preferredHeight: 220
                    visible: renderable
                    payload: root.qrPayload
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "WhatsApp pairing QR code"
                    Binding on image {
                        when: root.qrImage !== undefined && root.qrImage !== null
                        value: root.qrImage
                    }
                }
                Text {
                    objectName: "pairingQRFailed"
                    visible: !code.renderable
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredHeight: 220
                    verticalAlignment: Text.AlignVCenter
                    text: "Failed to render QR code"
                    font: DS.font.settingsLabel
                    color: DS.red
                    textFormat: Text.PlainText
                }
                ProgressBar {
                    id: countdown
                    objectName: "pairingCountdown"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 220
                    from: 0
                    to: 1
                    value: root.countdownFraction
                    Accessible.name: "Pairing code expires in"
                    Accessible.description: root.countdownDescription
                    background: Rectangle {
                        implicitWidth: 220
                        implicitHeight: 4
                        radius: 2
                        color: Appearance.palette.line2
                    }
                    contentItem: Item {
                        implicitHeight: 4
                        Rectangle {
                            width: countdown.visualPosition * parent.width
                            height: parent.height
                            radius: 2
                            color: root.pairingGreen
                        }
                    }
                }
            }

            // Success.
            ColumnLayout {
                visible: root.phase === WhatsAppPairingModel.Connected
                anchors.centerIn: parent
                width: parent.width
                spacing: 12
                DSSymbol {
                    Layout.alignment: Qt.AlignHCenter
                    symbol: "checkmark.circle.fill"
                    size: 56
                    color: root.pairingGreen
                }
                Text {
                    objectName: "pairingConnectedTitle"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Connected"
                    font: DS.font.settingsTitle
                    color: Appearance.palette.ink
                    textFormat: Text.PlainText
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "WhatsApp is paired. This window closes in a moment."
                    font: DS.font.settingsCaption
                    color: Appearance.palette.ink3
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                }
            }

            // Recovery and error screens.
            ColumnLayout {
                readonly property bool recovery: root.phase === WhatsAppPairingModel.LoggedOutRecovery
                visible: recovery || root.phase === WhatsAppPairingModel.Error
                anchors.centerIn: parent
                width: parent.width - 16
                spacing: 12
                DSSymbol {
                    Layout.alignment: Qt.AlignHCenter
                    symbol: parent.recovery ? "exclamationmark.triangle.fill" : "xmark.octagon.fill"
                    size: 40
                    color: parent.recovery ? Appearance.palette.amber : DS.red
                }
                Text {
                    objectName: "pairingProblemTitle"
                    Layout.alignment: Qt.AlignHCenter
                    text: parent.recovery ? root.recoveryTitle : "Couldn't connect"
                    font: DS.font.settingsTitle
                    color: Appearance.palette.ink
                    textFormat: Text.PlainText
                }
                Text {
                    objectName: "pairingProblemText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    // Service texts: plain text only.
                    text: parent.recovery ? root.recoveryCopy : root.errorMessage
                    font: DS.font.settingsCaption
                    color: Appearance.palette.ink3
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                }
                DSButton {
                    objectName: "pairingProblemButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: parent.recovery ? "Reconnect…" : "Retry"
                    variant: "primary"
                    onClicked: parent.recovery ? root.reconnectRequested() : root.retryRequested()
                }
            }
        }

        Text {
            objectName: "pairingFooter"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.phase === WhatsAppPairingModel.AwaitingScan
                ? "Open WhatsApp on your phone → Settings → Linked Devices → Link a Device, then scan this QR." : ""
            font: DS.font.settingsCaption
            color: Appearance.palette.ink3
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }

    // The wipe confirmation.
    Rectangle {
        objectName: "pairingResetConfirmation"
        visible: root.confirmReset
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.35)
        MouseArea { anchors.fill: parent }
        Rectangle {
            anchors.centerIn: parent
            width: parent.width - 48
            height: confirmColumn.implicitHeight + 32
            radius: 12
            color: Appearance.palette.g080
            border.color: Appearance.palette.line2
            ColumnLayout {
                id: confirmColumn
                anchors.fill: parent
                anchors.margins: 16
                spacing: 10
                Text {
                    Layout.fillWidth: true
                    text: "Wipe local WhatsApp session?"
                    font: DS.font.settingsLabel
                    color: Appearance.palette.ink
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                }
                Text {
                    Layout.fillWidth: true
                    text: "This deletes the encrypted session credential at ~/.pelta-mcp/session.db so the daemon can re-pair from scratch. Your message history (~/.pelta-mcp/messages.db) is preserved."
                    font: DS.font.settingsCaption
                    color: Appearance.palette.ink2
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    spacing: 8
                    DSButton {
                        objectName: "pairingResetCancel"
                        text: "Cancel"
                        onClicked: root.resetDismissed()
                    }
                    DSButton {
                        objectName: "pairingResetConfirm"
                        text: "Reconnect"
                        variant: "destructive"
                        onClicked: root.resetAccepted()
                    }
                }
            }
        }
    }
}
