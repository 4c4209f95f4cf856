import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Shell

ApplicationWindow {
    id: root
    property AppDelegate delegate
    property WindowRegistry windows
    // The first-run model; without one (a build without the first-run screen) the placeholder shows.
    property QtObject onboarding: null
    visible: false

    // Each showing loads the stored choices the first time only.
    onVisibleChanged: {
        if (visible && root.onboarding !== null)
            root.onboarding.appear()
    }

    // The window is as tall as its content, and no taller or shorter.
    readonly property int contentHeight: onboardingLoader.item ? Math.ceil(onboardingLoader.item.implicitHeight) : 0
    onContentHeightChanged: {
        if (contentHeight <= 0)
            return
        if (contentHeight > maximumHeight) {
            maximumHeight = contentHeight
            minimumHeight = contentHeight
        } else {
            minimumHeight = contentHeight
            maximumHeight = contentHeight
        }
        height = contentHeight
    }

    Connections {
        target: root.onboarding
        ignoreUnknownSignals: true
        function onDismissRequested() {
            if (root.windows)
                root.windows.closeWindow("onboarding")
            else
                root.close()
        }
    }

    // The content is built between frames; the window is shown once it is whole, at its height.
    readonly property bool contentReady: root.onboarding === null || onboardingLoader.status !== Loader.Loading

    Loader {
        id: onboardingLoader
        objectName: "onboardingLoader"
        anchors.fill: parent
        asynchronous: true
        visible: status === Loader.Ready
        active: root.onboarding !== null
        focus: true
        Component.onCompleted: {
            if (root.onboarding !== null)
                setSource("qrc:/qt/qml/Zarvo/Onboarding/qml/OnboardingView.qml", { "model": root.onboarding })
        }
    }

    PlaceholderPage {
        objectName: "placeholderOnboarding"
        visible: root.onboarding === null || onboardingLoader.status === Loader.Error
        anchors.fill: parent
        heading: "Welcome to Zarvo"
        detail: "AI proposes, you approve."
    }
}
