import QtQuick
import Zarvo.EQ

// A soft drop shadow under a rounded sheet, drawn as a few widening translucent layers (no
// blur pass), `blur` points wide and `offsetY` down.
Item {
    id: shadow
    property real radius: 18
    property real blur: 14
    property real offsetY: 6
    property color color: Office.cardShadow
    Accessible.ignored: true
    Repeater {
        model: 4
        delegate: Rectangle {
            required property int index
            readonly property real spread: shadow.blur * (index + 1) / 8
            x: -spread
            y: shadow.offsetY - spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.radius + spread
            color: shadow.color
            opacity: 0.34 - index * 0.07
            antialiasing: true
        }
    }
}
