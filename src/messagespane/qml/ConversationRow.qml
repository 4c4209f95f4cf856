import QtQuick
import Zarvo.Design

// One conversation of the list: title, date, preview, unread mark and chips. Draws `rowData`,
// a row map of the pane's conversation model.
Rectangle {
    id: row
    objectName: "conversationRow"
    property var rowData: ({})
    property bool selected: false
    property bool compact: false
    readonly property var palette: Appearance.palette
    signal clicked()

    implicitHeight: compact ? 40 : 60
    color: selected ? palette.zarvoShellSelectedStrong : hover.hovered ? palette.zarvoShellHover : "transparent"
    radius: 8
    Accessible.role: Accessible.ListItem
    Accessible.name: rowData.accessibleName || ""
    Accessible.selected: selected
    Accessible.selectable: true

    HoverHandler { id: hover }
    TapHandler { onTapped: row.clicked() }

    Rectangle {
        id: unreadDot
        visible: rowData.unread === true
        width: 7; height: 7; radius: 3.5
        color: DS.blue
        anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
    }

    // Normal rows show the person's avatar; compact rows none.
    ContactAvatarView {
        id: avatar
        objectName: "conversationAvatar"
        visible: !row.compact
        anchors { left: parent.left; leftMargin: 18; verticalCenter: parent.verticalCenter }
        size: 34
        handle: rowData.handle || ""
        title: rowData.title || ""
        isGroup: rowData.isGroup === true
        platform: rowData.platform === "WhatsApp" ? "whatsapp" : "imessage"
    }

    Column {
        anchors { left: parent.left; leftMargin: row.compact ? 18 : 18 + avatar.size + 9; right: chips.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 2
        Text {
            width: parent.width
            text: rowData.title || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: DS.font.rowTitle
            color: row.palette.ink
        }
        Text {
            visible: !row.compact
            width: parent.width
            text: rowData.preview || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: DS.font.caption
            color: row.palette.ink3
        }
    }

    Row {
        id: chips
        anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
        spacing: 5
        PriorityChip {
            visible: (rowData.priorityLevel || 0) > 0
            level: rowData.priorityLevel || 1
        }
        CountChip {
            objectName: "draftChip"
            visible: (rowData.draftCount || 0) > 0
            count: rowData.draftCount || 0
            systemImage: "pencil"
            tone: "draft"
        }
    }
}
