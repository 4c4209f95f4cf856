import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.Babysitter
import Zarvo.Permissions

// The roster side: header, address-book card, the Contacts search that adds sitters, the roster
// (rows reorder by dragging their handle over another row) and the selected sitter's editor.
Item {
    id: pane
    property QtObject screen
    property QtObject contactsBanner: null
    readonly property var pal: Appearance.palette
    readonly property QtObject search: screen ? screen.contactSearch : null
    // The id of the row being dragged; kept until a drop.
    property string draggedId: ""

    objectName: "babysitterRoster"
    clip: true

    Flickable {
        anchors.fill: parent
        anchors.margins: 18
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: !dragger.active

        Column {
            id: column
            width: parent.width
            spacing: 14

            Column {
                spacing: 3
                Text { text: "Babysitters"; textFormat: Text.PlainText; font: DS.font.paneTitle; color: pane.pal.ink; Accessible.role: Accessible.Heading; Accessible.name: text }
                Text { objectName: "rosterSubtitle"; text: pane.screen ? pane.screen.rosterSubtitle : ""; textFormat: Text.PlainText; font: DS.font.settingsCaption; color: pane.pal.ink3 }
            }

            ContactsPermissionCard {
                width: parent.width
                banner: pane.contactsBanner
            }

            Column {
                width: parent.width
                spacing: 8
                DSTextField {
                    objectName: "rosterSearchField"
                    width: parent.width
                    placeholderText: "Search Contacts"
                    text: pane.search ? pane.search.query : ""
                    onTextEdited: if (pane.search) pane.search.query = text
                }
                Repeater {
                    model: pane.search ? pane.search.matches : []
                    delegate: BabysitterContactResult {
                        required property var modelData
                        objectName: "rosterResult_" + modelData.id
                        visible: modelData.hasHandle
                        height: visible ? implicitHeight : 0
                        width: column.width
                        name: modelData.name
                        handle: modelData.bestHandle
                        onActivated: pane.screen.addContact(modelData.id)
                    }
                }
                Text {
                    objectName: "rosterNoMatches"
                    visible: pane.search ? pane.search.noMatches : false
                    topPadding: 4
                    bottomPadding: 4
                    text: "No matching contacts."
                    textFormat: Text.PlainText
                    font: DS.font.settingsCaption
                    color: pane.pal.ink3
                }
            }

            Item {
                id: list
                objectName: "rosterList"
                width: parent.width
                height: rows.height

                function idAt(y) {
                    for (let i = 0; i < rows.children.length; ++i) {
                        const r = rows.children[i]
                        if (r.profileId !== undefined && y >= r.y && y < r.y + r.height)
                            return r.profileId
                    }
                    return ""
                }

                Column {
                    id: rows
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: pane.screen ? pane.screen.roster : []
                        delegate: Rectangle {
                            id: row
                            required property var modelData
                            readonly property string profileId: modelData.id
                            objectName: "rosterRow_" + modelData.id
                            width: rows.width
                            height: rowContent.implicitHeight + 20
                            radius: 8
                            color: modelData.selected ? Qt.alpha(pane.pal.accentTeal, Appearance.dark ? 0.18 : 0.12) : pane.pal.g080
                            border.width: 1
                            border.color: modelData.selected ? Qt.alpha(pane.pal.accentTeal, 0.45) : pane.pal.line

                            DropArea {
                                objectName: "rosterDrop_" + row.modelData.id
                                anchors.fill: parent
                                keys: ["text/plain"]
                                onEntered: pane.screen.dragEntered(pane.draggedId, row.modelData.id)
                                onDropped: (drop) => { pane.draggedId = ""; drop.accept() }
                            }
                            Row {
                                id: rowContent
                                x: 10
                                y: 10
                                width: parent.width - 20
                                spacing: 8
                                Item {
                                    width: 16
                                    height: 24
                                    ToolTip.visible: handleHover.hovered
                                    ToolTip.delay: 500
                                    ToolTip.text: "Drag to reorder the default babysitter rank"
                                    HoverHandler { id: handleHover }
                                    DSSymbol { anchors.centerIn: parent; symbol: "line.3.horizontal"; size: 13; color: pane.pal.ink3 }
                                }
                                BabysitterRankBadge { value: row.modelData.rank }
                                Column {
                                    width: rowContent.width - 16 - 24 - 18 - 3 * 8
                                    spacing: 2
                                    Text { width: parent.width; text: row.modelData.name; textFormat: Text.PlainText; elide: Text.ElideRight; font: DS.font.settingsLabel; color: pane.pal.ink }
                                    Text { objectName: "rosterRowSubtitle"; width: parent.width; text: row.modelData.subtitle; textFormat: Text.PlainText; elide: Text.ElideRight; font: DS.font.settingsCaption; color: pane.pal.ink3 }
                                    // A handler, not an item: an item filling the column would take part in
                                    // its height, leave it none, and the row would not place it.
                                    TapHandler { onTapped: pane.screen.selectProfile(row.modelData.id) }
                                }
                                Item {
                                    objectName: "rosterStatus"
                                    width: 18
                                    height: 24
                                    DSSymbol {
                                        anchors.centerIn: parent
                                        symbol: row.modelData.isActive ? "checkmark.circle.fill" : "pause.circle.fill"
                                        size: 14
                                        color: row.modelData.isActive ? pane.pal.green : pane.pal.ink3
                                    }
                                    MouseArea { anchors.fill: parent; onClicked: pane.screen.selectProfile(row.modelData.id) }
                                }
                            }
                        }
                    }
                }
                // The handles' strip outlives the rows it moves, so a drag goes on while the list
                // redraws in its new order.
                Item {
                    id: handleStrip
                    objectName: "rosterDragStrip"
                    x: 0
                    width: 36
                    height: rows.height
                    DragHandler {
                        id: dragger
                        target: null
                        // The list scrolls everywhere but on the handles.
                        grabPermissions: PointerHandler.CanTakeOverFromAnything
                        onActiveChanged: {
                            if (active) {
                                pane.draggedId = list.idAt(centroid.pressPosition.y)
                            } else {
                                ghost.Drag.drop()
                            }
                        }
                    }
                }
                Item {
                    id: ghost
                    width: 4
                    height: 4
                    x: 18
                    y: dragger.active ? dragger.centroid.position.y : 0
                    Drag.active: dragger.active && pane.draggedId !== ""
                    Drag.keys: ["text/plain"]
                    Drag.mimeData: ({ "text/plain": pane.draggedId })
                    Drag.hotSpot.x: 2
                    Drag.hotSpot.y: 2
                }
            }

            BabysitterPanel {
                objectName: "profileEditor"
                visible: pane.screen ? pane.screen.hasSelection : false
                width: parent.width
                height: visible ? implicitHeight : 0
                Column {
                    width: parent.width
                    spacing: 10
                    BabysitterSectionTitle { width: parent.width; text: "Profile"; symbol: "person.text.rectangle" }
                    DSSwitch {
                        objectName: "editActive"
                        label: "Active"
                        isOn: pane.screen ? pane.screen.editActive : true
                        onEdited: (value) => pane.screen.editActive = value
                    }
                    DSTextField {
                        objectName: "editRate"
                        width: parent.width
                        placeholderText: "Rate"
                        text: pane.screen ? pane.screen.editRate : ""
                        onTextEdited: pane.screen.editRate = text
                    }
                    DSTextField {
                        objectName: "editTags"
                        width: parent.width
                        placeholderText: "Tags, comma separated"
                        text: pane.screen ? pane.screen.editTags : ""
                        onTextEdited: pane.screen.editTags = text
                    }
                    DSTextArea {
                        objectName: "editNotes"
                        width: parent.width
                        placeholderText: "Notes"
                        text: pane.screen ? pane.screen.editNotes : ""
                        onTextChanged: if (pane.screen && text !== pane.screen.editNotes) pane.screen.editNotes = text
                    }
                    Row {
                        spacing: 8
                        DSButton { objectName: "saveProfile"; text: "Save"; variant: "primary"; size: "small"; onClicked: pane.screen.saveProfile() }
                        DSButton { objectName: "removeProfile"; text: "Remove"; variant: "secondary"; size: "small"; onClicked: pane.screen.removeProfile() }
                    }
                }
            }
        }
    }
}
