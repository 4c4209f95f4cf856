import QtQuick
import Zarvo.Design

// A hairline border drawn inside the edge of a rounded rectangle the size of its parent:
// `DSHairline { anchors.fill: parent; radius: 6; lineColor: Appearance.palette.line }`.
// It never draws outside its bounds and takes no input.
Rectangle {
    property color lineColor: Appearance.palette.line
    property real lineWidth: 1

    color: "transparent"
    border.color: lineColor
    border.width: lineWidth
    antialiasing: true
}
