import QtQuick
import QtQuick.Shapes

// The recap's gradient filling its item: from the top centre to the bottom trailing corner.
Shape {
    id: fill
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
        startX: 0; startY: 0
        PathLine { x: fill.width; y: 0 }
        PathLine { x: fill.width; y: fill.height }
        PathLine { x: 0; y: fill.height }
        PathLine { x: 0; y: 0 }
    }
}
