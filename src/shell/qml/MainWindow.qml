import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Shell

ApplicationWindow {
    id: root
    property AppDelegate delegate: null
    property WindowRegistry windows: null
    visible: false

    Shortcut {
        sequences: [StandardKey.Quit]
        context: Qt.ApplicationShortcut
        onActivated: if (root.delegate) root.delegate.requestQuit()
    }

    PlaceholderPage {
        objectName: "placeholderConsole"
        anchors.fill: parent
        heading: "This is the Zarvo console"
        detail: "Staged drafts and their conversations will appear here for your review."
    }
}
