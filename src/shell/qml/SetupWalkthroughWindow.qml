import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Shell

ApplicationWindow {
    id: root
    property AppDelegate delegate: null
    property WindowRegistry windows: null
    visible: false

    PlaceholderPage {
        objectName: "placeholderWalkthrough"
        anchors.fill: parent
        heading: "Setup Walkthrough"
        detail: "The setup steps will appear here."
    }
}
