import QtQuick
import Zarvo.KeepTabs

// The hero's play field: the game's drawing, the friend markers on their orbits, and the keys.
// It takes keyboard focus when clicked; while focused, the arrows steer and thrust (held while
// down, auto-repeat ignored) and space fires once per press. The game runs while the field is on
// screen and pauses when it leaves.
Item {
    id: field
    objectName: "arcadePlayField"
    property ArcadeAsteroidsModel game
    property var markers: []
    property bool reduceMotion: false
    clip: true
    activeFocusOnTab: true

    readonly property int leftKey: 0
    readonly property int rightKey: 1
    readonly property int thrustKey: 2

    function control(key) {
        if (key === Qt.Key_Left) return leftKey
        if (key === Qt.Key_Right) return rightKey
        if (key === Qt.Key_Up) return thrustKey
        return -1
    }

    Keys.onPressed: (event) => {
        if (!game)
            return
        if (event.key === Qt.Key_Space) {
            if (!event.isAutoRepeat)
                game.fire()
            event.accepted = true
            return
        }
        const c = control(event.key)
        if (c < 0)
            return
        if (!event.isAutoRepeat)
            game.press(c)
        event.accepted = true
    }
    Keys.onReleased: (event) => {
        if (!game)
            return
        const c = control(event.key)
        if (c < 0) {
            if (event.key === Qt.Key_Space)
                event.accepted = true
            return
        }
        if (!event.isAutoRepeat)
            game.release(c)
        event.accepted = true
    }
    onActiveFocusChanged: if (!activeFocus && game) { game.release(leftKey); game.release(rightKey); game.release(thrustKey) }

    ArcadeOrbitField {
        id: drawing
        objectName: "arcadeOrbitField"
        anchors.fill: parent
        game: field.game
        markerCount: field.markers.length
        focused: field.activeFocus
    }

    Repeater {
        model: field.markers
        delegate: ArcadeOrbitMarkerView {
            required property var modelData
            required property int index
            marker: modelData
            // The game's clock is read so that the place is computed afresh on every tick.
            readonly property real tick: field.game ? field.game.clock : 0
            readonly property point centre: field.game
                ? (tick, field.game.friendPosition(index, field.markers.length, field.width, field.height))
                : Qt.point(0, 0)
            phase: tick + (modelData.seed || 0)
            x: centre.x - width / 2
            y: centre.y - height / 2
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        propagateComposedEvents: true
        onPressed: (mouse) => { field.forceActiveFocus(); mouse.accepted = false }
    }

    function begin() {
        if (!game)
            return
        game.reduceMotion = reduceMotion
        game.start(width, height)
    }
    onGameChanged: if (visible && width > 0) begin()
    onReduceMotionChanged: if (game) game.reduceMotion = reduceMotion
    onWidthChanged: if (game && game.running) game.resize(width, height)
    onVisibleChanged: visible ? begin() : (game ? game.stop() : undefined)
    Component.onCompleted: begin()
    Component.onDestruction: if (game) game.stop()
}
