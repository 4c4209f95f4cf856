import QtQuick
import Zarvo.Design
import Zarvo.Precog

// A system symbol in a tint with a soft glow (a faint larger copy behind it).
Item {
    id: glyph
    property string name: ""
    property color tint: Precog.cyan
    property real size: 10
    property real glow: 0.6
    implicitWidth: size + 2
    implicitHeight: size + 2
    Accessible.ignored: true
    Image {
        anchors.centerIn: parent
        width: glyph.size + 3
        height: glyph.size + 3
        sourceSize: Qt.size(2 * width, 2 * height)
        source: glyph.name ? DS.symbol(glyph.name, glyph.tint, 600) : ""
        opacity: glyph.glow * 0.35
    }
    Image {
        anchors.centerIn: parent
        width: glyph.size
        height: glyph.size
        sourceSize: Qt.size(2 * width, 2 * height)
        source: glyph.name ? DS.symbol(glyph.name, glyph.tint, 600) : ""
    }
}
