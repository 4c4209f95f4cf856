import QtQuick
import Zarvo.Design

// The keyboard focus ring: an outline in the accent colour just outside the item it is placed in,
// shown while `shown` holds (bind it to a control's visualFocus, or to activeFocus for an item
// that has none). It follows the item's corners (`cornerRadius`) and takes no input.
Rectangle {
    property bool shown: false
    property real cornerRadius: 0
    readonly property real gap: 2

    anchors.fill: parent
    anchors.margins: -(gap + border.width)
    radius: cornerRadius > 0 ? cornerRadius + gap + border.width : 0
    color: "transparent"
    border.width: 2
    border.color: Appearance.palette.accentTeal
    antialiasing: true
    visible: shown
}
