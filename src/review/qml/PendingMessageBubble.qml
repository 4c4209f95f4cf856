import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarvo.Design

// The review bubble of one staged draft. Its state lives in the host's model for `draftId`;
// this file only draws it and forwards input.
Item {
    id: root
    property string draftId
    property QtObject host
    property real bubbleMaxWidth: 390
    signal sent()

    readonly property QtObject m: host && draftId.length > 0 ? host.modelFor(draftId) : null
    readonly property var pal: Appearance.palette
    property real fill: m ? m.displayedProgress() : 0

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Connections {
        target: root.m
        function onSent() { root.sent() }
        function onAnnounced() { status.text = root.m.announcement }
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
        onRunningChanged: root.fill = root.m ? root.m.displayedProgress() : 0
    }

    function tint(name) {
        return name === "green" ? pal.green : name === "red" ? pal.red : pal.accentTeal
    }

    ColumnLayout {
        id: column
        anchors.right: parent.right
        width: Math.min(parent.width, 420)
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
        Text {
            Layout.alignment: Qt.AlignRight
            visible: root.m !== null && root.m.attachmentCaption.length > 0
            text: root.m ? root.m.attachmentCaption : ""
            textFormat: Text.PlainText
            color: root.pal.ink3
            font: DS.font.monoMicro
        }
        Repeater {
            model: root.m ? root.m.attachmentLabels : []
            delegate: Button {
                required property int index
                required property string modelData
                Layout.alignment: Qt.AlignRight
                text: modelData
                Accessible.name: modelData
                flat: true
                onClicked: root.m.openAttachment(index)
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 6
            Row {
                spacing: 6
                visible: root.m !== null && (chipHover.hovered || root.m.editing || root.m.reviewIssue.length > 0)
                Button {
                    text: "Edit"
                    enabled: root.m !== null && !root.m.sending
                    ToolTip.visible: hovered
                    ToolTip.delay: 1000
                    ToolTip.text: "Edit"
                    onClicked: root.m.toggleEditing()
                }
                Button {
                    text: "Delete"
                    enabled: root.m !== null && !root.m.sending
                    ToolTip.visible: hovered
                    ToolTip.delay: 1000
                    ToolTip.text: "Discard this staged draft"
                    onClicked: root.m.deleteDraft()
                }
            }

            // The holdable bubble.
            Rectangle {
                id: bubble
                objectName: "holdableBubble"
                visible: root.m !== null && !root.m.editing
                readonly property color full: root.m && root.m.whatsApp ? root.pal.waOutBg : root.pal.imsgBlueBottom
                radius: 18
                implicitWidth: Math.min(label.implicitWidth + 30, root.bubbleMaxWidth)
                implicitHeight: label.implicitHeight + 16
                color: Qt.rgba(full.r, full.g, full.b, 0.62)
                opacity: root.m && (root.m.sending || root.m.queued) ? 0.82 : 1
                border.width: root.m && root.m.armed ? 2 : 0
                border.color: root.m && root.m.whatsApp ? root.pal.green : root.pal.blueEdge
                activeFocusOnTab: root.m !== null && root.m.focusable
                focus: activeFocusOnTab

                Rectangle {
                    objectName: "holdFill"
                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                    width: parent.width * Math.max(0, root.fill)
                    radius: 18
                    color: bubble.full
                }
                Text {
                    id: label
                    x: 13
                    y: 8
                    width: root.m && root.m.constrainWidth ? root.bubbleMaxWidth - 30 : implicitWidth
                    text: root.m ? root.m.bubbleText : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: root.m && root.m.whatsApp ? root.pal.waOutText : root.pal.imsgOutText
                    font: DS.font.bubbleBody
                }
                MouseArea {
                    anchors.fill: parent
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
                Accessible.role: Accessible.Button
                Accessible.name: root.m ? root.m.accessibleName : ""
                Accessible.description: root.m ? root.m.accessibleDescription : ""
                Accessible.onPressAction: if (root.m && root.m.accessibleActionName.length > 0) root.m.activate()
            }

            // The inline editor.
            ColumnLayout {
                visible: root.m !== null && root.m.editing
                spacing: 8
                Layout.maximumWidth: root.bubbleMaxWidth
                TextArea {
                    Layout.preferredWidth: root.bubbleMaxWidth
                    Layout.preferredHeight: 124
                    text: root.m ? root.m.editedBody : ""
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: DS.font.bubbleBody
                    onTextChanged: if (root.m) root.m.editedBody = text
                }
                RowLayout {
                    CheckBox {
                        text: "Send later"
                        checked: root.m ? root.m.editedHasSchedule : false
                        onToggled: root.m.editedHasSchedule = checked
                    }
                    Text {
                        visible: root.m !== null && root.m.editedHasSchedule
                        text: root.m ? "Send after " + Qt.formatDateTime(root.m.scheduleDate, "MMM d, h:mm AP") : ""
                        textFormat: Text.PlainText
                        color: root.pal.ink2
                        font: DS.font.caption
                    }
                }
                RowLayout {
                    Button { text: "Cancel"; onClicked: root.m.cancelEdit() }
                    Button { text: "Save"; enabled: root.m !== null && root.m.canSave; onClicked: root.m.saveEdit() }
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
            Text {
                visible: root.m !== null && root.m.whatsApp
                text: "WhatsApp"
                color: root.pal.green
                font: DS.font.monoMicro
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
        Text {
            text: root.m ? root.m.discardStripText : ""
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: root.pal.ink2
            font: DS.font.caption
        }
        Button {
            objectName: "undoDiscard"
            text: "Undo"
            flat: true
            Accessible.name: root.m ? root.m.undoAccessibleName : ""
            onClicked: root.m.undoDiscard()
        }
    }

    // Announcements land on this hidden status element.
    Text {
        id: status
        visible: false
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
