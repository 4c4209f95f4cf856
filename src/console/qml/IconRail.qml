import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// The console's left column: the brand mark, Messages, the AI-connector rows (Drafts, Schedule,
// Automations), the lab tools in the user's order, Style and History, and at the bottom Settings
// with the edit and help buttons. Narrow at rest; expanded while the pointer rests on it or while
// edit mode is on. `controller` is the ConsoleController (or an object of the same shape).
Item {
    id: rail
    objectName: "iconRail"

    property var controller
    property color background: Appearance.palette.zarvoShellContent
    // Drawn as if the pointer were over this row (gallery states).
    property string previewHoveredItem: ""

    readonly property var machine: controller ? controller.rail : null
    readonly property bool expanded: machine ? machine.expanded : false
    readonly property bool editing: machine ? machine.editing : false
    readonly property string selection: controller ? controller.normalizedSelection : ""
    readonly property var palette: Appearance.palette
    // On a short window the brand mark stays small and its margins shrink, so that the rows keep
    // the room; what still does not fit scrolls.
    readonly property real fullHeaderHeight: 30 + 112 + 12
    readonly property real compactHeaderHeight: 12 + 56 + 8
    readonly property bool compactHeader:
        height < fullHeaderHeight + rows.implicitHeight + 10 + bottomSeparator.height + bottomGroup.height + 9

    // The shadow the rail casts on the pane beside it.
    Rectangle {
        x: rail.width - 8
        width: 22
        height: rail.height
        opacity: rail.expanded ? 1 : 0.6
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Appearance.dark ? "#80000000" : "#2E000000" }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        color: rail.background
        clip: true

        HoverHandler {
            id: hover
            onHoveredChanged: {
                if (!rail.machine)
                    return
                if (hovered)
                    rail.machine.pointerEntered()
                else
                    rail.machine.pointerLeft()
            }
        }

        Item {
            id: header
            objectName: "railBrandHeader"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: rail.compactHeader ? rail.compactHeaderHeight : rail.fullHeaderHeight
            BrandMark {
                objectName: "railBrandMark"
                x: Math.round((parent.width - side) / 2)
                y: rail.compactHeader ? 12 : 30 + Math.round((112 - side) / 2)
                side: rail.expanded && !rail.compactHeader ? 112 : 56
                imageName: rail.controller ? rail.controller.brandImageName : "zarvo-plain"
            }
        }

        Flickable {
            id: scroller
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: bottomSeparator.top
            contentHeight: rows.implicitHeight + 10
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Column {
                id: rows
                x: 8
                width: scroller.width - 16
                spacing: 2

                Repeater {
                    // Rows change in place: a count that changes never rebuilds the rail under a click.
                    model: rail.controller ? (rail.controller.railModel || rail.controller.railRows) : []
                    delegate: Loader {
                        id: entry
                        required property var modelData
                        width: rows.width
                        sourceComponent: modelData.type === "separator" ? separatorComponent : rowComponent
                        Component {
                            id: separatorComponent
                            RailSeparator { width: entry.width; expanded: rail.expanded }
                        }
                        Component {
                            id: rowComponent
                            RailRow {
                                objectName: "railRow:" + entry.modelData.item
                                width: entry.width
                                item: entry.modelData.item
                                title: entry.modelData.title
                                help: entry.modelData.help
                                symbol: entry.modelData.symbol
                                badge: entry.modelData.badge
                                amber: entry.modelData.amber
                                attention: entry.modelData.attention
                                expanded: rail.expanded
                                selected: rail.selection === entry.modelData.item
                                hovering: rail.machine && rail.machine.hoveredItem === entry.modelData.item
                                previewHovered: rail.previewHoveredItem === entry.modelData.item
                                onPointerEntered: if (rail.machine) rail.machine.hoveredItem = item
                                onPointerLeft: if (rail.machine && rail.machine.hoveredItem === item) rail.machine.hoveredItem = ""
                                onChosen: rail.controller.select(item)
                            }
                        }
                    }
                }

                Repeater {
                    id: editRows
                    model: rail.editing && rail.controller ? rail.controller.labEditRows : []
                    delegate: LabEditRow {
                        required property var modelData
                        objectName: "labEditRow:" + modelData.id
                        width: rows.width
                        toolId: modelData.id
                        title: modelData.title
                        sidebarTitle: modelData.sidebarTitle
                        symbol: modelData.symbol
                        shown: modelData.shown
                        dragging: rail.controller.draggingToolID === modelData.id
                        onToggled: rail.controller.setToolEnabled(toolId, !shown)
                    }
                }
            }

            // The edit rows' clicks and drags. A click shows or hides the row's tool; pressing and
            // moving drags it, and the list reorders as the pointer passes over other rows. It
            // lives beside the rows, so it keeps the pointer while the rows are rebuilt.
            MouseArea {
                id: editPointer
                objectName: "railEditPointer"
                x: rows.x
                width: rows.width
                height: rows.height
                enabled: rail.editing
                preventStealing: true
                property point pressPoint
                property string pressedTool: ""
                property bool moving: false
                onPressed: function (mouse) {
                    pressPoint = Qt.point(mouse.x, mouse.y)
                    pressedTool = rail.editToolAt(mapToItem(null, mouse.x, mouse.y))
                    moving = false
                }
                onPositionChanged: function (mouse) {
                    if (pressedTool.length === 0)
                        return
                    if (!moving && Math.abs(mouse.x - pressPoint.x) + Math.abs(mouse.y - pressPoint.y) > 4) {
                        moving = true
                        rail.controller.draggingToolID = pressedTool
                    }
                    if (moving) {
                        const over = rail.editToolAt(mapToItem(null, mouse.x, mouse.y))
                        if (over.length > 0)
                            rail.controller.dragEntered(over)
                    }
                }
                onReleased: {
                    if (moving)
                        rail.controller.dropped()
                    else if (pressedTool.length > 0)
                        rail.controller.setToolEnabled(pressedTool, !rail.editToolShown(pressedTool))
                    moving = false
                    pressedTool = ""
                }
                onCanceled: {
                    if (moving)
                        rail.controller.dropped()
                    moving = false
                    pressedTool = ""
                }
            }
        }

        RailSeparator {
            id: bottomSeparator
            anchors.bottom: bottomGroup.top
            x: 8
            width: parent.width - 16
            expanded: rail.expanded
        }

        Item {
            id: bottomGroup
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            anchors.bottomMargin: 9
            height: 32 + 2

            RailRow {
                id: settingsRow
                objectName: "railRow:settings"
                y: 2
                width: rail.expanded ? parent.width - 2 * (24 + 6) : parent.width
                readonly property var rowData: rail.controller ? rail.controller.settingsRow : ({})
                item: "settings"
                title: "Settings"
                help: "Settings"
                symbol: "gearshape"
                attention: rowData.attention === true
                expanded: rail.expanded
                selected: rail.selection === "settings"
                hovering: rail.machine && rail.machine.hoveredItem === "settings"
                previewHovered: rail.previewHoveredItem === "settings"
                onPointerEntered: if (rail.machine) rail.machine.hoveredItem = "settings"
                onPointerLeft: if (rail.machine && rail.machine.hoveredItem === "settings") rail.machine.hoveredItem = ""
                onChosen: rail.controller.select("settings")
            }

            RailIconButton {
                id: editButton
                objectName: "railEditButton"
                visible: rail.expanded
                anchors.left: settingsRow.right
                anchors.leftMargin: 6
                anchors.verticalCenter: settingsRow.verticalCenter
                symbol: rail.editing ? "checkmark.circle.fill" : "pencil"
                tint: rail.editing ? rail.palette.accentTeal : rail.palette.zarvoShellMuted
                help: rail.editing ? "Done editing tools" : "Edit tools \u2014 show, hide, and reorder"
                accessibleName: rail.editing ? "Done editing tools" : "Edit tools"
                onClicked: rail.machine.toggleEditing()
            }

            RailIconButton {
                id: helpButton
                objectName: "railHelpButton"
                visible: rail.expanded
                anchors.left: editButton.right
                anchors.leftMargin: 6
                anchors.verticalCenter: settingsRow.verticalCenter
                symbol: "questionmark.circle"
                tint: rail.palette.zarvoShellMuted
                help: "Help, feedback, and bug reports"
                accessibleName: "Help and support"
                onClicked: helpMenu.popup(helpButton, 0, -helpMenu.implicitHeight - 4)

                Menu {
                    id: helpMenu
                    objectName: "railHelpMenu"
                    padding: 4
                    background: Rectangle {
                        implicitWidth: 180
                        radius: 8
                        color: rail.palette.g100
                        border.color: rail.palette.line2
                        border.width: 1
                    }
                    // "&&" is a plain ampersand: a single one would be taken as a mnemonic.
                    HelpMenuItem { text: "Help && Support"; onTriggered: rail.controller.openHelpAndSupport() }
                    HelpMenuItem { text: "Send Feedback"; onTriggered: rail.controller.sendFeedback() }
                    HelpMenuItem { text: "Report a Bug"; onTriggered: rail.controller.reportBug() }
                    MenuSeparator {
                        padding: 4
                        contentItem: Rectangle { implicitHeight: 1; color: rail.palette.line }
                    }
                    HelpMenuItem { text: "About Zarvo"; onTriggered: rail.controller.showAbout() }
                }
            }
        }
    }

    // The tool of the edit row under a point of the window, or "".
    function editToolAt(scenePoint) {
        // The rows may have just been rebuilt in the new order: place them before looking.
        rows.forceLayout()
        for (let i = 0; i < editRows.count; ++i) {
            const row = editRows.itemAt(i)
            if (!row)
                continue
            const p = row.mapFromItem(null, scenePoint.x, scenePoint.y)
            if (p.y >= 0 && p.y < row.height)
                return row.toolId
        }
        return ""
    }
    function editToolShown(toolId) {
        for (let i = 0; i < editRows.count; ++i) {
            const row = editRows.itemAt(i)
            if (row && row.toolId === toolId)
                return row.shown
        }
        return false
    }

    component HelpMenuItem: MenuItem {
        id: helpItem
        implicitHeight: 26
        contentItem: Text {
            leftPadding: 8
            text: helpItem.text.replace(/&&/g, "&")
            textFormat: Text.PlainText
            font: DS.font.settingsLabel
            color: rail.palette.ink
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 5
            color: helpItem.highlighted ? rail.palette.g160 : "transparent"
        }
    }
}
