import QtQuick
import QtQuick.Shapes
import Zarvo.WorkPersonal

// A kit panel behind its content: the fill (paper unless given), then over the content a soft
// radial vignette (clear within 80 pt of the centre, full 480 pt out), a hairline border and a
// fainter inner rim. It adds no padding and the overlays take no input.
Rectangle {
    id: panel
    property bool dark: false
    property color fill: Lumon.paper(dark)
    readonly property color vignetteColour: dark ? Qt.rgba(0, 0, 0, 0.18) : Qt.rgba(16 / 255, 59 / 255, 71 / 255, 0.045)
    radius: 3
    color: fill

    Shape {
        id: vignette
        objectName: "lumonPanelVignette"
        anchors.fill: parent
        z: 1
        enabled: false
        Accessible.ignored: true
        readonly property real r: panel.radius
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: vignette.width / 2; centerY: vignette.height / 2; centerRadius: 480
                focalX: vignette.width / 2; focalY: vignette.height / 2; focalRadius: 80
                GradientStop { position: 0; color: Qt.alpha(panel.vignetteColour, 0) }
                GradientStop { position: 1; color: panel.vignetteColour }
            }
            startX: vignette.r; startY: 0
            PathLine { x: vignette.width - vignette.r; y: 0 }
            PathArc { x: vignette.width; y: vignette.r; radiusX: vignette.r; radiusY: vignette.r }
            PathLine { x: vignette.width; y: vignette.height - vignette.r }
            PathArc { x: vignette.width - vignette.r; y: vignette.height; radiusX: vignette.r; radiusY: vignette.r }
            PathLine { x: vignette.r; y: vignette.height }
            PathArc { x: 0; y: vignette.height - vignette.r; radiusX: vignette.r; radiusY: vignette.r }
            PathLine { x: 0; y: vignette.r }
            PathArc { x: vignette.r; y: 0; radiusX: vignette.r; radiusY: vignette.r }
        }
    }
    Rectangle {
        objectName: "lumonPanelBorder"
        anchors.fill: parent
        z: 1
        radius: panel.radius
        color: "transparent"
        border.width: 1
        border.color: Lumon.line(panel.dark)
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 3
        z: 1
        radius: 2
        color: "transparent"
        border.width: 0.75
        border.color: Lumon.alpha(Lumon.line(panel.dark), 0.55)
    }
}
