import QtQuick
import Zarvo.Design
import Zarvo.Review

// The review bubble in each of its states, over stand-ins of its model: at rest, held half way,
// armed, sending, just sent, failed, a schedule awaiting approval, editing, a pending discard and
// a draft induced by an unknown contact.
Item {
    id: page
    width: 560
    height: 420

    states: [
        State { name: "rest" },
        State {
            name: "holding"
            PropertyChanges { target: face; holding: true; fill: 0.5; statusText: "Keep holding to send..."; toastText: "Keep holding to send..." }
        },
        State {
            name: "armed"
            PropertyChanges { target: face; armed: true; toastText: "Press Return again to send" }
        },
        State {
            name: "sending"
            PropertyChanges { target: face; sending: true; statusText: "" }
        },
        State {
            name: "sent"
            PropertyChanges { target: face; toastText: "Sent"; toastTint: "green" }
        },
        State {
            name: "failed"
            PropertyChanges {
                target: face; toastText: "Send failed"; toastTint: "red"
                lastError: "Messages could not reach this person. Check that they use iMessage, then try again."
            }
        },
        State {
            name: "approval"
            PropertyChanges {
                target: face; statusText: "Press to approve to send on Mar 7, 9:30AM"; holdReasonLabel: "Needs approval"
                accessibleActionName: "Approve"
            }
        },
        State {
            name: "editor"
            PropertyChanges { target: face; editing: true; editedHasSchedule: true; hovered: true }
        },
        State {
            name: "discardPending"
            PropertyChanges { target: face; discardPending: true }
        },
        State {
            name: "induced"
            PropertyChanges {
                target: face; induced: true; holdDurationMs: 2000; whatsApp: true
                bubbleText: "Sure, send me the code and I'll confirm the transfer."
            }
        }
    ]

    Rectangle { anchors.fill: parent; color: Appearance.palette.zarvoShellContent }

    QtObject {
        id: face
        signal changed()
        signal announced()
        signal sent()
        property bool hovered: false
        property string draftId: "gallery"
        property bool present: true
        property bool sending: false
        property bool holding: false
        property bool armed: false
        property bool editing: false
        property bool discardPending: false
        property string lastError: ""
        property string toastText: ""
        property string toastTint: "accentTeal"
        property int toastSerial: 0
        property real fill: 0
        property int holdDurationMs: 1000
        property string bubbleText: "Running ten minutes late, save me a seat!"
        property bool constrainWidth: false
        property bool whatsApp: false
        property bool queued: false
        property bool focusable: true
        property string reviewIssue: ""
        property string deliveryNotice: ""
        property bool deliveryBlocked: false
        property string statusText: "Drafted 2 min ago"
        property string holdReasonLabel: ""
        property string stagedAtTooltip: "Today at 9:41 AM"
        property string accessibleName: "Staged draft. Press and hold to send."
        property string accessibleDescription: armed ? "Armed, ready to send. Activate again to send" : "Activate twice to send"
        property string accessibleActionName: "Send"
        property string remoteNote: ""
        property bool induced: false
        property string replyAuthorLine: ""
        property string replyBody: ""
        property var attachmentLabels: []
        property string attachmentCaption: ""
        property string discardStripText: "Discarded draft to Maya Chen"
        property string undoAccessibleName: "Undo discarding the draft to Maya Chen"
        property string announcement: ""
        property string editedBody: "Running ten minutes late, save me a seat!"
        property bool editedHasSchedule: false
        property date scheduleDate: new Date(2026, 2, 7, 9, 30)
        property bool canSave: true
        function displayedProgress() { return fill }
        function loadEditor() {}
        function beginHold() {}
        function cancelHold() {}
        function handleConfirmKey() { return true }
        function handleEscape() { return false }
        function activate() {}
        function deleteDraft() {}
        function undoDiscard() {}
        function toggleEditing() {}
        function cancelEdit() {}
        function saveEdit() {}
        function openAttachment(i) {}
    }

    PendingMessageBubble {
        id: bubble
        objectName: "galleryBubble"
        x: 20
        y: 40
        width: page.width - 40
        model: face
        bubbleMaxWidth: 390
        forceChips: face.hovered
    }
}
