import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The frame of every settings card: a column inset 14 pt on a rounded rectangle of radius 12 in
// the card colour (g130) with a 1 pt border. Children go into the column, laid out by it (use
// Layout.fillWidth for full-width rows); `spacing` is the column's.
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

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10
    }
}
