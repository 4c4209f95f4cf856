import QtQuick
import Zarvo.Design

// The frame of a gallery page: a pane background with 16 pt of margin around a column of
// content. Pages are files under a module's gallery/ folder; their `states` are rendered one by
// one by zarvo-gallery, light and dark.
Rectangle {
    id: page
    default property alias content: column.data
    property real spacing: 12
    property real contentWidth: 0 // 0: as wide as the content

    color: Appearance.palette.g100
    implicitWidth: (contentWidth > 0 ? contentWidth : column.implicitWidth) + 32
    implicitHeight: column.implicitHeight + 32
    width: implicitWidth
    height: implicitHeight

    Column {
        id: column
        x: 16
        y: 16
        width: page.contentWidth > 0 ? page.contentWidth : implicitWidth
        spacing: page.spacing
    }
}
