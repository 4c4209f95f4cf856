import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Shell

ApplicationWindow {
    id: root
    property AppDelegate delegate
    property WindowRegistry windows
    // The pairing model; without one (a build without the WhatsApp bridge) the placeholder shows.
    property QtObject pairing: null
    visible: false

    // Every showing starts afresh; hiding ends the subscription and the close timer.
    onVisibleChanged: {
        if (root.pairing === null)
            return
        if (visible)
            root.pairing.appear()
        else
            root.pairing.windowClosed()
    }

    Connections {
        target: root.pairing
        ignoreUnknownSignals: true
        function onDismissRequested() { root.close() }
    }

    Loader {
        id: pairingLoader
        objectName: "pairingLoader"
        anchors.fill: parent
        active: root.pairing !== null
        Component.onCompleted: {
            if (root.pairing !== null)
                setSource("qrc:/qt/qml/Zarvo/WhatsAppPairing/qml/WhatsAppPairingPage.qml", { "pairing": root.pairing })
        }
    }

    PlaceholderPage {
        objectName: "placeholderPairing"
        visible: root.pairing === null || pairingLoader.status === Loader.Error
        anchors.fill: parent
        heading: "Connect WhatsApp"
        detail: "Pairing will appear here."
    }
}
