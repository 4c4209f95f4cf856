import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Permissions
import Zarvo.Review

// The Drafts page: conversations with drafts waiting for review, and the selected one's drafts.
Rectangle {
    id: root
    property QtObject model
    // The service attention card and, below it, the address-book card of the conversation column.
    property QtObject attentionBanner: null
    property QtObject contactsBanner: null
    readonly property var pal: Appearance.palette
    readonly property var detail: model ? model.detail : ({})
    color: pal.zarvoShellContent

    // The rail keeps its width beside the detail; only a page too narrow for the detail's margins
    // beside it makes it give way, down to 300.
    readonly property real railWidth: Math.max(300, Math.min(348, width - 1 - 56))

    // Every block of the page is placed by bindings on the page's own size rather than by a
    // layout: a layout hands out its sizes only once everything inside it has been made, so the
    // two lists would first build their rows at no size and then build and lay them out again at
    // the size the layout gives them. Each list is declared before the header above it: the
    // header is completed first, so its height is known when the list first builds its rows.
    Rectangle {
        id: rail
        width: root.railWidth
        height: root.height
        color: root.pal.zarvoShellRail

        ListView {
            id: list
            objectName: "threadList"
            visible: count > 0
            y: railHeader.height
            width: rail.width
            height: rail.height - y
            clip: true
            spacing: 2
            model: root.model ? root.model.threadRows : null
            // Room below the last row, so it never sits on the page's edge.
            footer: Item { width: 1; height: 16 }
            header: Text {
                text: "CONVERSATIONS"
                font.family: DS.font.groupLabel.family
                font.pointSize: DS.font.groupLabel.pointSize
                font.weight: DS.font.groupLabel.weight
                font.letterSpacing: 0.6
                color: root.pal.ink3
                leftPadding: 20
                topPadding: 12
                bottomPadding: 6
            }
            delegate: Rectangle {
                objectName: "draftThreadRow"
                required property var modelData
                width: ListView.view.width - 20
                x: 10
                implicitHeight: 54
                radius: 8
                color: modelData.selected ? root.pal.zarvoShellSelectedStrong
                     : rowHover.hovered ? root.pal.zarvoShellHover : "transparent"
                border.color: modelData.selected ? root.pal.line : "transparent"
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.accessibleName
                Accessible.selected: modelData.selected
                HoverHandler { id: rowHover }
                TapHandler { onTapped: root.model.select(modelData.id) }
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 11
                    Rectangle {
                        implicitWidth: 34; implicitHeight: 34; radius: 8
                        color: root.pal.g200
                        border.color: modelData.whatsApp ? Qt.rgba(root.pal.green.r, root.pal.green.g, root.pal.green.b, 0.18) : root.pal.line2
                        Text {
                            anchors.centerIn: parent
                            text: modelData.monogram
                            textFormat: Text.PlainText
                            font: DS.font.monoValue
                            color: modelData.whatsApp ? root.pal.green : root.pal.ink2
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        Text { Layout.fillWidth: true; text: modelData.displayName; textFormat: Text.PlainText; elide: Text.ElideRight; font: DS.font.rowTitle; color: root.pal.ink }
                        Text { Layout.fillWidth: true; visible: text.length > 0; text: modelData.subtitle; textFormat: Text.PlainText; elide: Text.ElideMiddle; font: DS.font.monoValue; color: root.pal.ink3 }
                    }
                    Item { Layout.minimumWidth: 8 }
                    // The waiting and sent counts, and under them the platform of a
                    // WhatsApp conversation.
                    ColumnLayout {
                        spacing: 5
                        Row {
                            Layout.alignment: Qt.AlignRight
                            spacing: 5
                            CountChip {
                                objectName: "draftCountChip"
                                visible: modelData.draftCount > 0
                                count: modelData.draftCount
                                systemImage: "pencil"
                                tone: "draft"
                            }
                            CountChip {
                                objectName: "sentCountChip"
                                visible: modelData.sentCount > 0
                                count: modelData.sentCount
                                systemImage: "checkmark"
                                tone: "sent"
                            }
                        }
                        PlatformBadge {
                            Layout.alignment: Qt.AlignRight
                            visible: modelData.whatsApp
                            platform: "whatsapp"
                        }
                    }
                }
            }
        }
        DraftsEmptyState {
            objectName: "listEmptyState"
            x: 24
            y: railHeader.height + 24
            width: rail.width - 48
            height: rail.height - y - 24
            visible: list.count === 0
            loading: root.model !== null && !root.model.loaded
            onCompose: root.model.compose()
        }
        ColumnLayout {
            id: railHeader
            width: rail.width
            spacing: 0
            RowLayout {
                Layout.margins: 24
                Layout.topMargin: 28
                ColumnLayout {
                    spacing: 4
                    Text { text: "Drafts"; font: DS.font.paneTitle; color: root.pal.zarvoShellInk; Accessible.role: Accessible.Heading; Accessible.name: text }
                    Text {
                        Layout.fillWidth: true
                        text: "Review staged drafts by conversation. Scheduled messages live in Scheduled."
                        wrapMode: Text.Wrap
                        font: DS.font.caption
                        color: root.pal.zarvoShellMuted
                    }
                }
                Item { Layout.fillWidth: true }
                DSButton {
                    objectName: "composeButton"
                    Layout.alignment: Qt.AlignTop
                    iconOnly: true
                    symbol: "square.and.pencil"
                    text: "Compose"
                    variant: "secondary"
                    size: "regular"
                    ToolTip.visible: hovered
                    ToolTip.text: "Compose"
                    onClicked: root.model.compose()
                }
            }
            RowLayout {
                objectName: "refreshErrorLine"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 8
                spacing: 6
                visible: root.model !== null && root.model.refreshError.length > 0
                DSSymbol { symbol: "exclamationmark.triangle.fill"; size: 11; color: root.pal.red; Layout.alignment: Qt.AlignTop }
                Text {
                    Layout.fillWidth: true
                    // Every file left out, in the words of the notice above the conversations
                    // (which the user may have closed), one a line.
                    text: root.model && root.model.allRefreshNotices ? root.model.allRefreshNotices.join("\n") : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: DS.font.settingsCaption
                    color: root.pal.red
                }
            }
            // The service and contacts banners belong to the conversations, under their header.
            DaemonAttentionCard {
                objectName: "draftsAttentionBanner"
                Layout.fillWidth: true
                banner: root.attentionBanner
            }
            ContactsPermissionCard {
                objectName: "draftsContactsBanner"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: shown ? 8 : 0
                banner: root.contactsBanner
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.pal.zarvoShellLine }
        }
    }
    Rectangle { x: rail.width; width: 1; height: root.height; color: root.pal.zarvoShellLine }

    Item {
        id: detailColumn
        x: rail.width + 1
        width: root.width - x
        height: root.height

        // The transcript, one row per entry of the detail's items: only the rows in sight
        // (and a little beyond) are built, so a conversation with hundreds of context
        // messages paints as fast as a short one. It is laid out from the bottom, newest
        // entry first, so it opens at the waiting drafts without first building the oldest
        // rows and then scrolling past them.
        ListView {
            id: transcript
            objectName: "detailTranscript"
            visible: root.detail.displayName !== undefined
            y: detailHeader.height
            width: detailColumn.width
            height: detailColumn.height - y
            clip: true
            spacing: 10
            leftMargin: 28
            rightMargin: 28
            topMargin: 18
            bottomMargin: 18
            cacheBuffer: 200
            reuseItems: false
            // Changed by entry: a draft staged, sent or discarded comes and goes on its own.
            // Laid out from the newest entry, so a first paint builds the rows in sight first.
            verticalLayoutDirection: ListView.BottomToTop
            model: DraftDetailEntriesModel { entries: (root.detail.items || []).slice().reverse() }
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            // Entries come in fading and sliding from the trailing edge and leave the same
            // way; with reduce motion they only fade. The entries they push aside settle on a
            // spring (response 0.32 s, damping fraction 0.86), whatever the motion setting.
            readonly property bool slides: !Appearance.reduceMotion
            add: Transition {
                ParallelAnimation {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
                    NumberAnimation {
                        property: "x"
                        from: transcript.slides ? transcript.width : ViewTransition.destination.x
                        to: ViewTransition.destination.x
                        duration: 220
                        easing.type: Easing.OutCubic
                    }
                }
            }
            remove: Transition {
                ParallelAnimation {
                    NumberAnimation { property: "opacity"; to: 0; duration: 220; easing.type: Easing.InCubic }
                    NumberAnimation {
                        property: "x"
                        to: transcript.slides ? transcript.width : ViewTransition.item.x
                        duration: 220
                        easing.type: Easing.InCubic
                    }
                }
            }
            displaced: Transition {
                SpringAnimation { property: "y"; spring: 6.2; damping: 0.54 }
                // An entry pushed aside while it was still coming in ends fully shown.
                NumberAnimation { property: "opacity"; to: 1; duration: 220 }
                NumberAnimation { property: "x"; to: ViewTransition.destination.x; duration: 220 }
            }
            move: Transition {
                SpringAnimation { property: "y"; spring: 6.2; damping: 0.54 }
            }
            // The newest waiting draft stays in sight: whenever the list of waiting drafts
            // changes (another conversation, a draft staged, sent or discarded).
            readonly property string pendingKey: (root.detail.pendingDraftIds || []).join("\n")
            onPendingKeyChanged: Qt.callLater(() => transcript.positionViewAtBeginning())

            delegate: Item {
                id: entry
                required property var modelData
                readonly property string kind: modelData.kind
                objectName: "transcriptEntry"
                width: transcript.width - 56
                implicitHeight: loader.item ? loader.item.implicitHeight : 0
                height: implicitHeight
                Loader {
                    id: loader
                    width: parent.width
                    sourceComponent: entry.kind === "pending" ? pendingRow
                                   : entry.kind === "context" ? contextRow
                                   : entry.kind === "sent" ? sentRow
                                   : entry.kind === "divider" ? dividerRow
                                   : emptyContextRow
                    property var entryData: entry.modelData
                }
            }
        }
        DraftsEmptyState {
            objectName: "detailEmptyState"
            x: 28
            y: detailHeader.height + 28
            width: detailColumn.width - 56
            height: detailColumn.height - y - 28
            visible: root.detail.displayName === undefined
            loading: root.model !== null && !root.model.loaded
            onCompose: root.model.compose()
        }
        ColumnLayout {
            id: detailHeader
            width: detailColumn.width
            spacing: 0
            RowLayout {
                Layout.margins: 14
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                visible: root.detail.displayName !== undefined
                spacing: 12
                DSSymbol {
                    Layout.preferredWidth: 28
                    symbol: root.detail.whatsApp ? "phone.bubble.left.fill" : "message.fill"
                    size: 18
                    weight: Font.DemiBold
                    color: root.detail.whatsApp ? root.pal.green : DS.blue
                }
                ColumnLayout {
                    spacing: 2
                    Text { text: root.detail.displayName || ""; textFormat: Text.PlainText; font: DS.font.detailName; color: root.pal.ink }
                    Text { visible: text.length > 0; text: root.detail.subtitle || ""; textFormat: Text.PlainText; font: DS.font.monoValue; color: root.pal.ink3 }
                }
                Item { Layout.fillWidth: true }
                Rectangle {
                    objectName: "threadCountPill"
                    implicitWidth: pillText.implicitWidth + 16
                    implicitHeight: pillText.implicitHeight + 8
                    radius: height / 2
                    color: root.pal.g080
                    border.color: root.pal.line
                    Text {
                        id: pillText
                        anchors.centerIn: parent
                        text: (root.detail.threadLabel || "").toUpperCase()
                        font.family: DS.font.pill.family
                        font.pointSize: DS.font.pill.pointSize
                        font.weight: DS.font.pill.weight
                        font.letterSpacing: 0.6
                        color: root.pal.ink2
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.pal.zarvoShellLine }
        }
    }

    Component {
        id: emptyContextRow
        RowLayout {
            objectName: "contextEmptyLine"
            spacing: 8
            implicitHeight: reason.implicitHeight + 16
            DSSymbol { symbol: "text.bubble"; size: 12; color: root.pal.ink3 }
            Text {
                id: reason
                Layout.fillWidth: true
                text: parent.parent ? parent.parent.entryData.text || "" : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: DS.font.caption
                color: root.pal.ink3
            }
        }
    }
    Component {
        id: contextRow
        // One message the drafts carry as context, as a transcript bubble.
        ContextBubbleView {
            objectName: "contextBubble"
            readonly property var entryData: parent ? parent.entryData : ({})
            message: entryData.message || ({})
            showSender: (entryData.message || {}).showSender === true
            platform: root.detail.platform || "imessage"
            showTimestamp: true
            embeddedMediaPreviews: false
        }
    }
    Component {
        id: sentRow
        ConfirmedMessageBubble {
            objectName: "confirmedMessageBubble"
            sent: parent ? parent.entryData.sent || ({}) : ({})
            bubbleMaxWidth: 390
        }
    }
    Component {
        id: dividerRow
        RowLayout {
            objectName: "pendingDivider"
            spacing: 10
            implicitHeight: dividerText.implicitHeight + 16
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.pal.line }
            Text {
                id: dividerText
                text: "PENDING MESSAGES"
                font.family: DS.font.groupLabel.family
                font.pointSize: DS.font.groupLabel.pointSize
                font.weight: DS.font.groupLabel.weight
                font.letterSpacing: 2
                color: root.pal.ink3
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.pal.line }
        }
    }
    Component {
        id: pendingRow
        PendingMessageBubble {
            draftId: parent ? parent.entryData.draftId : ""
            host: root.model ? root.model.host : null
            bubbleMaxWidth: 390
        }
    }

    // The compose sheet, from its own module, over the whole page.
    Loader {
        anchors.fill: parent
        z: 10
        Component.onCompleted: if (root.model && root.model.composePresenter)
            setSource("qrc:/qt/qml/Zarvo/Compose/qml/ComposeSheetOverlay.qml", { "presenter": root.model.composePresenter })
    }
}
