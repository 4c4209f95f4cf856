import QtQuick
import Zarvo.Design

// The card frame of every Babysitter card: 14 inset, radius 12, g130 with a 1 pt line border.
Rectangle {
    id: panel
    default property alias content: inner.data
    readonly property real innerWidth: width - 28
    implicitHeight: inner.childrenRect.height + 28
    radius: 12
    color: Appearance.palette.g130
    border.width: 1
    border.color: Appearance.palette.line
    Item {
        id: inner
        x: 14
        y: 14
        width: panel.width - 28
        height: childrenRect.height
    }
}
