import QtQuick
import Zarvo.Design
import Zarvo.KeepTabs

// The hero's play field: the game's drawing, the score with its flash, the hints, the focus ring,
// the friend markers on their orbits, and the keys.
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

    // The field's ground: the background with a faint top-to-bottom sheen.
    Rectangle {
        anchors.fill: parent
        color: Arcade.background
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.035) }
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.025) }
            }
        }
    }

    ArcadeOrbitField {
        id: drawing
        objectName: "arcadeOrbitField"
        anchors.fill: parent
        game: field.game
        markerCount: field.markers.length
    }

    // The score flashes for a moment after every change: teal when it went up, coral when down.
    readonly property int score: game ? game.score : 0
    // The score last shown, and the game it came from: a game's first score does not flash.
    property int shownScore: 0
    property var shownGame: null
    property bool scoreFlash: false
    property bool scoreWentUp: true
    // 0 to 1 with the flash: in with an ease-out over 0.1 s, out with an ease-in over 0.25 s.
    property real flashAmount: 0
    NumberAnimation { id: flashIn; target: field; property: "flashAmount"; to: 1; duration: 100; easing.type: Easing.OutQuad }
    NumberAnimation { id: flashOut; target: field; property: "flashAmount"; to: 0; duration: 250; easing.type: Easing.InQuad }
    onScoreFlashChanged: {
        if (scoreFlash) {
            flashOut.stop()
            flashIn.restart()
        } else {
            flashIn.stop()
            flashOut.restart()
        }
    }
    onScoreChanged: {
        if (game !== shownGame) {
            shownGame = game
            shownScore = score
            return
        }
        if (score === shownScore)
            return
        scoreWentUp = shownScore < score
        shownScore = score
        scoreFlash = true
        // Each change ends the flash 0.24 s later; an earlier change's end is not put off.
        flashEnd.createObject(field)
    }
    Component {
        id: flashEnd
        Timer {
            interval: 240
            running: true
            onTriggered: { field.scoreFlash = false; destroy() }
        }
    }
    function mixed(from, to, amount) {
        return Qt.rgba(from.r + (to.r - from.r) * amount, from.g + (to.g - from.g) * amount,
                       from.b + (to.b - from.b) * amount, from.a + (to.a - from.a) * amount)
    }

    Column {
        objectName: "scoreReadout"
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 14
        spacing: 1
        Text {
            objectName: "scoreText"
            anchors.right: parent.right
            transformOrigin: Item.Right
            scale: 1 + 0.16 * field.flashAmount
            text: "SCORE " + field.score
            textFormat: Text.PlainText
            font: DS.systemFont(9, Font.DemiBold, true)
            readonly property color flashColor: field.scoreWentUp ? Arcade.teal : Arcade.coral
            color: field.mixed(Arcade.text2, flashColor, field.flashAmount)
        }
        Text {
            objectName: "highScoreText"
            anchors.right: parent.right
            text: "HI " + (field.game ? field.game.highScore : 0)
            textFormat: Text.PlainText
            font: DS.systemFont(9, Font.DemiBold, true)
            color: Arcade.text3
        }
    }

    // The hints and the focus ring fade in and out with focus over 0.15 s.
    property real focusAmount: activeFocus ? 1 : 0
    Behavior on focusAmount { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    Text {
        objectName: "tapToPlayHint"
        x: 16
        y: 14
        opacity: 1 - field.focusAmount
        visible: opacity > 0
        text: "tap to play"
        textFormat: Text.PlainText
        font: DS.systemFont(10, Font.DemiBold, true)
        color: Arcade.text3
    }
    Text {
        objectName: "controlsHint"
        x: 14
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        opacity: field.focusAmount
        visible: opacity > 0
        text: "◀ ▶ steer   ▲ thrust   SPACE fire"
        textFormat: Text.PlainText
        font: DS.systemFont(9, Font.Medium, true)
        color: Arcade.text3
    }
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        opacity: field.focusAmount
        visible: opacity > 0
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Arcade.teal.r, Arcade.teal.g, Arcade.teal.b, 0.5)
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
    onGameChanged: {
        shownGame = game
        shownScore = game ? game.score : 0
        if (visible && width > 0)
            begin()
    }
    onReduceMotionChanged: if (game) game.reduceMotion = reduceMotion
    onWidthChanged: if (game && game.running) game.resize(width, height)
    onVisibleChanged: visible ? begin() : (game ? game.stop() : undefined)
    Component.onCompleted: {
        shownGame = game
        shownScore = game ? game.score : 0
        begin()
    }
    Component.onDestruction: if (game) game.stop()
}
