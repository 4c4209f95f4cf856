import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Layouts
import Zarvo.Design

// One message of a conversation as a chat bubble: the sender above it (group conversations), its
// attachments, the text in a tailed bubble coloured by side and platform, cards for video links,
// the reactions on the bubble's top corner, an optional time line and receipt line, the time as a
// hover tag, and a right-click (or Ctrl+click) menu when the embedder gives entries. Stateless: a
// function of its properties and the window's colour scheme. It takes the full width offered.
Item {
    id: root
    // The message in the form of TranscriptVariants: from_me, sender_name, sender_handle, body,
    // sent_at, reactions, attachments.
    property var message: ({})
    property bool showSender: false
    property string platform: "imessage"
    property bool showTimestamp: false
    // {kind: "text", text} or {kind: "whatsappTicks"}; anything else is no receipt line.
    property var receipt
    // The menu's entries; none, or an empty model, gives no menu at all. An embedder may fill
    // them only when asked (menuRequested), just before the menu would open.
    property BubbleContextMenuModel contextMenuItems: null
    signal menuRequested()
    property bool embeddedMediaPreviews: false

    readonly property bool outgoing: !!(message && message.from_me)
    readonly property var tokens: Appearance.palette
    readonly property bool dark: Appearance.dark
    readonly property string bubbleStyle: TranscriptWidgets.bubbleStyle(outgoing, platform)
    readonly property string timeText: TranscriptWidgets.timestampText(message, TranscriptWidgets.now)
    readonly property var videoLinks: TranscriptWidgets.videoLinks(message)
    readonly property var reactions: message && message.reactions ? message.reactions : []
    readonly property var attachments: message && message.attachments ? message.attachments : []
    readonly property bool hasReactions: reactions.length > 0
    readonly property var receiptLine: TranscriptWidgets.receipt(receipt)
    readonly property bool hasMenu: contextMenuItems !== null && contextMenuItems.count > 0
    // The menu is made the first time it opens: a transcript makes a bubble for every row that
    // scrolls into view, and a popup per row would cost each of them.
    property var menu: null
    readonly property bool menuOpen: menu !== null && menu.opened
    readonly property real columnWidth: Math.max(0, width - 30)
    readonly property real stackMaxWidth: Math.min(430, columnWidth)

    readonly property color textColor: {
        switch (bubbleStyle) {
        case "outgoingIMessage": return DS.imsgOutText
        case "outgoingWhatsApp": return root.tokens.waOutText
        case "incomingWhatsApp": return root.tokens.waInText
        }
        return root.dark ? "#ffffff" : "#000000"
    }
    readonly property color fillColor: {
        switch (bubbleStyle) {
        case "outgoingWhatsApp": return root.tokens.waOutBg
        case "incomingWhatsApp": return dark ? root.tokens.waInBg : root.tokens.g160
        }
        return root.tokens.imsgInBg
    }

    implicitWidth: column.implicitWidth + 30
    implicitHeight: column.implicitHeight

    Accessible.role: Accessible.StaticText
    Accessible.name: TranscriptWidgets.accessibilityLabel(message, TranscriptWidgets.now)
    // The receipt line, which the spoken label leaves out, is read as the description.
    Accessible.description: receiptLine.kind === "text" ? receiptLine.text
                          : receiptLine.kind === "whatsappTicks" ? "Read" : ""

    ColumnLayout {
        id: column
        objectName: "bubbleColumn"
        width: Math.min(root.columnWidth, implicitWidth)
        x: root.outgoing ? root.width - width : 0
        spacing: 2

        Text {
            objectName: "bubbleSender"
            visible: !root.outgoing && root.showSender
            Layout.alignment: Qt.AlignLeft
            leftPadding: 8
            text: TranscriptWidgets.senderLabel(root.message)
            textFormat: Text.PlainText
            font: DS.font.settingsCaption
            color: root.tokens.ink3
            Accessible.ignored: true
        }

        // The bubble stack with the reactions over its top corner.
        Item {
            id: stackFrame
            objectName: "bubbleStack"
            Layout.alignment: root.outgoing ? Qt.AlignRight : Qt.AlignLeft
            implicitWidth: stack.width
            implicitHeight: stack.height + stack.y

            Column {
                id: stack
                y: root.hasReactions ? 12 : 0
                spacing: 3
                width: Math.min(root.stackMaxWidth, Math.max(textBubble.visible ? textBubble.width : 0, childrenWidth()))
                function childrenWidth() {
                    let w = 0
                    for (let i = 0; i < children.length; ++i)
                        if (children[i].visible && children[i] !== textBubble)
                            w = Math.max(w, children[i].width)
                    return w
                }

                Repeater {
                    model: root.attachments
                    AttachmentBubbleView {
                        required property var modelData
                        objectName: "bubbleAttachment"
                        x: root.outgoing ? stack.width - width : 0
                        attachment: modelData
                        fromMe: root.outgoing
                    }
                }

                Item {
                    id: textBubble
                    objectName: "bubbleText"
                    visible: TranscriptWidgets.hasTextBubble(root.message)
                    readonly property real leading: root.outgoing ? 13 : 17
                    readonly property real trailing: root.outgoing ? 17 : 13
                    x: root.outgoing ? stack.width - width : 0
                    width: body.width + leading + trailing
                    height: body.height + 16

                    // The outgoing iMessage gradient, or the solid fill (with the WhatsApp edge). One
                    // shape for both: a transparent gradient draws the fill instead.
                    DSBubbleShape {
                        objectName: "bubbleSurface"
                        anchors.fill: parent
                        readonly property bool gradient: root.bubbleStyle === "outgoingIMessage"
                        tail: root.outgoing ? "outgoing" : "incoming"
                        radius: 18
                        gradientTop: gradient ? DS.imsgBlueTop : "transparent"
                        gradientBottom: gradient ? DS.imsgBlueBottom : "transparent"
                        color: gradient ? "transparent" : root.fillColor
                        strokeColor: root.bubbleStyle === "incomingWhatsApp" ? root.tokens.line2 : "transparent"
                        strokeWidth: root.bubbleStyle === "incomingWhatsApp" ? 1 : 0
                    }
                    Text {
                        id: natural
                        visible: false
                        text: body.text
                        textFormat: Text.PlainText
                        font: body.font
                    }
                    TextEdit {
                        id: body
                        objectName: "bubbleBody"
                        x: textBubble.leading
                        y: 8
                        width: Math.min(Math.ceil(natural.implicitWidth) + 1,
                                        Math.max(1, root.stackMaxWidth - textBubble.leading - textBubble.trailing))
                        text: TranscriptWidgets.bodyText(root.message)
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        readOnly: true
                        selectByMouse: true
                        font: DS.font.bubbleBody
                        color: root.textColor
                        selectionColor: root.outgoing ? Qt.rgba(1, 1, 1, 0.35) : Qt.rgba(0.04, 0.49, 1, 0.3)
                        selectedTextColor: root.textColor
                        Accessible.ignored: true
                    }
                }

                Repeater {
                    model: root.videoLinks
                    VideoLinkCardView {
                        required property var modelData
                        objectName: "bubbleVideoCard"
                        x: root.outgoing ? stack.width - width : 0
                        link: modelData
                        embeddedPreviews: root.embeddedMediaPreviews
                    }
                }
            }

            // Made only for a message with reactions: most bubbles have none.
            Loader {
                objectName: "bubbleReactions"
                active: root.hasReactions
                visible: active
                x: root.outgoing ? -8 : stack.width - width + 8
                y: stack.y - 12
                z: 2
                sourceComponent: ReactionBadgeRow { reactions: root.reactions }
            }

            HoverHandler {
                id: hover
                // The time tag is made the first time the pointer rests on the bubble.
                onHoveredChanged: if (hovered) timeTag.active = true
            }
            Loader {
                id: timeTag
                active: false
                sourceComponent: Controls.ToolTip {
                    objectName: "bubbleTimeTag"
                    visible: hover.hovered && root.timeText.length > 0
                    delay: 700
                    text: root.timeText
                }
            }

            // Right click and Ctrl+click open the menu over the whole rectangle of the stack, its
            // transparent parts too; every other click goes on to the bubble's own content.
            MouseArea {
                id: menuArea
                objectName: "bubbleMenuArea"
                anchors.fill: parent
                z: 3
                enabled: root.contextMenuItems !== null
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onPressed: mouse => {
                    const opens = mouse.button === Qt.RightButton
                        || (mouse.button === Qt.LeftButton && (mouse.modifiers & Qt.ControlModifier))
                    if (opens)
                        root.menuRequested()
                    if (!opens || !root.hasMenu) {
                        mouse.accepted = false
                        return
                    }
                    root.openMenu(mouse.x, mouse.y)
                }
            }
        }

        // The time line and the receipt line are made only where they show: in a transcript the
        // receipt is under one bubble, and the time line under none.
        Loader {
            objectName: "bubbleTimeLine"
            active: root.showTimestamp && root.timeText.length > 0
            visible: active
            Layout.alignment: root.outgoing ? Qt.AlignRight : Qt.AlignLeft
            sourceComponent: Row {
                leftPadding: 8
                rightPadding: 8
                spacing: 4
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.timeText
                    textFormat: Text.PlainText
                    font: DS.font.settingsCaption
                    color: root.tokens.ink3
                    Accessible.ignored: true
                }
                // Not twice: a receipt line of ticks below already shows them.
                WhatsAppTicks {
                    objectName: "bubbleTimeTicks"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: TranscriptWidgets.timeLineHasTicks(root.outgoing, root.platform)
                             && root.receiptLine.kind !== "whatsappTicks"
                    color: root.tokens.waTick
                    Accessible.ignored: true
                }
            }
        }

        Loader {
            objectName: "bubbleReceipt"
            active: root.receiptLine.kind !== undefined
            visible: active
            Layout.alignment: root.outgoing ? Qt.AlignRight : Qt.AlignLeft
            sourceComponent: Item {
                implicitWidth: (root.receiptLine.kind === "text" ? receiptText.implicitWidth : receiptTicks.implicitWidth) + 16
                implicitHeight: (root.receiptLine.kind === "text" ? receiptText.implicitHeight : receiptTicks.implicitHeight) + 1
                Text {
                    id: receiptText
                    x: 8
                    y: 1
                    visible: root.receiptLine.kind === "text"
                    text: root.receiptLine.text !== undefined ? root.receiptLine.text : ""
                    textFormat: Text.PlainText
                    font: DS.font.settingsCaption
                    color: root.tokens.ink3
                    Accessible.ignored: true
                }
                WhatsAppTicks {
                    id: receiptTicks
                    x: 8
                    y: 1
                    visible: root.receiptLine.kind === "whatsappTicks"
                    color: root.tokens.waTick
                    Accessible.ignored: true
                }
            }
        }
    }

    function openMenu(x, y) {
        if (menu === null)
            menu = menuComponent.createObject(root)
        while (menu.count > 0)
            menu.takeItem(0).destroy()
        const entries = root.contextMenuItems.entries
        for (let i = 0; i < entries.length; ++i) {
            const entry = entries[i]
            menu.addItem(entry.separator ? separatorComponent.createObject(null)
                                         : itemComponent.createObject(null, { entry: entry }))
        }
        menu.popup(menuArea, x, y)
    }

    Component {
        id: menuComponent
        Controls.Menu {
            objectName: "bubbleMenu"
            padding: 5
            background: Rectangle {
                implicitWidth: 200
                radius: 8
                color: root.tokens.g050
                border.width: 1
                border.color: root.tokens.lineStrong
            }
        }
    }
    Component {
        id: separatorComponent
        Controls.MenuSeparator {
            objectName: "bubbleMenuSeparator"
            topPadding: 4
            bottomPadding: 4
            contentItem: Rectangle {
                implicitHeight: 1
                color: root.tokens.line2
            }
        }
    }
    Component {
        id: itemComponent
        Controls.MenuItem {
            id: menuItem
            property var entry
            objectName: "bubbleMenuItem"
            text: entry.title
            enabled: entry.enabled
            implicitHeight: 28
            leftPadding: 10
            rightPadding: 10
            font: DS.font.navLabel
            Accessible.name: entry.title
            contentItem: Row {
                spacing: 7
                opacity: menuItem.enabled ? 1 : 0.45
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: menuItem.entry.emoji.length > 0
                    text: menuItem.entry.emoji
                    textFormat: Text.PlainText
                    font: DS.emojiFont(13)
                }
                DSSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: menuItem.entry.symbol.length > 0
                    symbol: menuItem.entry.symbol
                    size: 12
                    weight: Font.Medium
                    color: root.tokens.ink2
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: menuItem.entry.label
                    textFormat: Text.PlainText
                    font: menuItem.font
                    color: root.tokens.ink
                }
            }
            background: Rectangle {
                radius: 5
                color: menuItem.highlighted && menuItem.enabled ? root.tokens.g160 : "transparent"
            }
            onTriggered: root.contextMenuItems.trigger(entry.id)
        }
    }
}
