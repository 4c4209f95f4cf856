import QtQuick
import Zarvo.Design
import Zarvo.DontGhost

// The tinted capsule of the kind badge and the confidence chip: a row of `content` on the
// accent tint with a thin accent border.
Rectangle {
    id: pill
    property real horizontalPadding: 7
    property real verticalPadding: 3
    property real spacing: 4
    default property alias content: row.data
    readonly property bool dark: Appearance.dark
    implicitWidth: row.implicitWidth + horizontalPadding * 2
    implicitHeight: row.implicitHeight + verticalPadding * 2
    radius: height / 2
    color: Casper.tint(dark)
    border.width: 1
    border.color: Casper.border(dark)
    Row {
        id: row
        anchors.centerIn: parent
        spacing: pill.spacing
    }
}
