import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// One row of the icon rail: its symbol, and while the rail is expanded its title and count. The
// selected row sits on a raised card with a hard shadow; the row under the pointer is tinted.
Item {
    id: row

    property string item
    property string title
    property string help
    property string symbol
    property int badge: 0
    property bool amber: false
    property bool attention: false
    property bool selected: false
    property bool expanded: false
    property bool hovering: false
    // Drawn as if the pointer were over it (gallery states).
    property bool previewHovered: false

    signal chosen()
    signal pointerEntered()
    signal pointerLeft()

    readonly property var palette: Appearance.palette
    readonly property bool tinted: hovering || previewHovered
    readonly property color ink: selected ? palette.zarvoShellInk : palette.zarvoShellInk2

    implicitHeight: 32
    implicitWidth: expanded ? 214 : 44

    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.description: row.badge > 0 ? row.title + ", " + row.badge : (row.attention ? row.title + ", needs attention" : "")
    Accessible.onPressAction: row.chosen()

    // A Tab stop of its own; Up and Down walk the rail's rows, Return or Space opens the row.
    activeFocusOnTab: true
    Keys.onReturnPressed: row.chosen()
    Keys.onEnterPressed: row.chosen()
    Keys.onSpacePressed: row.chosen()
    Keys.onUpPressed: row.stepFocus(false)
    Keys.onDownPressed: row.stepFocus(true)
    function stepFocus(forward) {
        let next = row.nextItemInFocusChain(forward)
        while (next && next !== row && !next.objectName.startsWith("railRow:"))
            next = next.nextItemInFocusChain(forward)
        // The walk stops at either end of the rail instead of leaving it.
        if (next && next !== row && rowIndexOf(next) * (forward ? 1 : -1) > rowIndexOf(row) * (forward ? 1 : -1))
            next.forceActiveFocus(Qt.TabFocusReason)
    }
    // The row's place from the top of the window, which orders the rows as they are drawn.
    function rowIndexOf(item) { return item.mapToItem(null, 0, 0).y }

    // Hard drop shadow of the selected card.
    Rectangle {
        x: 3
        y: 3
        width: parent.width
        height: parent.height
        radius: 6
        visible: row.selected
        color: row.palette.zarvoShellSelectionShadow
        antialiasing: true
    }
    // The hover tint fades in and out (also with reduced motion); colours follow the scheme at once.
    Rectangle {
        anchors.fill: parent
        radius: 6
        antialiasing: true
        color: row.palette.zarvoShellHover
        opacity: !row.selected && row.tinted ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 120; easing.type: Easing.InOutQuad }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 6
        antialiasing: true
        visible: row.selected
        color: row.palette.zarvoShellSelectedStrong
        border.width: 1
        border.color: row.palette.zarvoShellSelectionStroke
    }

    Item {
        id: iconBox
        width: 22
        height: 22
        x: row.expanded ? 9 : Math.round((row.width - width) / 2)
        anchors.verticalCenter: parent.verticalCenter
        DSSymbol {
            anchors.centerIn: parent
            symbol: row.symbol
            size: 14
            weight: Font.DemiBold
            color: row.ink
        }
        // The collapsed rail's dot: red for attention, teal for a count.
        Rectangle {
            objectName: "railRowDot"
            visible: !row.expanded && (row.attention || row.badge > 0)
            width: 7
            height: 7
            radius: 3.5
            x: parent.width - width + 3
            y: -2
            color: row.attention ? DS.red : row.palette.accentTeal
        }
    }

    Text {
        id: titleText
        visible: row.expanded
        anchors.left: iconBox.right
        anchors.leftMargin: 11
        anchors.right: trailing.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        textFormat: Text.PlainText
        font: DS.systemFont(13, Font.DemiBold)
        color: row.ink
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    Item {
        id: trailing
        visible: row.expanded
        anchors.right: parent.right
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        width: row.badge > 0 ? capsule.width : (row.attention ? 6 : 0)
        height: 18

        Rectangle {
            id: capsule
            objectName: "railRowCount"
            visible: row.badge > 0
            anchors.verticalCenter: parent.verticalCenter
            width: countText.implicitWidth + 12
            height: countText.implicitHeight + 2
            radius: height / 2
            color: row.palette.zarvoShellControl
            Text {
                id: countText
                anchors.centerIn: parent
                text: String(row.badge)
                textFormat: Text.PlainText
                font: DS.systemFont(11, Font.DemiBold, true)
                color: row.amber ? row.palette.amber : row.palette.zarvoShellMuted
            }
        }
        Rectangle {
            objectName: "railRowAttention"
            visible: row.badge < 1 && row.attention
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: DS.red
        }
    }

    DSFocusRing {
        objectName: "railRowFocusRing"
        shown: row.activeFocus
        cornerRadius: 6
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: row.pointerEntered()
        onExited: row.pointerLeft()
        onClicked: row.chosen()
    }

    // Only on the collapsed rail, where no label shows, and beside the row rather than over the
    // row above. Made when the pointer first rests on the row, so the rail's rows stay cheap to
    // build.
    Loader {
        active: area.containsMouse && !row.expanded && row.help.length > 0
        sourceComponent: ToolTip {
            objectName: "railRowToolTip"
            parent: row
            visible: true
            delay: 600
            text: row.help
            x: row.width + 8
            y: (row.height - height) / 2
        }
    }
}
