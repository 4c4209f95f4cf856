import QtQuick
import Zarvo.KeepTabs

// A person's status as a round badge of 26 by 26 for lists, rows and cards: the marker outline
// of `shape` in the status colour and dash, on a faint disc of that colour with a thin ring.
// Only shows; hidden from accessibility.
Item {
    id: glyph
    property string status: "unknown"
    property int shape: 0
    readonly property color color: Arcade.statusColor(status)
    implicitWidth: 26
    implicitHeight: 26
    width: 26
    height: 26
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(glyph.color.r, glyph.color.g, glyph.color.b, glyph.color.a * 0.08)
        border.width: 1
        border.color: Qt.rgba(glyph.color.r, glyph.color.g, glyph.color.b, glyph.color.a * 0.38)
    }
    ArcadeMarkerShape {
        objectName: "glyphShape"
        x: 3
        y: 3
        width: 20
        height: 20
        kind: glyph.shape
        color: glyph.color
        dashed: ArcadeGeometry.statusDashed(glyph.status)
    }
}
