import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Shell

ApplicationWindow {
    id: root
    property AppDelegate delegate
    property WindowRegistry windows
    visible: false

    Shortcut {
        objectName: "quitShortcut"
        sequence: "Ctrl+Q"
        onActivated: if (root.delegate) root.delegate.requestQuit()
    }

    PlaceholderPage {
        objectName: "placeholderConsole"
        anchors.fill: parent
        heading: "This is the Zarvo console"
        detail: "Staged drafts and their conversations will appear here for your review."
    }
}
