import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Review
import Zarvo.DontGhost

// One suggestion: who, which nudge, how long ago and why, with the priority toggle, Dismiss and
// the confidence chip; opened, the recent conversation, the reply composer with Send Now,
// Schedule and Dismiss, the schedule picker and the status line. The composer starts from the
// cached reply (or the person's kept composer draft) and hands every change to the controller;
// when the card leaves the screen its text is kept as a composer draft. Nothing here decides.
CasperCard {
    id: card
    objectName: "dontGhostCard_" + suggestionId
    property var pane: null
    property string suggestionId: ""
    property bool expanded: false
    // The run's review bubble host, for the inline staged draft; none in the gallery.
    property QtObject bubbleHost: null
    signal toggle()

    readonly property var item: pane && pane.revision >= 0 ? pane.suggestion(suggestionId) : ({})
    // What the card draws: the suggestion, or its last view once it has gone (while it fades).
    readonly property var shown: item.id !== undefined ? item : lastItem
    // The suggestion went: the card fades out where it stands, answering nothing, then `gone`
    // lets the list drop it. A suggestion that comes back stops the fade.
    property bool going: false
    signal gone()
    readonly property int cardRevision: pane ? pane.cardRevision : 0
    readonly property string displayName: item.displayName || lastItem.displayName || ""
    readonly property bool flagged: cardRevision >= 0 && pane ? pane.isPriority(suggestionId) : false
    readonly property bool sending: cardRevision >= 0 && pane ? pane.isSending(suggestionId) : false
    readonly property string inlineDraftId: cardRevision >= 0 && pane ? pane.inlineDraftId(suggestionId) : ""
    readonly property bool inlineDraftSent: cardRevision >= 0 && pane ? pane.inlineDraftSent(suggestionId) : false
    readonly property string status: shown.status || ""
    readonly property bool hasText: reply.text.trim().length > 0
    property bool showingSchedule: false
    property date scheduleDate: pane ? pane.defaultScheduleTime() : new Date(Date.now() + 3600000)
    // The card's last view of its suggestion and text, for the autosave when it goes.
    property var lastItem: ({})
    property string typed: ""
    property bool started: false
    // How far the opened part is out: 0 closed, 1 open. It follows `expanded` on a spring
    // (response 0.28 s, damping fraction 0.86), at once under reduced motion; the spring may
    // pass its end by a hair.
    property real openness: expanded ? 1 : 0
    readonly property bool opened: expanded || openness > 0.001
    readonly property var openSpring: DS.spring(0.28, 0.86)
    Behavior on openness {
        enabled: !Appearance.reduceMotion
        SpringAnimation { spring: card.openSpring.spring; damping: card.openSpring.damping; epsilon: 0.0005 }
    }

    radius: 22
    glow: true
    enabled: !going
    onGoingChanged: {
        if (going) {
            leaveFade.start()
        } else {
            leaveFade.stop()
            opacity = 1
        }
    }
    NumberAnimation {
        id: leaveFade
        target: card
        property: "opacity"
        to: 0
        duration: 350
        easing.type: Easing.OutQuad
        onFinished: card.gone()
    }
    Accessible.role: Accessible.Grouping
    Accessible.name: displayName

    onItemChanged: {
        if (item.id !== undefined)
            lastItem = item
        // A change of the reply from outside (a restored cache) reaches the field.
        if (started && item.draftText !== undefined && item.draftText !== reply.text)
            reply.text = item.draftText
    }
    Component.onCompleted: {
        if (item.id !== undefined)
            lastItem = item
        reply.text = pane ? pane.openingText(suggestionId) : (item.draftText || "")
        typed = reply.text
        started = true
    }
    Component.onDestruction: if (pane) pane.autosaveComposer(lastItem, typed)

    Connections {
        target: card.pane
        ignoreUnknownSignals: true
        function onComposerCleared(id) {
            if (id === card.suggestionId)
                reply.text = ""
        }
    }

    ColumnLayout {
        id: column
        width: card.width - card.padding * 2
        spacing: 12

        // Summary row.
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            // The expand button: the chevron, the name with its badge and age, and the reason.
            AbstractButton {
                Layout.fillWidth: true
                objectName: "dontGhostToggle"
                hoverEnabled: true
                Accessible.name: card.displayName
                padding: 0
                implicitHeight: contentItem ? contentItem.implicitHeight : 0
                onClicked: card.toggle()
                background: Item {}
                contentItem: RowLayout {
                    spacing: 10
                    DSSymbol {
                        Layout.alignment: Qt.AlignVCenter
                        symbol: card.expanded ? "chevron.down.circle.fill" : "chevron.right.circle.fill"
                        size: 20
                        color: Casper.spectral(card.dark)
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        RowLayout {
                            spacing: 8
                            Text {
                                objectName: "dontGhostCardName"
                                text: card.displayName
                                textFormat: Text.PlainText
                                font: Casper.label
                                color: Casper.ink(card.dark)
                                elide: Text.ElideRight
                                Layout.maximumWidth: 260
                            }
                            CasperKindBadge {
                                objectName: "dontGhostKindBadge"
                                kind: card.shown.kind || "owedReply"
                            }
                            Text {
                                objectName: "dontGhostActivity"
                                text: card.shown.activityLabel || ""
                                textFormat: Text.PlainText
                                font: Casper.micro
                                color: Casper.ink3(card.dark)
                            }
                        }
                        Text {
                            objectName: "dontGhostReason"
                            Layout.fillWidth: true
                            text: card.shown.reason || ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: card.expanded ? 1000 : 2
                            elide: Text.ElideRight
                            font: Casper.body
                            color: Casper.ink2(card.dark)
                        }
                    }
                }
            }
            CasperButton {
                objectName: "dontGhostPriority"
                variant: "ghost"
                compact: true
                symbol: card.flagged ? "flag.fill" : "flag"
                text: card.flagged ? "In priority queue" : "Add to priority"
                Accessible.name: (card.flagged ? "Remove " : "Add ") + card.displayName + (card.flagged ? " from priority queue" : " to priority queue")
                ToolTip.visible: hovered
                ToolTip.text: card.flagged ? "Remove from the Messages priority queue." : "Pin this conversation to the top of the Messages tab until you clear it."
                onClicked: card.pane.togglePriority(card.suggestionId)
            }
            CasperButton {
                objectName: "dontGhostDismiss"
                variant: "ghost"
                compact: true
                symbol: "xmark.circle"
                text: "Dismiss"
                Accessible.name: "Dismiss " + card.displayName
                ToolTip.visible: hovered
                ToolTip.text: "Dismiss until a new inbound message arrives."
                onClicked: card.pane.dismiss(card.suggestionId)
            }
            CasperConfidenceChip {
                objectName: "dontGhostConfidence"
                confidence: card.shown.confidence || 0
            }
        }

        Text {
            objectName: "dontGhostCardStatus"
            visible: !card.expanded && card.status.length > 0
            Layout.fillWidth: true
            text: card.status
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Casper.caption
            color: Casper.ink3(card.dark)
        }

        // Expanded content: it comes down from the top edge of its place while it fades in, and
        // goes back up the same way, as `openness` moves.
        Item {
            id: expandedArea
            visible: card.opened
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(0, expandedContent.implicitHeight * card.openness)
            clip: card.openness < 1
            ColumnLayout {
                id: expandedContent
                objectName: "dontGhostExpanded"
                width: expandedArea.width
                y: -Math.max(0, 1 - card.openness) * implicitHeight
                spacing: 12
                opacity: Math.min(1, Math.max(0, card.openness))

                // Conversation preview.
                CasperCard {
                    objectName: "dontGhostPreview"
                    Layout.fillWidth: true
                    implicitHeight: previewColumn.implicitHeight + 24
                    radius: 18
                    glow: false
                    padding: 12
                    fill: Casper.paperDeep(card.dark)
                    ColumnLayout {
                        id: previewColumn
                        width: parent ? parent.width : 0
                        spacing: 7
                        Repeater {
                            model: card.opened && card.shown.preview ? card.shown.preview : []
                            delegate: ContextBubbleView {
                                required property var modelData
                                objectName: "dontGhostPreviewBubble"
                                Layout.fillWidth: true
                                message: modelData
                                showSender: modelData.showSender === true
                                platform: card.shown.platform || "imessage"
                                showTimestamp: true
                            }
                        }
                        RowLayout {
                            objectName: "dontGhostPreparedReply"
                            visible: card.hasText
                            Layout.fillWidth: true
                            spacing: 0
                            Item { Layout.fillWidth: true; Layout.minimumWidth: 30 }
                            ColumnLayout {
                                spacing: 2
                                Rectangle {
                                    Layout.alignment: Qt.AlignRight
                                    Layout.maximumWidth: previewColumn.width - 30
                                    implicitWidth: Math.min(preparedText.implicitWidth + 20, previewColumn.width - 30)
                                    implicitHeight: preparedText.implicitHeight + 12
                                    radius: 16
                                    color: "transparent"
                                    border.width: 1.4
                                    border.color: Casper.spectral(card.dark)
                                    Text {
                                        id: preparedText
                                        anchors.fill: parent
                                        anchors.leftMargin: 10
                                        anchors.rightMargin: 10
                                        anchors.topMargin: 6
                                        anchors.bottomMargin: 6
                                        text: reply.text.trim()
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font.pointSize: 12
                                        color: Casper.ink(card.dark)
                                    }
                                }
                                Text {
                                    Layout.alignment: Qt.AlignRight
                                    Layout.rightMargin: 8
                                    text: "Prepared reply"
                                    textFormat: Text.PlainText
                                    font: Casper.micro
                                    color: Casper.ink3(card.dark)
                                }
                            }
                        }
                        Loader {
                            objectName: "dontGhostInlineDraft"
                            active: card.inlineDraftId.length > 0 && card.bubbleHost !== null
                            visible: active
                            Layout.alignment: Qt.AlignRight
                            Layout.topMargin: 4
                            Layout.preferredWidth: Math.min(390, previewColumn.width)
                            sourceComponent: PendingMessageBubble {
                                draftId: card.inlineDraftId
                                host: card.bubbleHost
                                bubbleMaxWidth: 390
                                onSent: card.pane.markReplied(card.suggestionId)
                            }
                        }
                    }
                }

                // Reply composer.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    TextArea {
                        id: reply
                        objectName: "dontGhostReplyField"
                        Layout.fillWidth: true
                        Layout.minimumHeight: 70
                        Layout.maximumHeight: Math.max(70, font.pixelSize * 1.4 * 5 + 18)
                        placeholderText: "Write a reply..."
                        placeholderTextColor: Casper.ink3(card.dark)
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        font: Casper.body
                        color: Casper.ink(card.dark)
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 9
                        bottomPadding: 9
                        background: Rectangle {
                            radius: 14
                            color: Casper.paperDeep(card.dark)
                            border.width: 1
                            border.color: Casper.border(card.dark)
                        }
                        onTextChanged: {
                            card.typed = text
                            if (card.started && card.pane && text !== (card.item.draftText || ""))
                                card.pane.updateDraftText(card.suggestionId, text)
                        }
                    }
                    RowLayout {
                        spacing: 8
                        CasperButton {
                            objectName: "dontGhostSendNow"
                            variant: "primary"
                            compact: true
                            symbol: "paperplane.fill"
                            text: card.sending ? "Sending..." : "Send Now"
                            enabled: !card.sending && card.hasText && !card.inlineDraftSent
                            onClicked: card.pane.sendNow(card.suggestionId)
                        }
                        CasperButton {
                            objectName: "dontGhostSchedule"
                            variant: "secondary"
                            compact: true
                            symbol: "clock"
                            text: "Schedule"
                            enabled: card.hasText
                            onClicked: card.showingSchedule = !card.showingSchedule
                        }
                        CasperButton {
                            objectName: "dontGhostComposerDismiss"
                            variant: "ghost"
                            compact: true
                            symbol: "xmark.circle"
                            text: "Dismiss"
                            Accessible.name: "Dismiss " + card.displayName
                            onClicked: card.pane.dismiss(card.suggestionId)
                        }
                        Item { Layout.fillWidth: true }
                    }
                }

                // Schedule controls.
                RowLayout {
                    objectName: "dontGhostScheduleControls"
                    visible: card.showingSchedule
                    spacing: 10
                    DSDateTimeField {
                        objectName: "dontGhostScheduleField"
                        Layout.preferredWidth: 230
                        title: "Send on"
                        selection: card.scheduleDate
                        onEdited: value => card.scheduleDate = value
                    }
                    CasperButton {
                        objectName: "dontGhostQueueSchedule"
                        variant: "secondary"
                        compact: true
                        symbol: "calendar.badge.clock"
                        text: "Queue Schedule"
                        onClicked: {
                            card.pane.scheduleReply(card.suggestionId, card.scheduleDate)
                            card.showingSchedule = false
                        }
                    }
                }

                Text {
                    objectName: "dontGhostExpandedStatus"
                    visible: card.status.length > 0
                    Layout.fillWidth: true
                    text: card.status
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Casper.caption
                    color: Casper.isPositiveStatus(card.status) ? Appearance.palette.green : Casper.ink3(card.dark)
                }
            }
        }
    }
}
