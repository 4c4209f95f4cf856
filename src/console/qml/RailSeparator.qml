import QtQuick
import Zarvo.Design

// The hairline between groups of rail rows.
Item {
    id: separator
    property bool expanded: false
    implicitHeight: 9
    Rectangle {
        x: separator.expanded ? 11 : 13
        width: parent.width - 2 * x
        y: 4
        height: 1
        color: Appearance.palette.zarvoShellLine
    }
}
