import QtQuick
import Zarvo.Design
import Zarvo.Birthdays

// A divider of 16 coloured squares whose halves fade back and forth; still under reduce motion,
// with the odd squares bright.
Row {
    id: rule
    property bool phase: false
    readonly property var sequence: [0, 1, 2, 0, 2, 1, 0, 1, 2, 0, 1, 2, 0, 2, 1, 0]
    spacing: 3
    Accessible.ignored: true
    Repeater {
        model: 16
        delegate: Rectangle {
            required property int index
            width: 5
            height: 5
            color: [Pixel.colours(Appearance.dark).yellow, Pixel.colours(Appearance.dark).orange, Pixel.colours(Appearance.dark).blue][rule.sequence[index] % 3]
            opacity: ((index % 2 === 1) !== (rule.blink > 0.5)) ? 1 : 0.35
        }
    }
    // 0 shows the first state, 1 the second; it runs only while motion is allowed.
    property real blink: 0
    SequentialAnimation on blink {
        running: !Appearance.reduceMotion && rule.visible
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 900; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1; to: 0; duration: 900; easing.type: Easing.InOutQuad }
    }
}
