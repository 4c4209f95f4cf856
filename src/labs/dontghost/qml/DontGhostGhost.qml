import QtQuick
import QtQuick.Shapes

// The little ghost of the empty state: a rounded head, a wavy hem and two eyes, with a soft
// drawn glow (no blur, so the software renderer draws it too).
Item {
    id: ghost
    property real size: 58
    implicitWidth: size
    implicitHeight: size
    Rectangle {
        anchors.centerIn: parent
        width: ghost.size * 1.25
        height: width
        radius: width / 2
        color: Qt.rgba(0.55, 0.5, 1.0, 0.12)
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: 0
            fillColor: "#f4f2ff"
            startX: 0; startY: ghost.size * 0.5
            PathArc { x: ghost.size; y: ghost.size * 0.5; radiusX: ghost.size / 2; radiusY: ghost.size / 2 }
            PathLine { x: ghost.size; y: ghost.size }
            PathQuad { x: ghost.size * 0.66; y: ghost.size; controlX: ghost.size * 0.83; controlY: ghost.size * 0.85 }
            PathQuad { x: ghost.size * 0.33; y: ghost.size; controlX: ghost.size * 0.5; controlY: ghost.size * 0.85 }
            PathQuad { x: 0; y: ghost.size; controlX: ghost.size * 0.17; controlY: ghost.size * 0.85 }
            PathLine { x: 0; y: ghost.size * 0.5 }
        }
    }
    Rectangle { x: ghost.size * 0.3; y: ghost.size * 0.38; width: ghost.size * 0.1; height: width * 1.4; radius: width / 2; color: "#2b2350" }
    Rectangle { x: ghost.size * 0.6; y: ghost.size * 0.38; width: ghost.size * 0.1; height: width * 1.4; radius: width / 2; color: "#2b2350" }
}
