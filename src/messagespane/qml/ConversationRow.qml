import QtQuick
import Zarvo.Design

// One conversation of the list, normal or compact: unread dot, avatar, title and second line,
// date, service badge and chips. Draws `rowData`, a row map of the pane's conversation model.
//
// Only the content of the mode shown is made. With `incubate` the content is made between
// frames: the row stands at once with its background, selection and handlers, at the height
// its content usually has, and the content follows, so a list that lays out many rows at once
// (its first screen, or a large change) never holds the window for all of them.
Rectangle {
    id: row
    objectName: "conversationRow"
    property var rowData: ({})
    property bool selected: false
    property bool compact: false
    property bool reduceMotion: false
    // Set before the row is complete; a later change applies to the next content made.
    property bool incubate: false
    // The content is there (at once without `incubate`).
    readonly property bool contentReady: content.status === Loader.Ready
    readonly property var palette: Appearance.palette
    readonly property string secondLine: rowData.preview || ""
    signal clicked()
    // A right click: the row's context menu at that point of the row.
    signal menuRequested(real x, real y)

    implicitHeight: (compact ? 8 : 18) + (content.item ? content.item.implicitHeight
                                                      : compact ? titleMetrics.height : 34)
    color: selected ? palette.g160 : hover.hovered ? palette.g130 : "transparent"
    border.width: 1
    border.color: selected ? palette.line : "transparent"
    radius: 8
    // Hover and selection fade in 0.14 s, at once under reduced motion.
    Behavior on color {
        enabled: !row.reduceMotion
        ColorAnimation { duration: 140; easing.type: Easing.InOutQuad }
    }
    Accessible.role: Accessible.ListItem
    Accessible.name: rowData.accessibleName || ""
    Accessible.selected: selected
    Accessible.selectable: true
    Accessible.focusable: true
    // What the row shows beside the name: the second line and the time on screen.
    Accessible.description: [rowData.preview || "", rowData.rowDate || ""].filter(part => part.length > 0).join(", ")
    Accessible.onPressAction: row.clicked()

    DSFocusRing {
        objectName: "conversationRowFocusRing"
        anchors.margins: 1
        shown: row.activeFocus
        cornerRadius: 7
    }

    HoverHandler { id: hover }
    TapHandler { onTapped: row.clicked() }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: function(eventPoint) { row.menuRequested(eventPoint.position.x, eventPoint.position.y) }
    }

    component Chips: Row {
        spacing: 5
        PriorityChip {
            objectName: "priorityChip"
            anchors.verticalCenter: parent.verticalCenter
            visible: (row.rowData.priorityLevel || 0) > 0
            level: row.rowData.priorityLevel || 1
            reason: row.rowData.priorityReason || ""
        }
        CountChip {
            objectName: "draftChip"
            anchors.verticalCenter: parent.verticalCenter
            visible: (row.rowData.draftCount || 0) > 0
            count: row.rowData.draftCount || 0
            systemImage: "pencil"
            tone: "draft"
        }
        CountChip {
            objectName: "scheduledChip"
            anchors.verticalCenter: parent.verticalCenter
            visible: (row.rowData.scheduledCount || 0) > 0
            count: row.rowData.scheduledCount || 0
            systemImage: "clock"
            tone: "scheduled"
        }
    }

    // The height of a compact row's title line, for the row while its content is being made.
    FontMetrics {
        id: titleMetrics
        font: DS.font.rowTitle
    }

    Loader {
        id: content
        anchors { left: parent.left; right: parent.right; leftMargin: 10; rightMargin: 10; verticalCenter: parent.verticalCenter }
        asynchronous: row.incubate
        // Content being made has its items before their values: it shows once whole.
        visible: status === Loader.Ready
        sourceComponent: row.compact ? compactComponent : normalComponent
    }

    Component {
        id: normalComponent
        Item {
            id: normalContent
            implicitHeight: Math.max(avatar.height, texts.implicitHeight, trailing.implicitHeight)
            Rectangle {
                id: dot
                width: 6; height: 6; radius: 3
                color: row.rowData.unread === true ? row.palette.accentTeal : "transparent"
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                Accessible.ignored: true
            }
            ContactAvatarView {
                id: avatar
                objectName: "conversationAvatar"
                anchors { left: dot.right; leftMargin: 9; verticalCenter: parent.verticalCenter }
                size: 34
                handle: row.rowData.handle || ""
                title: row.rowData.title || ""
                isGroup: row.rowData.isGroup === true
                platform: row.rowData.platform === "WhatsApp" ? "whatsapp" : "imessage"
            }
            Column {
                id: texts
                anchors { left: avatar.right; leftMargin: 9; right: trailing.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 3
                Text {
                    width: parent.width
                    text: row.rowData.title || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: DS.font.rowTitle
                    color: row.palette.ink
                }
                Text {
                    visible: row.secondLine.length > 0
                    width: parent.width
                    text: row.secondLine
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: DS.font.settingsCaption
                    color: row.palette.ink3
                }
            }
            Column {
                id: trailing
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 5
                Text {
                    objectName: "rowDate"
                    anchors.right: parent.right
                    text: row.rowData.rowDate || ""
                    textFormat: Text.PlainText
                    font: DS.font.settingsCaption
                    color: row.palette.ink3
                }
                Row {
                    anchors.right: parent.right
                    spacing: 5
                    ServiceBadge { anchors.verticalCenter: parent.verticalCenter; serviceName: row.rowData.serviceName || "" }
                    Chips { anchors.verticalCenter: parent.verticalCenter }
                    DSSymbol {
                        objectName: "labelMark"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: (row.rowData.labelSymbol || "").length > 0
                        symbol: row.rowData.labelSymbol || ""
                        size: 10
                        weight: Font.DemiBold
                        color: row.palette.ink3
                    }
                }
            }
        }
    }

    Component {
        id: compactComponent
        Item {
            id: compactContent
            implicitHeight: Math.max(compactTitle.implicitHeight, compactTrailing.implicitHeight)
            Rectangle {
                id: compactDot
                width: 5; height: 5; radius: 2.5
                color: row.rowData.unread === true ? row.palette.accentTeal : "transparent"
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                Accessible.ignored: true
            }
            Text {
                id: compactTitle
                anchors { left: compactDot.right; leftMargin: 6; right: compactTrailing.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
                text: row.rowData.title || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: DS.font.rowTitle
                color: row.palette.ink
            }
            Row {
                id: compactTrailing
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 6
                Chips { anchors.verticalCenter: parent.verticalCenter }
                ServiceBadge { anchors.verticalCenter: parent.verticalCenter; serviceName: row.rowData.serviceName || "" }
                // Without the avatar a compact row marks a WhatsApp chat itself, so one person's
                // iMessage and WhatsApp rows tell apart.
                Rectangle {
                    objectName: "compactPlatformMark"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.rowData.platform === "WhatsApp"
                    width: 12; height: 12; radius: 6
                    color: row.palette.green
                    Accessible.ignored: true
                    DSSymbol {
                        anchors.centerIn: parent
                        symbol: "phone.fill"
                        size: 6
                        weight: Font.Bold
                        color: "white"
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.rowData.rowDate || ""
                    textFormat: Text.PlainText
                    font: DS.font.settingsCaption
                    color: row.palette.ink3
                }
            }
        }
    }
}
