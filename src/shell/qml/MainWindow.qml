import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Shell

ApplicationWindow {
    id: root
    property AppDelegate delegate
    property WindowRegistry windows
    // The console's state object; without one (a build without the console) the placeholder shows.
    property QtObject console: null
    visible: false

    Shortcut {
        objectName: "quitShortcut"
        sequence: "Ctrl+Q"
        onActivated: if (root.delegate) root.delegate.requestQuit()
    }

    Component {
        id: banner
        ControlManifestBannerView { control: root.delegate ? root.delegate.controlManifest : null }
    }
    Component {
        id: updateCover
        UpdateRequiredView { control: root.delegate ? root.delegate.controlManifest : null }
    }

    Loader {
        id: consoleLoader
        objectName: "consoleLoader"
        anchors.fill: parent
        // Built between frames, so the window shows and answers while the console is made.
        asynchronous: true
        // A view being built has its items before their values: it shows once it is whole.
        visible: status === Loader.Ready
        active: root.console !== null
        Component.onCompleted: {
            if (root.console !== null)
                setSource("qrc:/qt/qml/Zarvo/Console/qml/ConsoleView.qml", {
                    "controller": root.console,
                    "asynchronousPanes": true,
                    "banner": banner,
                    "updateRequiredCover": updateCover
                })
        }
        Binding {
            target: consoleLoader.item
            property: "updateRequired"
            value: root.delegate && root.delegate.controlManifest ? root.delegate.controlManifest.updateRequired : false
            when: consoleLoader.item !== null
        }
    }

    PlaceholderPage {
        objectName: "placeholderConsole"
        visible: root.console === null || consoleLoader.status === Loader.Error
        anchors.fill: parent
        heading: "This is the Zarvo console"
        detail: "Staged drafts and their conversations will appear here for your review."
    }
}
