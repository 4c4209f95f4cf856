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

    // The fill follows the clock at most 30 times a second while a hold runs.
    FrameAnimation {
        running: root.m !== null && root.m.holding
        property real last: 0
        onTriggered: {
            if (elapsedTime - last < 1 / 30 && root.fill > 0) return
            last = elapsedTime
            root.fill = root.m.displayedProgress()
        }
        onRunningChanged: {
            last = 0
            root.fill = root.m ? root.m.displayedProgress() : 0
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

        Text {
            Layout.alignment: Qt.AlignRight
            visible: root.m !== null && root.m.remoteNote.length > 0
            text: root.m ? root.m.remoteNote : ""
            textFormat: Text.PlainText
            color: root.pal.ink2
            font: DS.font.caption
        }
        InducedDraftBadge {
            objectName: "inducedBadge"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            visible: root.m !== null && root.m.induced
        }
        Text {
            Layout.alignment: Qt.AlignRight
            visible: root.m !== null && root.m.replyAuthorLine.length > 0
            text: root.m ? root.m.replyAuthorLine + (root.m.replyBody.length > 0 ? "\n" + root.m.replyBody : "") : ""
            textFormat: Text.PlainText
            color: root.pal.ink3
            font: DS.font.caption
            maximumLineCount: 3
            elide: Text.ElideRight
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
            Row {
                objectName: "reviewChips"
                spacing: 6
                visible: root.m !== null && (chipHover.hovered || root.forceChips || root.m.editing || root.m.reviewIssue.length > 0)
                HoverActionButton {
                    objectName: "editChip"
                    title: "Edit"
                    systemImage: "pencil"
                    tint: root.pal.accentTeal
                    helpText: "Edit"
                    enabled: root.m !== null && !root.m.sending
                    onClicked: root.m.toggleEditing()
                }
                HoverActionButton {
                    objectName: "deleteChip"
                    title: "Delete"
                    systemImage: "trash"
                    tint: root.pal.red
                    helpText: "Discard this staged draft"
                    enabled: root.m !== null && !root.m.sending
                    onClicked: root.m.deleteDraft()
                }
            }

            // The holdable bubble: a pale outgoing bubble that a hold fills from the leading edge.
            Item {
                id: holdable
                objectName: "holdableBubble"
                visible: root.m !== null && !root.m.editing
                readonly property bool wa: root.m !== null && root.m.whatsApp
                readonly property color stroke: wa ? root.pal.green : root.pal.blueEdge
                implicitWidth: root.m && root.m.constrainWidth ? root.bubbleMaxWidth
                                                                : Math.min(label.implicitWidth + 30, root.bubbleMaxWidth)
                implicitHeight: label.implicitHeight + 16
                opacity: root.m && (root.m.sending || root.m.queued) ? 0.82 : 1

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

                // The hold target, with keys, focus and the accessible action.
                ReviewSendControl {
                    id: sendControl
                    objectName: "reviewSendControl"
                    anchors.fill: parent
                    model: root.m
                    announcer: status
                    activeFocusOnTab: root.m !== null && root.m.focusable
                    focus: activeFocusOnTab
                    Accessible.role: Accessible.Button
                    Accessible.name: root.m ? root.m.accessibleName : ""

                    MouseArea {
                        anchors.fill: parent
                        containmentMask: baseShape
                        onPressed: root.m.beginHold()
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

            // The inline editor.
            ColumnLayout {
                objectName: "bubbleEditor"
                visible: root.m !== null && root.m.editing
                spacing: 8
                Layout.maximumWidth: root.bubbleMaxWidth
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
            BusyIndicator { visible: root.m !== null && root.m.sending; running: visible; implicitWidth: 14; implicitHeight: 14 }
            Text {
                text: root.m ? root.m.statusText : ""
                textFormat: Text.PlainText
                color: root.pal.ink3
                font: DS.font.monoMicro
                ToolTip.text: root.m ? root.m.stagedAtTooltip : ""
            }
            Text {
                visible: root.m !== null && root.m.holdReasonLabel.length > 0
                text: root.m ? root.m.holdReasonLabel : ""
                textFormat: Text.PlainText
                color: root.pal.amber
                font: DS.font.monoMicro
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
        Text {
            Layout.alignment: Qt.AlignRight
            Layout.maximumWidth: 420
            visible: root.m !== null && root.m.reviewIssue.length > 0
            text: root.m ? root.m.reviewIssue : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: root.pal.red
            font: DS.font.caption
            Accessible.name: "Attachment cannot be approved: " + text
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

    // Announcements land on this status element, kept out of sight but in the accessible tree.
    Text {
        id: status
        objectName: "announcer"
        width: 1
        height: 1
        opacity: 0
        textFormat: Text.PlainText
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
