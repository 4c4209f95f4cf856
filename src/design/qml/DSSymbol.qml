import QtQuick
import Zarvo.Design

// A symbol of the catalogue at a point size and weight, in one colour. The square is a little
// larger than the point size, as a glyph's box is larger than its em.
Item {
    id: root
    property string symbol
    property real size: 13
    property int weight: Font.DemiBold
    property color color: Appearance.palette.ink

    implicitWidth: Math.round(size * 1.2)
    implicitHeight: implicitWidth

    Image {
        anchors.fill: parent
        visible: root.symbol.length > 0
        source: root.symbol.length > 0 ? DS.symbol(root.symbol, root.color, root.weight) : ""
        sourceSize: Qt.size(Math.ceil(root.width * Screen.devicePixelRatio), Math.ceil(root.height * Screen.devicePixelRatio))
        smooth: true
        cache: true
        asynchronous: false
    }
}
