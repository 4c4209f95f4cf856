import QtQuick
import QtQuick.Shapes
import Zarvo.Precog

// The decorative trace of a metric tile: the same six-point line whatever the data, in `tint` at
// 0.55, 1 point wide with round caps and joins.
Shape {
    id: line
    property color tint: Precog.cyan
    implicitWidth: 34
    implicitHeight: 10
    enabled: false
    Accessible.ignored: true
    ShapePath {
        strokeColor: Precog.alpha(line.tint, 0.55)
        strokeWidth: 1
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        startX: 0
        startY: 0.75 * line.height
        PathLine { x: 0.2 * line.width; y: 0.45 * line.height }
        PathLine { x: 0.38 * line.width; y: 0.65 * line.height }
        PathLine { x: 0.58 * line.width; y: 0.25 * line.height }
        PathLine { x: 0.76 * line.width; y: 0.5 * line.height }
        PathLine { x: line.width; y: 0.1 * line.height }
    }
}
