import QtQuick
import Zarvo.Design

// The frame of a settings card: a column inset 14 pt on a rounded rectangle of radius 12 in the
// card colour with a 1 pt border. `spacing` is the column's; children go into the column.
Rectangle {
    id: card
    default property alias content: column.data
    property alias spacing: column.spacing
    readonly property DSPalette pal: Appearance.palette

    width: parent ? parent.width : implicitWidth
    implicitWidth: column.implicitWidth + 28
    implicitHeight: column.implicitHeight + 28
    radius: 12
    antialiasing: true
    color: pal.g130
    border.width: 1
    border.color: pal.line

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 10
    }
}
