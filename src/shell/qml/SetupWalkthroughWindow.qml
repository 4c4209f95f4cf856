import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Shell

ApplicationWindow {
    id: root
    property AppDelegate delegate
    property WindowRegistry windows
    // The walkthrough model; without one (a build without the walkthrough) the placeholder shows.
    property QtObject walkthrough: null
    visible: false

    // Every showing is a walkthrough of its own; hiding ends it without writing anything.
    onVisibleChanged: {
        if (root.walkthrough === null)
            return
        if (visible)
            root.walkthrough.begin()
        else
            root.walkthrough.end()
    }

    Connections {
        target: root.walkthrough
        ignoreUnknownSignals: true
        function onDismissRequested() {
            if (root.windows)
                root.windows.closeWindow("setup-walkthrough")
            else
                root.close()
        }
    }

    Loader {
        id: walkthroughLoader
        objectName: "walkthroughLoader"
        anchors.fill: parent
        active: root.walkthrough !== null
        focus: true
        Component.onCompleted: {
            if (root.walkthrough !== null)
                setSource("qrc:/qt/qml/Zarvo/Onboarding/qml/SetupWalkthroughView.qml", { "model": root.walkthrough })
        }
    }

    PlaceholderPage {
        objectName: "placeholderWalkthrough"
        visible: root.walkthrough === null || walkthroughLoader.status === Loader.Error
        anchors.fill: parent
        heading: "Setup Walkthrough"
        detail: "The setup steps will appear here."
    }
}
