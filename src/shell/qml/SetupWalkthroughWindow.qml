import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Shell

ApplicationWindow {
    id: root
    property AppDelegate delegate
    property WindowRegistry windows
    visible: false

    PlaceholderPage {
        objectName: "placeholderWalkthrough"
        anchors.fill: parent
        heading: "Setup Walkthrough"
        detail: "The setup steps will appear here."
    }
}
