import QtQuick
import Zarvo.Design
import Zarvo.Precog

// The busy bar: a 3-point capsule track with a cyan highlight a third of its width that sweeps
// from left to right every 1.4 s, forever; with reduce motion on the highlight stands still in
// the middle (from 32.5 % to 67.5 % of the width).
Item {
    id: sweep
    property bool reduceMotion: Appearance.reduceMotion
    property bool darkScheme: true
    property real phase: reduceMotion ? 0.325 : -0.35
    implicitHeight: 3
    implicitWidth: 150
    height: 3
    clip: true
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: sweep.darkScheme ? Qt.rgba(1, 1, 1, 0.10) : Qt.rgba(0, 0, 0, 0.08)
    }
    Rectangle {
        objectName: "sweepHighlight"
        width: 0.35 * sweep.width
        height: parent.height
        radius: height / 2
        x: sweep.phase * sweep.width
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Precog.alpha(Precog.cyan, 0) }
            GradientStop { position: 0.5; color: Precog.cyan }
            GradientStop { position: 1; color: Precog.alpha(Precog.cyan, 0) }
        }
    }
    NumberAnimation on phase {
        objectName: "sweepAnimation"
        running: !sweep.reduceMotion && sweep.visible
        from: -0.35
        to: 1.0
        duration: 1400
        loops: Animation.Infinite
    }
    onReduceMotionChanged: if (reduceMotion) phase = 0.325
}
