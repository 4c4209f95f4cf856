import QtQuick
import Zarvo.Birthdays

// The pixel card behind a piece of content: a hard shadow offset right and down, the face, and a
// 2-point border inside the edge. It adds no padding; fill its parent with it.
Item {
    id: card
    property color fill: Pixel.paper
    property real shadowOffset: 3

    Rectangle {
        x: card.shadowOffset
        y: card.shadowOffset
        width: card.width
        height: card.height
        radius: 3
        color: Pixel.shadow
    }
    Rectangle {
        anchors.fill: parent
        radius: 3
        color: card.fill
        border.width: 2
        border.color: Pixel.border
    }
}
