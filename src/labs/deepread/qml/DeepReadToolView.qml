import QtQuick
import Zarvo.DeepRead

// The Deep Read panel alone in a console pane, on its own dark background.
Rectangle {
    id: pane
    objectName: "deepReadToolView"
    property QtObject model
    color: DeepReadPalette.bg

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: panel.height + 24
        clip: true
        ChatterfoldDeepReadPanel {
            id: panel
            y: 24
            width: parent.width
            host: pane.model
        }
    }
}
