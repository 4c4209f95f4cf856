import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Shell

ApplicationWindow {
    id: root
    property AppDelegate delegate
    property WindowRegistry windows
    visible: false

    PlaceholderPage {
        objectName: "placeholderPairing"
        anchors.fill: parent
        heading: "Connect WhatsApp"
        detail: "Pairing will appear here."
    }
}
