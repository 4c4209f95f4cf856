import QtQuick
import QtQuick.Shapes
import Zarvo.Design
import Zarvo.DontGhost

// The ghost mascot: a domed body with a scalloped hem, outlined in the accent, two eyes, and a
// soft glow under it drawn as fading copies of the outline (no blur, so the software renderer
// draws it too). With `amplitude` above 0 it drifts up and back every `period`, unless the
// desktop asks for reduced motion, and only while it is on screen.
Item {
    id: ghost
    property real size: 58
    property real bodyOpacity: 1
    property bool glow: true
    property real amplitude: 0
    property real period: 2800
    readonly property bool dark: Appearance.dark
    readonly property real frameHeight: size * 1.06
    readonly property string outline: Casper.ghostPath(size, frameHeight, 3)
    property real drift: 0
    readonly property bool floating: floatAnimation.running
    // Shown in a window that is up: a hidden pane, or a closed or minimised window, stops the
    // drift so an idle console costs nothing.
    readonly property bool onScreen: visible && Window.window !== null
        && Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized

    implicitWidth: size
    implicitHeight: frameHeight
    Accessible.ignored: true

    Item {
        id: figure
        width: ghost.size
        height: ghost.frameHeight
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -ghost.drift

        // The glow: three widening copies of the outline below the body.
        Repeater {
            model: ghost.glow ? 3 : 0
            delegate: Shape {
                required property int index
                readonly property real grow: ghost.size * 0.07 * (index + 1)
                width: ghost.size + grow * 2
                height: ghost.frameHeight + grow * 2
                x: -grow
                y: -grow + ghost.size * 0.06
                opacity: 0.5 / (index + 1)
                ShapePath {
                    strokeWidth: 0
                    strokeColor: "transparent"
                    fillColor: Casper.glow(ghost.dark)
                    PathSvg { path: Casper.ghostPath(ghost.size + grow * 2, ghost.frameHeight + grow * 2, 3) }
                }
            }
        }
        Shape {
            objectName: "casperGhostBody"
            anchors.fill: parent
            ShapePath {
                fillColor: Qt.rgba(Casper.ghostBody(ghost.dark).r, Casper.ghostBody(ghost.dark).g,
                    Casper.ghostBody(ghost.dark).b, ghost.bodyOpacity)
                strokeColor: Qt.rgba(Casper.spectral(ghost.dark).r, Casper.spectral(ghost.dark).g,
                    Casper.spectral(ghost.dark).b, 0.45 * ghost.bodyOpacity)
                strokeWidth: Math.max(0.03 * ghost.size, 1)
                joinStyle: ShapePath.MiterJoin
                capStyle: ShapePath.FlatCap
                PathSvg { path: ghost.outline }
            }
        }
        Row {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -0.1 * ghost.size
            spacing: 0.14 * ghost.size
            Repeater {
                model: 2
                delegate: Rectangle {
                    width: 0.1 * ghost.size
                    height: 0.16 * ghost.size
                    radius: width / 2
                    color: Casper.eye
                    opacity: Math.min(ghost.bodyOpacity + 0.15, 1)
                }
            }
        }
    }

    SequentialAnimation {
        id: floatAnimation
        running: ghost.amplitude > 0 && !Appearance.reduceMotion && ghost.onScreen
        loops: Animation.Infinite
        NumberAnimation { target: ghost; property: "drift"; from: 0; to: ghost.amplitude; duration: ghost.period; easing.type: Easing.InOutQuad }
        NumberAnimation { target: ghost; property: "drift"; from: ghost.amplitude; to: 0; duration: ghost.period; easing.type: Easing.InOutQuad }
        onRunningChanged: if (!running) ghost.drift = 0
    }
}
