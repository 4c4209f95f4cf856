import QtQuick
import Zarvo.Design
import Zarvo.DontGhost

// The Casper card surface: a rounded fill (paper, or the given colour), a soft drawn glow below
// it when `glow` is on, and a thin accent border. Children go in `content`, padded by `padding`.
Item {
    id: card
    property real radius: 22
    property bool glow: true
    property color fill: Casper.paper(Appearance.dark)
    property real padding: 16
    default property alias content: inner.data
    readonly property bool dark: Appearance.dark

    implicitHeight: inner.childrenRect.height + padding * 2

    // Two drawn shadows, as wide as the card: a broad one 8 down and a tight one 2 down.
    Repeater {
        model: card.glow ? [ { grow: 9, dy: 8, alpha: 0.35 }, { grow: 5, dy: 5, alpha: 0.5 }, { grow: 2, dy: 2, alpha: 0.6 } ] : []
        delegate: Rectangle {
            required property var modelData
            x: -modelData.grow / 2
            y: modelData.dy - modelData.grow / 2
            width: card.width + modelData.grow
            height: card.height + modelData.grow
            radius: card.radius + modelData.grow / 2
            color: Casper.glow(card.dark)
            opacity: modelData.alpha
        }
    }
    Rectangle {
        objectName: "casperCardFill"
        anchors.fill: parent
        radius: card.radius
        color: card.fill
        border.width: 1
        border.color: Casper.border(card.dark)
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: card.padding
    }
}
