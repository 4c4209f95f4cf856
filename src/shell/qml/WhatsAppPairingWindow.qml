import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Shell

ApplicationWindow {
    id: root
    property AppDelegate delegate: null
    property WindowRegistry windows: null
    visible: false

    PlaceholderPage {
        objectName: "placeholderPairing"
        anchors.fill: parent
        heading: "Connect WhatsApp"
        detail: "Pairing will appear here."
    }
}
