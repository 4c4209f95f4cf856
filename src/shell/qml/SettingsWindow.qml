import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Shell

ApplicationWindow {
    id: root
    property AppDelegate delegate
    property WindowRegistry windows
    visible: false

    PlaceholderPage {
        objectName: "placeholderSettings"
        anchors.fill: parent
        heading: "Zarvo Settings"
        detail: "Settings will appear here."
    }
}
