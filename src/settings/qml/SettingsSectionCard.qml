import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The frame of a settings card: a column inset 14 on the g130 fill with a 1 pt line border and
// corner radius 12. Put the rows inside.
Rectangle {
    id: card
    default property alias rows: column.data
    property alias spacing: column.spacing
    readonly property DSPalette pal: Appearance.palette

    implicitWidth: column.implicitWidth + 28
    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: pal.g130
    border.width: 1
    border.color: pal.line
    antialiasing: true

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10
    }
}
