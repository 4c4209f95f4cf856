import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Review

// The review bubble of one staged draft. Its state lives in the host's model for `draftId`;
// this file only draws it and forwards input.
Item {
    id: root
    property string draftId
    property QtObject host
    property real bubbleMaxWidth: 390
    // A model given directly (the gallery's stand-ins); else the host's model of `draftId`.
    property QtObject model: null
    // Shows the Edit and Delete chips without a pointer over the row (the gallery).
    property bool forceChips: false
    signal sent()

    readonly property QtObject m: model ? model : host && draftId.length > 0 ? host.modelFor(draftId) : null
    readonly property var pal: Appearance.palette
    property real fill: m ? m.displayedProgress() : 0

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Connections {
        target: root.m
        function onSent() { root.sent() }
    }
    Component.onCompleted: if (m) m.loadEditor()

    // The fill follows the clock at most 30 times a second while a hold runs. Under reduce motion
    // it does not animate: it stays empty until the hold is complete.
    function shownProgress() {
        if (!root.m)
            return 0
        const p = root.m.displayedProgress()
        return Appearance.reduceMotion ? (p >= 1 ? 1 : 0) : p
    }
    FrameAnimation {
        running: root.m !== null && root.m.holding
        property real last: 0
        onTriggered: {
            if (elapsedTime - last < 1 / 30 && root.fill > 0) return
            last = elapsedTime
            root.fill = root.shownProgress()
        }
        onRunningChanged: {
            last = 0
            root.fill = root.shownProgress()
        }
    }

    function tint(name) {
        return name === "green" ? pal.green : name === "red" ? pal.red : pal.accentTeal
    }

    ColumnLayout {
        id: column
        anchors.right: parent.right
        width: parent.width
        spacing: 7
        visible: root.m !== null && !root.m.discardPending

        Row {
            objectName: "remoteNote"
            Layout.alignment: Qt.AlignRight
            visible: root.m !== null && root.m.remoteNote.length > 0
            spacing: 4
            DSSymbol { symbol: "network"; size: 11; color: root.pal.ink2; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: root.m ? root.m.remoteNote : ""
                textFormat: Text.PlainText
                color: root.pal.ink2
                font: DS.font.caption
            }
        }
        InducedDraftBadge {
            objectName: "inducedBadge"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            visible: root.m !== null && root.m.induced
        }
        // The reply callout: an accent bar in the platform's colour beside who is quoted and
        // what they said.
        Rectangle {
            objectName: "replyCallout"
            Layout.alignment: Qt.AlignRight
            Layout.maximumWidth: 420
            Layout.preferredWidth: Math.min(420, calloutRow.implicitWidth + 16)
            implicitHeight: calloutRow.implicitHeight + 8
            visible: root.m !== null && root.m.replyAuthorLine.length > 0
            radius: 6
            color: root.pal.g130
            border.width: 1
            border.color: root.pal.line
            Accessible.role: Accessible.StaticText
            Accessible.name: root.m ? root.m.replyAuthorLine + ": " + root.m.replyBody : ""
            RowLayout {
                id: calloutRow
                anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 8; rightMargin: 8; topMargin: 4 }
                spacing: 6
                Rectangle {
                    Layout.fillHeight: true
                    implicitWidth: 3
                    radius: 1.5
                    readonly property color platformColor: root.m && root.m.whatsApp ? Qt.rgba(37 / 255, 211 / 255, 102 / 255, 1) : DS.blue
                    color: Qt.rgba(platformColor.r, platformColor.g, platformColor.b, 0.6)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    RowLayout {
                        spacing: 4
                        DSSymbol { symbol: "arrowshape.turn.up.left.fill"; size: 9; color: root.pal.ink3 }
                        Text {
                            text: root.m ? root.m.replyAuthorLine : ""
                            textFormat: Text.PlainText
                            font.family: DS.font.caption.family
                            font.pointSize: DS.font.caption.pointSize
                            font.weight: Font.Medium
                            color: root.pal.ink3
                            Accessible.ignored: true
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: root.m ? root.m.replyBody : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font: DS.font.caption
                        color: root.pal.ink3
                        Accessible.ignored: true
                    }
                }
            }
        }
        // The attachment previews: a caption, then one entry per attachment in sending order.
        ColumnLayout {
            objectName: "attachmentPreviews"
            Layout.alignment: Qt.AlignRight
            Layout.maximumWidth: 420
            spacing: 6
            visible: root.m !== null && root.m.attachmentCaption.length > 0
            Accessible.role: Accessible.Grouping
            Accessible.name: root.m ? root.m.attachmentGroupLabel : ""
            Text {
                Layout.alignment: Qt.AlignRight
                text: root.m ? root.m.attachmentCaption : ""
                textFormat: Text.PlainText
                color: root.pal.ink3
                font: DS.font.monoMicro
            }
            Repeater {
                model: root.m ? root.m.attachmentRefs : []
                // A plain design-system button around the attachment's own view, which takes no
                // clicks itself.
                delegate: DSButton {
                    objectName: "attachmentEntry"
                    required property int index
                    required property var modelData
                    Layout.alignment: Qt.AlignRight
                    Layout.maximumWidth: 420
                    variant: "ghost"
                    text: root.m ? root.m.attachmentLabels[index] || "" : ""
                    Accessible.name: text
                    contentItem: AttachmentBubbleView {
                        enabled: false
                        Accessible.ignored: true
                        attachment: modelData
                        fromMe: true
                    }
                    onClicked: root.m.openAttachment(index)
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 6
            // The active bubble: the holdable bubble or, while editing, the editor; the Edit and
            // Delete chips ride beside its leading edge.
            Item {
                id: activeBubble
                objectName: "activeBubble"
                implicitWidth: root.m && root.m.editing ? editor.implicitWidth : holdable.implicitWidth
                implicitHeight: root.m && root.m.editing ? editor.implicitHeight : holdable.implicitHeight

                // The holdable bubble: a pale outgoing bubble that a hold fills from the leading edge.
                Item {
                    id: holdable
                    objectName: "holdableBubble"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.m !== null && !root.m.editing
                    readonly property bool wa: root.m !== null && root.m.whatsApp
                    readonly property color stroke: wa ? root.pal.green : root.pal.blueEdge
                    implicitWidth: root.m && root.m.constrainWidth ? root.bubbleMaxWidth
                                                                    : Math.min(label.implicitWidth + 30, root.bubbleMaxWidth)
                    implicitHeight: label.implicitHeight + 16
                    opacity: root.m && (root.m.sending || root.m.queued || root.m.deliveryBlocked) ? 0.82 : 1

                    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

                    DSBubbleShape {
                        id: baseShape
                        objectName: "bubbleBase"
                        anchors.fill: parent
                        tail: "outgoing"
                        radius: 18
                        // WhatsApp's fill is one colour: a gradient from it to itself.
                        gradientTop: holdable.faded(holdable.wa ? root.pal.waOutBg : DS.imsgBlueTop, 0.62)
                        gradientBottom: holdable.faded(holdable.wa ? root.pal.waOutBg : DS.imsgBlueBottom, 0.62)
                    }
                    // The fill: the full bubble, shown as far as the hold has come.
                    Item {
                        objectName: "holdFill"
                        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                        width: parent.width * Math.max(0, Math.min(1, root.fill))
                        clip: true
                        DSBubbleShape {
                            width: holdable.width
                            height: holdable.height
                            tail: "outgoing"
                            radius: 18
                            gradientTop: holdable.wa ? root.pal.waOutBg : DS.imsgBlueTop
                            gradientBottom: holdable.wa ? root.pal.waOutBg : DS.imsgBlueBottom
                        }
                    }
                    DSBubbleShape {
                        objectName: "holdEdge"
                        anchors.fill: parent
                        tail: "outgoing"
                        radius: 18
                        strokeColor: holdable.stroke
                        strokeWidth: 1
                        opacity: root.m && root.m.holding ? 0.45 : 0
                    }
                    Text {
                        id: label
                        x: 13
                        y: 8
                        width: root.m && root.m.constrainWidth ? root.bubbleMaxWidth - 30 : implicitWidth
                        text: root.m ? root.m.bubbleText : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: holdable.wa ? root.pal.waOutText : DS.imsgOutText
                        font: DS.font.bubbleBody
                    }
                    DSBubbleShape {
                        objectName: "armedOutline"
                        anchors.fill: parent
                        tail: "outgoing"
                        radius: 18
                        strokeColor: holdable.stroke
                        strokeWidth: 2
                        opacity: root.m && root.m.armed ? 0.9 : 0
                    }
                    DSFocusRing {
                        objectName: "reviewFocusRing"
                        shown: sendControl.activeFocus
                        cornerRadius: 18
                    }

                    // The hold target, with keys, focus and the accessible action.
                    ReviewSendControl {
                        id: sendControl
                        objectName: "reviewSendControl"
                        anchors.fill: parent
                        model: root.m
                        announcer: status
                        // Reached by Tab or a press; it never takes the keyboard on its own.
                        activeFocusOnTab: root.m !== null && root.m.focusable
                        Accessible.role: Accessible.Button
                        Accessible.name: root.m ? root.m.accessibleName : ""

                        MouseArea {
                            anchors.fill: parent
                            containmentMask: baseShape
                            // A press takes the keyboard too, as a button's does, so Return
                            // confirms the bubble the user just pointed at.
                            onPressed: {
                                if (sendControl.activeFocusOnTab)
                                    sendControl.forceActiveFocus(Qt.MouseFocusReason)
                                // A draft whose attachment cannot be approved takes no hold: its
                                // issue line already says why.
                                if (root.m.reviewIssue.length === 0)
                                    root.m.beginHold()
                            }
                            onReleased: root.m.cancelHold()
                            onCanceled: root.m.cancelHold()
                        }
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)
                                event.accepted = root.m.handleConfirmKey()
                            else if (event.key === Qt.Key_Escape)
                                event.accepted = root.m.handleEscape()
                        }
                    }
                }

                // The inline editor, made only while it is open: a bubble at rest carries none of
                // its fields, so a page of bubbles paints without them.
                Loader {
                    id: editor
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    active: root.m !== null && root.m.editing
                    visible: active
                    width: Math.min(implicitWidth, root.bubbleMaxWidth)
                    sourceComponent: ColumnLayout {
                        objectName: "bubbleEditor"
                        spacing: 8
                        DSTextArea {
                            objectName: "editorText"
                            Layout.preferredWidth: root.bubbleMaxWidth
                            Layout.preferredHeight: 124
                            Layout.minimumHeight: 96
                            Layout.maximumHeight: 180
                            font: DS.font.bubbleBody
                            cornerRadius: 12
                            leftPadding: 6; rightPadding: 6; topPadding: 6; bottomPadding: 6
                            text: root.m ? root.m.editedBody : ""
                            onTextChanged: if (root.m && root.m.editedBody !== text) root.m.editedBody = text
                        }
                        RowLayout {
                            spacing: 8
                            DSCheckbox {
                                objectName: "sendLaterCheckbox"
                                Layout.preferredWidth: 140
                                title: "Send later"
                                isOn: root.m ? root.m.editedHasSchedule : false
                                onEdited: value => root.m.editedHasSchedule = value
                            }
                            DSDateTimeField {
                                objectName: "sendAfterField"
                                Layout.preferredWidth: 230
                                visible: root.m !== null && root.m.editedHasSchedule
                                title: "Send after"
                                selection: root.m ? root.m.scheduleDate : new Date()
                                showsDate: true
                                showsTime: true
                                onEdited: value => root.m.scheduleDate = value
                            }
                            Item { Layout.fillWidth: true }
                        }
                        RowLayout {
                            spacing: 8
                            DSButton { text: "Cancel"; variant: "secondary"; size: "small"; onClicked: root.m.cancelEdit() }
                            DSButton {
                                objectName: "editorSave"
                                text: "Save"
                                variant: "primary"
                                size: "small"
                                enabled: root.m !== null && root.m.canSave
                                onClicked: root.m.saveEdit()
                            }
                        }
                    }
                }

                // The Edit and Delete chips on a capsule beside the bubble's leading edge. They come
                // in from under the bubble and fade in, and leave the same way, on a curve that
                // follows the bubble row's spring (response 0.24 s, damping 0.86: four fifths of the
                // way at 0.1 s, settled by 0.2 s).
                Rectangle {
                    id: chipCluster
                    objectName: "reviewChips"
                    readonly property bool shown: root.m !== null
                        && (chipHover.hovered || root.forceChips || root.m.editing || root.m.reviewIssue.length > 0
                            || sendControl.activeFocus || editChip.activeFocus || deleteChip.activeFocus)
                    readonly property real settledX: -76
                    x: settledX + (shown ? 0 : 12)
                    anchors.verticalCenter: parent.verticalCenter
                    opacity: shown ? 1 : 0
                    visible: opacity > 0
                    implicitWidth: chipRow.implicitWidth + 8
                    implicitHeight: chipRow.implicitHeight + 8
                    width: implicitWidth
                    height: implicitHeight
                    radius: height / 2
                    color: Qt.rgba(root.pal.g080.r, root.pal.g080.g, root.pal.g080.b, 0.96 * root.pal.g080.a)
                    border.width: 1
                    border.color: root.pal.line
                    Behavior on x { NumberAnimation { duration: Appearance.reduceMotion ? 0 : 250; easing.type: Easing.OutCubic } }
                    Behavior on opacity { NumberAnimation { duration: Appearance.reduceMotion ? 0 : 250; easing.type: Easing.OutCubic } }

                    // The capsule's shadow: black, 8 pt soft, 3 pt down.
                    Rectangle {
                        z: -1
                        anchors.fill: parent
                        anchors.topMargin: 3
                        anchors.bottomMargin: -3
                        radius: parent.radius
                        color: "transparent"
                        border.width: 4
                        border.color: Qt.rgba(0, 0, 0, Appearance.dark ? 0.2 : 0.08)
                        opacity: 0.6
                    }
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        HoverActionButton {
                            id: editChip
                            objectName: "editChip"
                            title: "Edit"
                            systemImage: "pencil"
                            tint: root.pal.accentTeal
                            helpText: "Edit"
                            enabled: root.m !== null && !root.m.sending
                            onClicked: root.m.toggleEditing()
                        }
                        HoverActionButton {
                            id: deleteChip
                            objectName: "deleteChip"
                            title: "Delete"
                            systemImage: "trash"
                            tint: root.pal.red
                            helpText: "Discard this staged draft"
                            enabled: root.m !== null && !root.m.sending
                            onClicked: root.m.deleteDraft()
                        }
                    }
                }
            }
        }
        HoverHandler { id: chipHover }

        Rectangle {
            Layout.alignment: Qt.AlignRight
            visible: root.m !== null && root.m.toastText.length > 0
            implicitWidth: toastLabel.implicitWidth + 18
            implicitHeight: toastLabel.implicitHeight + 10
            radius: height / 2
            color: root.pal.g130
            border.color: root.m ? root.tint(root.m.toastTint) : "transparent"
            Text {
                id: toastLabel
                anchors.centerIn: parent
                text: root.m ? root.m.toastText : ""
                textFormat: Text.PlainText
                color: root.m ? root.tint(root.m.toastTint) : root.pal.ink
                font: DS.font.pill
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 6
            // The whole metadata line shows when the draft was staged.
            HoverHandler { id: metadataHover }
            BusyIndicator { visible: root.m !== null && root.m.sending; running: visible; implicitWidth: 14; implicitHeight: 14 }
            Text {
                objectName: "bubbleStatusText"
                text: root.m ? root.m.statusText : ""
                textFormat: Text.PlainText
                color: root.pal.ink3
                font: DS.font.monoMicro
                ToolTip.text: root.m ? root.m.stagedAtTooltip : ""
                ToolTip.visible: metadataHover.hovered && ToolTip.text.length > 0
                ToolTip.delay: 500
                readonly property bool tooltipShown: ToolTip.visible
            }
            // Why a schedule waits, on an amber chip.
            Rectangle {
                objectName: "holdReasonChip"
                visible: root.m !== null && root.m.holdReasonLabel.length > 0
                implicitWidth: holdReasonText.implicitWidth + 10
                implicitHeight: holdReasonText.implicitHeight + 2
                radius: 2
                color: Appearance.dark ? Qt.rgba(224 / 255, 162 / 255, 58 / 255, 0.16)
                                       : Qt.rgba(185 / 255, 121 / 255, 27 / 255, 0.22)
                Text {
                    id: holdReasonText
                    objectName: "holdReasonLabel"
                    anchors.centerIn: parent
                    text: root.m ? root.m.holdReasonLabel : ""
                    textFormat: Text.PlainText
                    color: root.pal.amber
                    font: DS.font.monoMicro
                }
            }
            PlatformBadge {
                visible: root.m !== null && root.m.whatsApp
                platform: "whatsapp"
            }
        }
        Text {
            Layout.alignment: Qt.AlignRight
            Layout.maximumWidth: 420
            visible: root.m !== null && root.m.lastError.length > 0
            text: root.m ? root.m.lastError : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: root.pal.red
            font: DS.font.caption
        }
        // What the draft's delivery record says (parts sent before, a part whose delivery is
        // unclear, a record Zarvo did not write), shown from the moment the draft is.
        RowLayout {
            objectName: "deliveryNoticeLine"
            Layout.alignment: Qt.AlignRight
            Layout.maximumWidth: 420
            visible: root.m !== null && root.m.deliveryNotice.length > 0
            spacing: 5
            DSSymbol {
                Layout.alignment: Qt.AlignTop
                symbol: root.m && root.m.deliveryBlocked ? "exclamationmark.triangle.fill" : "info.circle.fill"
                size: 11
                color: root.m && root.m.deliveryBlocked ? root.pal.amber : root.pal.ink2
            }
            Text {
                objectName: "deliveryNoticeText"
                Layout.fillWidth: true
                text: root.m ? root.m.deliveryNotice : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: root.m && root.m.deliveryBlocked ? root.pal.amber : root.pal.ink2
                font: DS.font.caption
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        RowLayout {
            objectName: "reviewIssueLine"
            Layout.alignment: Qt.AlignRight
            Layout.maximumWidth: 420
            visible: root.m !== null && root.m.reviewIssue.length > 0
            spacing: 5
            onVisibleChanged: if (visible && root.m) root.m.announceReviewIssue()
            Component.onCompleted: if (visible && root.m) root.m.announceReviewIssue()
            DSSymbol {
                Layout.alignment: Qt.AlignTop
                symbol: "exclamationmark.triangle.fill"
                size: 11
                color: root.pal.red
            }
            Text {
                Layout.fillWidth: true
                text: root.m ? root.m.reviewIssue : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: root.pal.red
                font: DS.font.caption
                Accessible.name: "Attachment cannot be approved: " + text
            }
        }
    }

    // The discard undo strip.
    RowLayout {
        anchors.right: parent.right
        visible: root.m !== null && root.m.discardPending
        spacing: 8
        DSSymbol { symbol: "trash"; size: 11; color: root.pal.ink2 }
        Text {
            text: root.m ? root.m.discardStripText : ""
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: root.pal.ink2
            font: DS.font.caption
        }
        DSButton {
            objectName: "undoDiscard"
            text: "Undo"
            variant: "ghost"
            size: "small"
            Accessible.name: root.m ? root.m.undoAccessibleName : ""
            onClicked: root.m.undoDiscard()
        }
    }

    // Announcements land on this status element, kept out of sight but in the accessible tree
    // (drawn in no colour rather than at no opacity, which would read as not shown).
    Text {
        id: status
        objectName: "announcer"
        width: 1
        height: 1
        clip: true
        color: "transparent"
        textFormat: Text.PlainText
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
