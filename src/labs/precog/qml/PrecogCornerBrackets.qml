import QtQuick
import QtQuick.Shapes
import Zarvo.Precog

// Four open L-shaped marks 5 points in from the corners, arms 9 points long, in `accent` at 0.4.
// Drawn as paths: a canvas of the panel's size had every panel clear and stroke an image of its
// own size again whenever its size changed.
Shape {
    id: brackets
    property color accent: Precog.cyan
    enabled: false
    Accessible.ignored: true
    ShapePath {
        strokeColor: Precog.alpha(brackets.accent, 0.4)
        strokeWidth: 1
        fillColor: "transparent"
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10
        PathMove { x: 5; y: 14 }
        PathLine { x: 5; y: 5 }
        PathLine { x: 14; y: 5 }
        PathMove { x: brackets.width - 14; y: 5 }
        PathLine { x: brackets.width - 5; y: 5 }
        PathLine { x: brackets.width - 5; y: 14 }
        PathMove { x: brackets.width - 5; y: brackets.height - 14 }
        PathLine { x: brackets.width - 5; y: brackets.height - 5 }
        PathLine { x: brackets.width - 14; y: brackets.height - 5 }
        PathMove { x: 14; y: brackets.height - 5 }
        PathLine { x: 5; y: brackets.height - 5 }
        PathLine { x: 5; y: brackets.height - 14 }
    }
}
