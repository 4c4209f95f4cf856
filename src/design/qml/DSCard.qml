import QtQuick
import Zarvo.Design

// A card surface: a rounded fill behind the content and a 1 pt `line` hairline over it. The card
// adds no padding; pad the content yourself (screens use 12 or 16).
Item {
    id: card
    property color fill: Appearance.palette.g080
    property real radius: 12
    default property alias content: body.data

    implicitWidth: body.childrenRect.x + body.childrenRect.width
    implicitHeight: body.childrenRect.y + body.childrenRect.height

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: card.fill
        antialiasing: true
    }
    Item {
        id: body
        anchors.fill: parent
    }
    DSHairline {
        anchors.fill: parent
        radius: card.radius
        lineColor: Appearance.palette.line
    }
}
