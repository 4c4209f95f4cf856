import QtQuick
import Zarvo.Design
import Zarvo.WorkPersonal

// The sorter's boot screen: a scan band sweeps down, the emblem and three boot lines print under
// a pulsing cursor, and `finished` is emitted once (about two seconds in, or at once on a tap or
// the accessibility action).
Rectangle {
    id: intro
    property bool dark: true
    property string codename: ""
    property real sweep: -0.08
    property int visibleLines: 0
    property bool cursorOn: true
    property bool done: false
    signal finished()
    readonly property var bootLines: [
        "LUMON INDUSTRIES // MACRODATA REFINEMENT",
        "TERMINAL 03 \u2014 SESSION GRANTED",
        "FILE ASSIGNED: " + codename.toUpperCase()
    ]
    color: Lumon.canvas(dark)
    clip: true
    Accessible.role: Accessible.Button
    Accessible.name: "Entering macrodata refinement"
    Accessible.description: "Activate to skip the intro"
    Accessible.onPressAction: finish()

    function finish() {
        if (done)
            return
        done = true
        finished()
    }

    Rectangle {
        width: parent.width
        height: 56
        y: intro.sweep * intro.height
        opacity: intro.sweep < 1 ? 1 : 0
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: Lumon.alpha(Lumon.mintText(intro.dark), 0.55) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    Column {
        x: 34; y: 34
        spacing: 10
        LumonEmblem { dark: intro.dark; opacity: intro.visibleLines >= 1 ? 0.9 : 0 }
        Repeater {
            model: intro.visibleLines
            LumonText {
                required property int index
                baseFont: Lumon.mono
                value: intro.bootLines[index]
                color: Lumon.mintText(intro.dark)
            }
        }
        Rectangle {
            visible: intro.visibleLines > 0 && intro.visibleLines < 3
            width: 7; height: 13
            color: Lumon.mintText(intro.dark)
            opacity: intro.cursorOn ? 1 : 0
        }
    }
    MouseArea { anchors.fill: parent; onClicked: intro.finish() }

    NumberAnimation on sweep { from: -0.08; to: 1.05; duration: 650; easing.type: Easing.InOutQuad }
    Timer { interval: 450; repeat: true; running: !intro.done; onTriggered: intro.cursorOn = !intro.cursorOn }
    // 0.55 s, then a line every 0.38 s, then 0.25 s after the third.
    Timer {
        id: step
        interval: 550
        running: true
        onTriggered: {
            if (intro.done)
                return
            if (intro.visibleLines < 3) {
                intro.visibleLines += 1
                interval = intro.visibleLines < 3 ? 380 : 630
                start()
            } else {
                intro.finish()
            }
        }
    }
}
