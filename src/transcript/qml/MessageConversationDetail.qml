import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQuick.Shapes
import Zarvo.Design

// The open conversation: header, transcript and inline composer. Draws `detail` only; every
// scroll it runs is one the detail asked for.
Item {
    id: root
    property QtObject detail
    // The gallery shows still pictures: no pulse, and no appear/disappear work.
    property bool still: false
    readonly property var palette: Appearance.palette

    Component.onCompleted: if (detail && !still) detail.appear()
    Component.onDestruction: if (detail && !still) detail.disappear()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "threadHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 24; Layout.rightMargin: 24
            Layout.topMargin: 14; Layout.bottomMargin: 14
            spacing: 12
            ContactAvatarView {
                size: 32
                handle: root.detail ? root.detail.conversationHandle : ""
                photo: root.detail ? root.detail.conversationPhoto : undefined
                title: root.detail ? root.detail.title : ""
                isGroup: root.detail ? root.detail.isGroup : false
                platform: root.detail ? root.detail.platformName : "imessage"
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: root.detail ? root.detail.title : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: root.palette.ink
                    font: DS.font.detailName
                }
                Text {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: root.detail ? root.detail.subtitle : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    color: root.palette.ink3
                    font: DS.font.caption
                }
            }
            PlatformBadge {
                visible: root.detail && root.detail.isWhatsApp
                platform: "whatsapp"
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.palette.line }

        ListView {
            id: transcript
            objectName: "transcript"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 0
            reuseItems: false
            // Rows are built a quarter of a screen ahead on each side: at most twice the visible ones live.
            cacheBuffer: Math.max(0, Math.round(height / 4))
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            model: root.detail ? root.detail.rows : null
            leftMargin: 28; rightMargin: 28; topMargin: 18; bottomMargin: 18
            // Scrolls asked for and not yet run; with a running follow, the view is still on its way.
            property int pendingScrolls: 0
            readonly property bool scrolling: pendingScrolls > 0 || follow.running || appearTimer.running
            // The bottom marker row is on screen: the reader is at the bottom.
            readonly property bool markerShown: contentY + height >= originY + contentHeight - 1
            onMarkerShownChanged: if (root.detail) root.detail.setNearBottom(markerShown)
            onContentHeightChanged: if (root.detail) root.detail.setNearBottom(markerShown)

            // Rows that change their height in place once made (a picture drawn once it is read,
            // a reaction added, a draft's editor opening) and a viewport that shrinks keep the end
            // in sight for a reader who stood at it; new rows, and a reader who scrolled up, follow
            // the scrolling rules. The list's content height is no sign of such a change: it is an
            // estimate that moves whenever rows are made, measured or dropped, also while the list
            // builds the rows ahead of the viewport in slices, and moving the view on each of its
            // moves would drop rows still being built and ask for them again, without end. Only a
            // made row that changes its height (`rowResized`) or the viewport's own height count.
            // `stoodAtBottom` is taken at every move, so a change sees where the reader stood
            // before it.
            property bool stoodAtBottom: true
            property int rowsAtLastMove: 0
            property bool keepBottomQueued: false
            function noteWhereTheReaderStands() {
                stoodAtBottom = contentY + height >= originY + contentHeight - 1
                rowsAtLastMove = count
            }
            onCountChanged: Qt.callLater(noteWhereTheReaderStands)
            onHeightChanged: keepBottomIfStoodThere()
            function rowResized() { keepBottomIfStoodThere() }
            function keepBottomIfStoodThere() {
                if (keepBottomQueued || !stoodAtBottom || count === 0 || count !== rowsAtLastMove || dragging
                        || flicking || follow.running || pendingScrolls > 0)
                    return
                // Once per turn, however many rows changed in it.
                keepBottomQueued = true
                Qt.callLater(function() {
                    transcript.keepBottomQueued = false
                    if (!transcript.stoodAtBottom || transcript.count !== transcript.rowsAtLastMove
                            || transcript.dragging || transcript.flicking || follow.running
                            || transcript.pendingScrolls > 0)
                        return
                    // Still at the end (a row above it changed in place): the view stays put.
                    if (!transcript.markerShown)
                        transcript.positionViewAtEnd()
                    transcript.noteWhereTheReaderStands()
                })
            }
            // A row that grew below the viewport's bottom while its top was in sight (a draft's
            // editor opening further up) is brought up until it ends at the bottom, or its top
            // reaches the top.
            function revealGrownRow(item) {
                if (!item || dragging || flicking) return
                var top = item.y - contentY
                var bottom = top + item.height
                if (top < 0 || top >= height || bottom <= height) return
                contentY += Math.min(bottom - height, top)
            }

            header: Item {
                objectName: "historyLoader"
                width: transcript.width - 56
                height: root.detail && root.detail.showsHistoryLoader ? 24 : 0
                visible: height > 0
                RowLayout {
                    anchors.centerIn: parent
                    spacing: 8
                    visible: root.detail && root.detail.isLoadingOlderMessages
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Loading older messages"
                    TranscriptSpinner { size: 14 }
                    Text {
                        text: "Loading older messages…"
                        textFormat: Text.PlainText
                        color: root.palette.ink3
                        font: DS.font.caption
                    }
                }
            }
            // Within a screen of the history loader at the top: ask for the older page, so that
            // it is usually there before the reader reaches the top.
            onContentYChanged: {
                noteWhereTheReaderStands()
                if (root.detail && root.detail.showsHistoryLoader
                        && contentY <= originY - topMargin + 24 + height)
                    root.detail.loadOlderMessages()
            }

            footer: Item {
                objectName: "bottomMarker"
                width: transcript.width - 56
                height: 1
            }

            delegate: Item {
                id: row
                objectName: "transcriptRow"
                required property string rowID
                required property string kind
                required property string body
                required property bool fromMe
                required property bool showSender
                required property var separatorDate
                required property var message
                required property var receipt
                required property string state
                required property string statusText
                required property string draftID
                required property int topPadding
                width: transcript.width - 56
                height: column.implicitHeight + topPadding
                // The height the row was made with, then each one it took since; -1 while it is
                // being made. A made row that changes its height tells the list, and a draft whose
                // bubble grows (its editor opening) is kept on screen.
                property real drawnHeight: -1
                Component.onCompleted: drawnHeight = height
                onHeightChanged: {
                    if (drawnHeight < 0 || height === drawnHeight) return
                    if (kind === "draft" && drawnHeight > 0 && height > drawnHeight)
                        Qt.callLater(transcript.revealGrownRow, row)
                    drawnHeight = height
                    transcript.rowResized()
                }
                Column {
                    id: column
                    y: row.topPadding
                    width: parent.width
                    spacing: 0
                    // Most rows have no date line above them.
                    Loader {
                        active: row.kind === "message" && !isNaN(row.separatorDate)
                        visible: active
                        width: parent.width
                        sourceComponent: TranscriptDateSeparator { date: row.separatorDate }
                    }
                    ContextBubbleView {
                        objectName: "messageBubble"
                        visible: row.kind === "message"
                        width: parent.width
                        height: visible ? implicitHeight : 0
                        message: row.kind === "message" ? row.message : ({})
                        showSender: row.showSender
                        platform: root.detail ? root.detail.platformName : "imessage"
                        receipt: row.receipt
                        embeddedMediaPreviews: root.detail ? root.detail.embeddedMediaPreviews : false
                        contextMenuItems: menuItems
                        // The reactions are asked for as the menu opens, so they are the current
                        // ones and a row that scrolls by never builds them.
                        onMenuRequested: menuItems.setEntries(row.kind === "message" && root.detail
                                                              ? root.detail.reactionMenu(row.rowID) : [])
                        BubbleContextMenuModel {
                            id: menuItems
                            onTriggered: function(id) { root.detail.triggerReaction(row.rowID, id) }
                        }
                    }
                    Loader {
                        objectName: "draftBubble"
                        active: row.kind === "draft" && root.detail && root.detail.reviewHost !== null
                        width: parent.width
                        source: "qrc:/qt/qml/Zarvo/Review/qml/PendingMessageBubble.qml"
                        onLoaded: {
                            item.draftId = row.draftID
                            item.host = root.detail.reviewHost
                            item.bubbleMaxWidth = 390
                            item.sent.connect(function() { root.detail.loadMessages(0, false) })
                        }
                    }
                    // Without a review host a staged draft is drawn as the outgoing bubble it will be.
                    // This and the optimistic bubble below are made only for rows of their kind:
                    // a message row, nearly every row, carries neither.
                    Loader {
                        active: row.kind === "draft" && !(root.detail && root.detail.reviewHost !== null)
                        visible: active
                        width: parent.width
                        sourceComponent: ContextBubbleView {
                            message: ({ from_me: true, body: row.body })
                            platform: root.detail ? root.detail.platformName : "imessage"
                        }
                    }
                    // A draft readdressed while the user reviewed it here: the word why, on the
                    // outgoing side where its bubble stood.
                    Loader {
                        active: row.kind === "draftNotice"
                        visible: active
                        width: parent.width
                        sourceComponent: Text {
                            objectName: "draftMovedNotice"
                            width: parent ? parent.width : 0
                            leftPadding: 56
                            rightPadding: 8
                            horizontalAlignment: Text.AlignRight
                            text: row.statusText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: DS.font.caption
                            color: DS.red
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    Loader {
                        active: row.kind === "optimistic"
                        visible: active
                        width: parent.width
                        sourceComponent: optimisticBubble
                    }
                }
                Component {
                    id: optimisticBubble
                    Column {
                        objectName: "optimisticBubble"
                        spacing: 3
                        Accessible.role: Accessible.StaticText
                        Accessible.name: row.statusText
                        ContextBubbleView {
                            width: parent.width
                            message: row.kind === "optimistic" ? row.message : ({})
                            platform: root.detail ? root.detail.platformName : "imessage"
                            showTimestamp: true
                            Accessible.ignored: true
                        }
                        Row {
                            objectName: "optimisticStatus"
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            spacing: 5
                            readonly property color tint: row.state === "failed" ? DS.red
                                                        : row.state === "sent" ? root.palette.green
                                                        : root.palette.ink3
                            DSSymbol {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: row.state === "failed" ? "exclamationmark.circle.fill"
                                      : row.state === "sent" ? "checkmark.circle.fill" : "paperplane"
                                size: 10
                                color: parent.tint
                            }
                            Text {
                                text: row.statusText
                                textFormat: Text.PlainText
                                color: parent.tint
                                font: DS.font.monoMicro
                            }
                        }
                    }
                }
            }

            // Nothing to draw: the loading skeleton or the empty line.
            Item {
                objectName: "transcriptPlaceholder"
                visible: transcript.count === 0
                x: transcript.leftMargin
                y: transcript.topMargin
                width: transcript.width - 56
                readonly property string phase: root.detail ? root.detail.loadPhase : "idle"
                Column {
                    objectName: "loadingSkeleton"
                    visible: parent.phase !== "idle"
                    width: parent.width
                    topPadding: 8
                    spacing: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: parent.phase === "reconnecting"
                                     ? "Loading messages, WhatsApp may be reconnecting" : "Loading messages"
                    property bool pulse: false
                    SequentialAnimation on pulse {
                        running: !root.still && !Appearance.reduceMotion && transcript.count === 0 && root.detail && root.detail.loadPhase !== "idle"
                        loops: Animation.Infinite
                        PropertyAction { value: true }
                        PauseAnimation { duration: 900 }
                        PropertyAction { value: false }
                        PauseAnimation { duration: 900 }
                    }
                    Repeater {
                        model: [ { w: 180, out: false }, { w: 232, out: true }, { w: 148, out: false }, { w: 206, out: true } ]
                        Item {
                            required property var modelData
                            width: parent.width
                            height: 34
                            Rectangle {
                                x: modelData.out ? parent.width - width : 0
                                width: modelData.w
                                height: 34
                                radius: 12
                                color: root.palette.line
                                opacity: parent.parent.pulse ? 0.35 : 0.6
                                Behavior on opacity { NumberAnimation { duration: 900; easing.type: Easing.InOutQuad } }
                            }
                        }
                    }
                    Row {
                        objectName: "reconnectLine"
                        visible: parent.parent.phase === "reconnecting"
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 8
                        TranscriptSpinner { size: 14 }
                        Text {
                            text: "Loading… WhatsApp may be reconnecting"
                            textFormat: Text.PlainText
                            color: root.palette.ink3
                            font: DS.font.caption
                        }
                    }
                }
                Row {
                    objectName: "emptyTranscript"
                    visible: parent.phase === "idle"
                    topPadding: 8
                    spacing: 8
                    DSSymbol { symbol: "text.bubble"; color: root.palette.ink3; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "No readable messages in this thread."
                        textFormat: Text.PlainText
                        color: root.palette.ink3
                        font: DS.font.caption
                    }
                }
            }

            NumberAnimation {
                id: follow
                target: transcript
                property: "contentY"
                duration: 180
                easing.type: Easing.OutCubic
            }

            // Rows that come in above the first one while it is on screen push it down (the list
            // keeps its top in place); with the first row's top just above the viewport, the list
            // keeps the rows in sight where they are instead, and makes only the new rows that
            // come within its cache.
            function keepRowsInSightAbove() {
                forceLayout()
                if (count === 0 || indexAt(1, contentY + 1) > 0) return
                positionViewAtIndex(0, ListView.Beginning)
                contentY += 1
            }
            // Whether the anchor row was pushed below the viewport's top. Otherwise rows that came
            // in above have left it where it stood: bringing it to the top would jump over rows
            // not yet read and make every row in sight again.
            function anchorPushedDown(index) {
                return index > indexAt(1, contentY + 1)
            }

            // Runs one requested scroll: the row's bottom (or top, for an anchor) at the viewport's edge.
            // The list takes in changed rows at its next frame, which may come after this: it takes
            // them in first, so that the rows' indexes under the viewport are those of the model.
            function perform(kind, rowID, animated) {
                if (!root.detail) return
                forceLayout()
                var index = kind === "bottom" ? -1 : root.detail.rows.indexOf(rowID)
                if (kind !== "bottom" && index < 0) return
                if (kind === "anchor" && !anchorPushedDown(index)) return
                follow.stop()
                var from = contentY
                if (kind === "bottom") positionViewAtEnd()
                else positionViewAtIndex(index, kind === "anchor" ? ListView.Beginning : ListView.End)
                if (kind === "lastRow" && index === count - 1) positionViewAtEnd()
                if (!animated || kind === "anchor" || Appearance.reduceMotion) return
                var to = contentY
                contentY = from
                follow.from = from
                follow.to = to
                follow.start()
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.palette.line }

        ColumnLayout {
            id: composerColumn
            objectName: "inlineComposer"
            Layout.fillWidth: true
            Layout.leftMargin: 20; Layout.rightMargin: 20
            Layout.topMargin: 12; Layout.bottomMargin: 12
            spacing: 8
            // The editor's height, following its laid-out text between 20 and 96 points.
            property real inputHeight: 20

            Rectangle {
                objectName: "attachmentChip"
                visible: root.detail && root.detail.composeAttachment.length > 0
                Layout.maximumWidth: parent.width
                implicitWidth: attachmentRow.implicitWidth + 20
                implicitHeight: attachmentRow.implicitHeight + 12
                radius: height / 2
                color: root.palette.g130
                RowLayout {
                    id: attachmentRow
                    anchors { fill: parent; leftMargin: 10; rightMargin: 10; topMargin: 6; bottomMargin: 6 }
                    spacing: 6
                    DSSymbol { symbol: "paperclip"; size: 10; weight: Font.DemiBold; color: root.palette.ink3 }
                    Text {
                        objectName: "attachmentName"
                        Layout.fillWidth: true
                        text: root.detail ? root.detail.composeAttachment.split("/").pop() : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        color: root.palette.ink
                        font: DS.font.settingsCaption
                    }
                    AbstractButton {
                        objectName: "removeAttachment"
                        Accessible.name: "Remove attachment"
                        focusPolicy: Qt.NoFocus
                        implicitWidth: removeGlyph.width
                        implicitHeight: removeGlyph.height
                        contentItem: DSSymbol {
                            id: removeGlyph
                            symbol: "xmark.circle.fill"
                            size: 11
                            weight: Font.DemiBold
                            color: root.palette.ink3
                        }
                        onClicked: root.detail.composeAttachment = ""
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AbstractButton {
                    id: actionsButton
                    objectName: "composerActions"
                    Layout.preferredWidth: 30
                    Layout.preferredHeight: 30
                    Accessible.name: "More message actions"
                    hoverEnabled: true
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "More message actions"
                    background: Rectangle { radius: 15; color: root.palette.g160 }
                    contentItem: Item {
                        DSSymbol {
                            anchors.centerIn: parent
                            symbol: "plus"
                            size: 15
                            weight: Font.DemiBold
                            color: root.palette.ink2
                        }
                    }
                    onClicked: actions.popup(actionsButton, 0, -actions.implicitHeight - 4)
                    Menu {
                        id: actions
                        objectName: "composerActionsMenu"
                        MenuItem {
                            objectName: "attachAction"
                            text: "Attach Photo or File…"
                            icon.name: "paperclip"
                            onTriggered: filePicker.open()
                        }
                        MenuItem {
                            objectName: "stageDraftAction"
                            text: "Stage Draft"
                            icon.name: "pencil"
                            visible: root.detail && root.detail.allowsDrafting
                            height: visible ? implicitHeight : 0
                            onTriggered: root.detail.stageDraft()
                        }
                        MenuItem {
                            objectName: "scheduleAction"
                            text: "Schedule"
                            icon.name: "clock"
                            visible: root.detail && root.detail.allowsDrafting
                            height: visible ? implicitHeight : 0
                            onTriggered: root.detail.toggleScheduleControls()
                        }
                    }
                }
                Rectangle {
                    objectName: "composerField"
                    Layout.fillWidth: true
                    Layout.preferredHeight: composerColumn.inputHeight + 10
                    radius: 15
                    color: root.palette.g050
                    border.width: 1
                    border.color: root.palette.line2
                    clip: true
                    ScrollView {
                        id: composerScroll
                        anchors { fill: parent; leftMargin: 12; rightMargin: 12; topMargin: 5; bottomMargin: 5 }
                        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                        TextArea {
                            id: composer
                            objectName: "composer"
                            padding: 0
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            placeholderText: "Message"
                            placeholderTextColor: root.palette.ink3
                            background: null
                            font: DS.font.bubbleBody
                            color: root.palette.ink
                            text: root.detail ? root.detail.composeBody : ""
                            onTextChanged: if (root.detail && root.detail.composeBody !== text) root.detail.composeBody = text
                            // Measured after the current update, and only while the view is there.
                            onContentHeightChanged: Qt.callLater(composerColumn.measure)
                            onWidthChanged: Qt.callLater(composerColumn.measure)
                            Keys.onPressed: function(event) {
                                // Tab and Shift+Tab leave the editor for the next or previous
                                // control, as in every other field: a message has no use for
                                // a tab character.
                                if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                                    if (event.modifiers & Qt.ControlModifier) return
                                    event.accepted = true
                                    var backwards = event.key === Qt.Key_Backtab
                                                    || (event.modifiers & Qt.ShiftModifier)
                                    var next = composer.nextItemInFocusChain(!backwards)
                                    if (next && next !== composer)
                                        next.forceActiveFocus(backwards ? Qt.BacktabFocusReason : Qt.TabFocusReason)
                                    return
                                }
                                if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter) return
                                // Return during input-method composition belongs to the input method:
                                // it neither sends nor breaks the line.
                                if (composer.preeditText.length > 0) { event.accepted = true; return }
                                if (event.modifiers & Qt.ShiftModifier) return
                                event.accepted = true
                                root.detail.send()
                            }
                        }
                    }
                }
                AbstractButton {
                    id: sendButton
                    objectName: "sendButton"
                    readonly property bool ready: root.detail && !root.detail.isSending && !root.detail.bodyViewIsEmpty
                    Layout.preferredWidth: 30
                    Layout.preferredHeight: 30
                    enabled: ready
                    hoverEnabled: true
                    Accessible.name: "Send"
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Send"
                    background: Rectangle { radius: 15; color: sendButton.ready ? root.palette.accentTeal : root.palette.g160 }
                    contentItem: Item {
                        DSSymbol {
                            objectName: "sendGlyph"
                            anchors.centerIn: parent
                            symbol: root.detail && root.detail.isSending ? "circle.dotted" : "arrow.up"
                            size: 14
                            weight: Font.Bold
                            color: sendButton.ready ? "white" : root.palette.ink3
                        }
                    }
                    onClicked: root.detail.send()
                }
            }
            RowLayout {
                objectName: "scheduleRow"
                visible: root.detail && root.detail.showingScheduleControls
                spacing: 8
                Item { Layout.preferredWidth: 30; Layout.preferredHeight: 1 }
                DSDateTimeField {
                    objectName: "scheduleDateField"
                    Layout.maximumWidth: 280
                    title: "Send after"
                    selection: root.detail ? root.detail.scheduleDate : new Date()
                    onEdited: value => root.detail.scheduleDate = value
                }
                DSButton {
                    objectName: "scheduleButton"
                    text: "Schedule"
                    symbol: "clock"
                    variant: "secondary"
                    enabled: root.detail && !root.detail.bodyViewIsEmpty
                    onClicked: root.detail.scheduleTypedMessage()
                }
            }
            Text {
                objectName: "composeError"
                visible: text.length > 0
                text: root.detail ? root.detail.composeError : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                color: DS.red
                font: DS.font.settingsCaption
            }
            function measure() {
                if (!root.detail || composer.width <= 0)
                    return
                composerColumn.inputHeight = root.detail.measuredInputHeight(composerColumn.inputHeight, composer.contentHeight)
            }
        }
    }

    FileDialog {
        id: filePicker
        title: "Choose a photo or file to send"
        fileMode: FileDialog.OpenFile
        onAccepted: root.detail.attachPickedFile(selectedFile)
    }

    // The explanation, offered once, of why reactions to iMessages cannot be added here.
    Dialog {
        id: reactionExplanation
        objectName: "reactionExplanation"
        anchors.centerIn: parent
        width: 380
        modal: true
        title: "Native iMessage reactions are not available"
        standardButtons: Dialog.NoButton
        contentItem: ColumnLayout {
            spacing: 12
            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: "Zarvo can display Tapbacks, but Apple does not provide a safe public API for adding a reaction to a specific iMessage. We will not inject code into Messages.app or write to chat.db."
                color: root.palette.ink
                font: DS.font.settingsCaption
            }
            DSButton {
                objectName: "reactionExplanationDone"
                Layout.alignment: Qt.AlignRight
                text: "Got it"
                variant: "primary"
                onClicked: reactionExplanation.close()
            }
        }
    }

    Dialog {
        id: customReaction
        objectName: "customReactionAlert"
        anchors.centerIn: parent
        width: 320
        modal: true
        title: "Custom Emoji Reaction"
        closePolicy: Popup.CloseOnEscape
        onRejected: if (root.detail && root.detail.showingCustomReaction) root.detail.cancelCustomReaction()
        contentItem: ColumnLayout {
            spacing: 10
            Text {
                text: "Enter the emoji to use as the Tapback."
                textFormat: Text.PlainText
                color: root.palette.ink
                font: DS.font.settingsCaption
            }
            DSTextField {
                objectName: "customReactionField"
                Layout.fillWidth: true
                placeholderText: "Emoji"
                text: root.detail ? root.detail.customReactionText : ""
                onTextEdited: root.detail.customReactionText = text
                onAccepted: root.detail.confirmCustomReaction()
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                DSButton {
                    objectName: "customReactionCancel"
                    text: "Cancel"
                    variant: "secondary"
                    onClicked: root.detail.cancelCustomReaction()
                }
                DSButton {
                    objectName: "customReactionReact"
                    text: "React"
                    variant: "primary"
                    onClicked: root.detail.confirmCustomReaction()
                }
            }
        }
    }

    // Files and images dragged onto the conversation: only such drags are taken and lit up.
    DropArea {
        id: drop
        objectName: "dropArea"
        anchors.fill: parent
        function urlTexts(urls) {
            var texts = []
            for (var i = 0; urls && i < urls.length; ++i) texts.push(urls[i].toString())
            return texts
        }
        onEntered: function(event) {
            event.accepted = root.detail !== null
                             && root.detail.acceptsDrop(urlTexts(event.urls), event.formats)
        }
        onDropped: function(event) {
            if (!root.detail) return
            var urls = urlTexts(event.urls)
            if (!root.detail.acceptsDrop(urls, event.formats)) return
            var type = root.detail.dropImageType(event.formats)
            root.detail.dropItems(urls, type.length > 0 ? event.getDataAsArrayBuffer(type) : new ArrayBuffer(0))
            event.accept(Qt.CopyAction)
        }
    }
    Item {
        objectName: "dropOverlay"
        visible: drop.containsDrag
        anchors.fill: parent
        anchors.margins: 12
        Accessible.ignored: true
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Qt.alpha(root.palette.accentTeal, Appearance.dark ? 0.18 : 0.12)
        }
        // The dashed outline, drawn inside the edge: dashes of 6 points, gaps of 4.
        Shape {
            id: dashedOutline
            anchors.fill: parent
            readonly property real inset: 0.75
            readonly property real r: 12 - inset
            readonly property real far: width - inset
            readonly property real low: height - inset
            ShapePath {
                strokeColor: root.palette.accentTeal
                strokeWidth: 1.5
                strokeStyle: ShapePath.DashLine
                dashPattern: [6 / 1.5, 4 / 1.5]
                fillColor: "transparent"
                startX: dashedOutline.inset + dashedOutline.r; startY: dashedOutline.inset
                PathLine { x: dashedOutline.far - dashedOutline.r; y: dashedOutline.inset }
                PathArc { x: dashedOutline.far; y: dashedOutline.inset + dashedOutline.r; radiusX: dashedOutline.r; radiusY: dashedOutline.r }
                PathLine { x: dashedOutline.far; y: dashedOutline.low - dashedOutline.r }
                PathArc { x: dashedOutline.far - dashedOutline.r; y: dashedOutline.low; radiusX: dashedOutline.r; radiusY: dashedOutline.r }
                PathLine { x: dashedOutline.inset + dashedOutline.r; y: dashedOutline.low }
                PathArc { x: dashedOutline.inset; y: dashedOutline.low - dashedOutline.r; radiusX: dashedOutline.r; radiusY: dashedOutline.r }
                PathLine { x: dashedOutline.inset; y: dashedOutline.inset + dashedOutline.r }
                PathArc { x: dashedOutline.inset + dashedOutline.r; y: dashedOutline.inset; radiusX: dashedOutline.r; radiusY: dashedOutline.r }
            }
        }
        Rectangle {
            objectName: "dropCard"
            anchors.centerIn: parent
            width: card.implicitWidth + 40
            height: card.implicitHeight + 32
            radius: 12
            color: root.palette.g050
            border.width: 1
            border.color: root.palette.line2
            Column {
                id: card
                anchors.centerIn: parent
                spacing: 4
                DSSymbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: "paperclip"
                    size: 18
                    weight: Font.DemiBold
                    color: root.palette.accentTeal
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Drop to attach"
                    textFormat: Text.PlainText
                    color: root.palette.ink
                    font: DS.font.sectionTitle
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "First file becomes the attachment"
                    textFormat: Text.PlainText
                    color: root.palette.ink3
                    font: DS.font.caption
                }
            }
        }
    }

    Connections {
        target: root.detail
        function onReactionUnavailableExplained() { reactionExplanation.open() }
        function onOlderRowsArriving() { transcript.keepRowsInSightAbove() }
        function onCustomReactionChanged() {
            if (root.detail.showingCustomReaction) customReaction.open()
            else customReaction.close()
        }
        function onScrollRequested(kind, rowID, animated) {
            // Never while the list is being updated: on the next turn, and for the bottom once more
            // on the turn after, when late rows have been laid out.
            transcript.pendingScrolls += kind === "bottom" ? 2 : 1
            Qt.callLater(function() {
                transcript.perform(kind, rowID, animated)
                transcript.pendingScrolls -= 1
                if (kind === "bottom") Qt.callLater(function() {
                    transcript.perform(kind, rowID, animated)
                    transcript.pendingScrolls -= 1
                })
            })
        }
    }
    Timer {
        id: appearTimer
        // The scroll view appears once the window has laid it out.
        running: root.detail !== null && !root.still
        interval: 0
        onTriggered: root.detail.scrollViewAppeared()
    }
}
