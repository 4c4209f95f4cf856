import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Review

// The right-hand column of the Drafts page: one conversation's review view. Under a header with
// its name, handle and draft count, one transcript of the context messages its drafts carry,
// the drafts sent in the last days, the "Pending messages" divider and the drafts that wait,
// each a review bubble; the newest waiting draft stays in sight. With no conversation selected
// it shows the empty state. `model` is a DraftsPaneModel.
Item {
    id: root
    property QtObject model
    readonly property var detail: model ? model.detail : ({})
    readonly property var pal: Appearance.palette

    Item {
        id: detailColumn
        anchors.fill: parent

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
}
