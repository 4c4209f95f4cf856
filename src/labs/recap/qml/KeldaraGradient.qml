import QtQuick
import QtQuick.Shapes
import Zarvo.Recap

// The recap's gradient filling its item, from the top centre to the bottom trailing corner, on a
// rectangle with corners of `radius`.
Shape {
    id: fill
    property real radius: 0
    readonly property real r: Math.max(0, Math.min(radius, width / 2, height / 2))
    ShapePath {
        strokeWidth: -1
        strokeColor: "transparent"
        fillGradient: LinearGradient {
            x1: fill.width / 2; y1: 0
            x2: fill.width; y2: fill.height
            GradientStop { position: 0; color: KeldaraPalette.gradientStart }
            GradientStop { position: 0.5; color: KeldaraPalette.gradientMiddle }
            GradientStop { position: 1; color: KeldaraPalette.gradientEnd }
        }
        startX: fill.r; startY: 0
        PathLine { x: fill.width - fill.r; y: 0 }
        PathArc { x: fill.width; y: fill.r; radiusX: fill.r; radiusY: fill.r }
        PathLine { x: fill.width; y: fill.height - fill.r }
        PathArc { x: fill.width - fill.r; y: fill.height; radiusX: fill.r; radiusY: fill.r }
        PathLine { x: fill.r; y: fill.height }
        PathArc { x: 0; y: fill.height - fill.r; radiusX: fill.r; radiusY: fill.r }
        PathLine { x: 0; y: fill.r }
        PathArc { x: fill.r; y: 0; radiusX: fill.r; radiusY: fill.r }
    }
}
