import QtQuick
import Zarvo.WorkPersonal

// A kit panel behind its content: the fill (paper unless given), a soft vignette, a hairline
// border and a fainter inner rim. It adds no padding.
Rectangle {
    id: panel
    property bool dark: false
    property color fill: Lumon.paper(dark)
    radius: 3
    color: fill
    border.width: 1
    border.color: Lumon.line(dark)
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: "transparent"
        Accessible.ignored: true
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: panel.dark ? Qt.rgba(0, 0, 0, 0.18) : Qt.rgba(16 / 255, 59 / 255, 71 / 255, 0.045) }
        }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 3
        radius: 2
        color: "transparent"
        border.width: 0.75
        border.color: Lumon.alpha(Lumon.line(panel.dark), 0.55)
    }
}
