import QtQuick
import Zarvo.Precog

// The dark panel surface behind a panel's content: a gradient from panelTop to panelBottom with
// the scan-line texture, a 1-point rim of `accent` at 0.38, the corner marks when `brackets`, and
// a soft shadow below (drawn as a blurred-looking offset band: the software renderer has no blur).
// Fill its parent and put it behind the content.
Item {
    id: surface
    property color accent: Precog.cyan
    property real radius: 10
    property bool brackets: true
    Accessible.ignored: true

    Rectangle {
        // The drop shadow: black at 0.22, 5 points down.
        x: 0
        y: 5
        width: parent.width
        height: parent.height
        radius: surface.radius
        color: Qt.rgba(0, 0, 0, 0.22)
        opacity: 0.8
    }
    Rectangle {
        id: fill
        anchors.fill: parent
        radius: surface.radius
        clip: true
        gradient: Gradient {
            GradientStop { position: 0; color: Precog.panelTop }
            GradientStop { position: 1; color: Precog.panelBottom }
        }
        PrecogGridLines {
            anchors.fill: parent
            anchors.margins: surface.radius / 3
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: surface.radius
        color: "transparent"
        border.width: 1
        border.color: Precog.alpha(surface.accent, 0.38)
    }
    PrecogCornerBrackets {
        anchors.fill: parent
        visible: surface.brackets
        accent: surface.accent
    }
}
