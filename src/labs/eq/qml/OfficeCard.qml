import QtQuick
import Zarvo.EQ

// The card of the office look: a sheet of corner radius 18 (paper unless `fill` is given) with
// a soft shadow and a lamp glow under it, and a 1-point border in the line colour. Children
// sit in `content`, padded by `padding`.
Item {
    id: card
    property color fill: Office.paper
    property real padding: 18
    default property alias content: inner.data
    implicitWidth: 320
    implicitHeight: inner.childrenRect.height + 2 * padding

    OfficeShadow { anchors.fill: parent; blur: 14; offsetY: 6; color: Office.cardShadow }
    OfficeShadow { anchors.fill: parent; blur: 3; offsetY: 1; color: Office.lampGlow }
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: card.fill
        border.width: 1
        border.color: Office.line
        antialiasing: true
    }
    Item {
        id: inner
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: card.height - 2 * card.padding
    }
}
