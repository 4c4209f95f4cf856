import QtQuick
import Zarvo.Design

// A lab tool's row in the rail's edit mode: the show/hide button, the tool's symbol and short
// title, and the drag handle. A hidden tool is drawn at half opacity.
Item {
    id: row

    property string toolId
    property string title
    property string sidebarTitle
    property string symbol
    property bool shown: true
    property bool dragging: false

    // Clicks and drags are handled by the rail, whose handler outlives the rows it reorders.
    signal toggled()

    readonly property var palette: Appearance.palette

    implicitHeight: 31
    implicitWidth: 214
    opacity: shown ? 1 : 0.5

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: row.dragging ? row.palette.zarvoShellHover : "transparent"
        antialiasing: true
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Item {
            objectName: "labEditToggle"
            width: 18
            height: 22
            Accessible.role: Accessible.CheckBox
            Accessible.name: (row.shown ? "Hide " : "Show ") + row.title
            Accessible.checked: row.shown
            Accessible.onPressAction: row.toggled()
            DSSymbol {
                anchors.centerIn: parent
                symbol: row.shown ? "checkmark.circle.fill" : "circle"
                size: 15
                weight: Font.DemiBold
                color: row.shown ? row.palette.accentTeal : row.palette.zarvoShellMuted
            }
        }
        Item {
            width: 22
            height: 22
            DSSymbol {
                anchors.centerIn: parent
                symbol: row.symbol
                size: 14
                weight: Font.DemiBold
                color: row.palette.zarvoShellMuted
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 9 - 18 - 10 - 22 - 10 - 6 - handle.width - 9
            text: row.sidebarTitle
            textFormat: Text.PlainText
            font: DS.systemFont(13, Font.DemiBold)
            color: row.palette.zarvoShellInk2
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Item {
        id: handle
        objectName: "labDragHandle"
        anchors.right: parent.right
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 22
        Accessible.role: Accessible.Button
        Accessible.name: "Reorder " + row.title
        DSSymbol {
            anchors.centerIn: parent
            symbol: "line.3.horizontal"
            size: 13
            weight: Font.DemiBold
            color: row.palette.zarvoShellMuted
        }
    }
}
