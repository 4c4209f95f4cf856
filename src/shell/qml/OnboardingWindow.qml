import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Shell

ApplicationWindow {
    id: root
    property AppDelegate delegate
    property WindowRegistry windows
    visible: false

    PlaceholderPage {
        objectName: "placeholderOnboarding"
        anchors.fill: parent
        heading: "Welcome to Zarvo"
        detail: "AI proposes, you approve."
    }
}
