import QtQuick
import Zarvo.Design
import Zarvo.Birthdays

// The pixel card behind a piece of content: a hard shadow offset right and down, the face, and a
// 2-point border inside the edge. It adds no padding; fill its parent with it.
Item {
    id: card
    property color fill: Pixel.colours(Appearance.dark).paper
    property real shadowOffset: 3

    Rectangle {
        x: card.shadowOffset
        y: card.shadowOffset
        width: card.width
        height: card.height
        radius: 3
        color: Pixel.colours(Appearance.dark).shadow
    }
    Rectangle {
        objectName: "pixelCardFace"
        anchors.fill: parent
        radius: 3
        color: card.fill
        border.width: 2
        border.color: Pixel.colours(Appearance.dark).border
    }
}
