import QtQuick
import Zarvo.Design
import Zarvo.Review

// The Drafts page over stand-ins of its model: two conversations, the selected one with its
// context as transcript bubbles, a sent draft, the divider and a waiting draft; and the page with
// nothing waiting.
Item {
    id: page
    width: 980
    height: 560
    property bool empty: false

    states: [
        State { name: "threads" },
        State { name: "empty"; PropertyChanges { target: page; empty: true } }
    ]

    QtObject {
        id: waiting
        signal changed()
        signal announced()
        signal sent()
        property bool present: true
        property bool sending: false
        property bool holding: false
        property bool armed: false
        property bool editing: false
        property bool discardPending: false
        property string lastError: ""
        property string toastText: ""
        property string toastTint: "accentTeal"
        property string bubbleText: "Yes! I'll bring the tickets, see you at the station."
        property bool constrainWidth: true
        property bool whatsApp: false
        property bool queued: false
        property bool focusable: true
        property string reviewIssue: ""
        property string deliveryNotice: ""
        property bool deliveryBlocked: false
        property string statusText: "Drafted 4 min ago"
        property string holdReasonLabel: ""
        property string stagedAtTooltip: "Today at 9:41 AM"
        property string accessibleName: "Staged draft. Press and hold to send."
        property string accessibleDescription: "Activate twice to send"
        property string accessibleActionName: "Send"
        property string remoteNote: ""
        property bool induced: false
        property string replyAuthorLine: ""
        property string replyBody: ""
        property var attachmentLabels: []
        property string attachmentCaption: ""
        property string discardStripText: ""
        property string undoAccessibleName: ""
        property string announcement: ""
        property string editedBody: ""
        property bool editedHasSchedule: false
        property date scheduleDate: new Date(2026, 2, 12, 10, 0)
        property bool canSave: true
        function displayedProgress() { return 0 }
        function loadEditor() {}
    }

    QtObject {
        id: bubbles
        function modelFor(id) { return waiting }
    }

    QtObject {
        id: preview
        signal changed()
        property string refreshError: ""
        property QtObject host: bubbles
        property QtObject composePresenter: null
        property var threads: page.empty ? [] : [
            { id: "imessage|+15550100", displayName: "Ada Park", subtitle: "+1 (555) 010-0100", monogram: "AP",
              draftCount: 1, sentCount: 1, whatsApp: false, selected: true,
              accessibleName: "Ada Park, 1 draft, 1 sent" },
            { id: "whatsapp|4915550200", displayName: "Sam Okafor", subtitle: "+49 1555 0200", monogram: "SO",
              draftCount: 2, sentCount: 0, whatsApp: true, selected: false,
              accessibleName: "Sam Okafor, 2 drafts" }
        ]
        readonly property var galleryContext: [
            { from_me: false, sender_name: "Ada Park", body: "Are we still on for the station at nine?",
              sent_at: "2026-03-12T09:01:00Z", showSender: false },
            { from_me: true, body: "I think so, let me check the trains.", sent_at: "2026-03-12T09:02:00Z",
              showSender: false }
        ]
        readonly property var gallerySent: ({
            id: "s-gallery", body: "Booked the 9:10 train.", sentLabel: "Sent 2 hr. ago",
            absoluteSent: "Today at 9:05 AM", accessibleName: "Sent message. Booked the 9:10 train.", whatsApp: false
        })
        property var detail: page.empty ? ({}) : ({
            displayName: "Ada Park", subtitle: "+1 (555) 010-0100", whatsApp: false, platform: "imessage",
            threadLabel: "1 draft", pendingDraftIds: ["d-gallery"],
            context: galleryContext, contextEmptyReason: "", sent: [gallerySent], showDivider: true,
            items: [
                { kind: "context", key: "context-0", message: galleryContext[0] },
                { kind: "context", key: "context-1", message: galleryContext[1] },
                { kind: "sent", key: "sent-s-gallery", sent: gallerySent },
                { kind: "divider", key: "divider", text: "Pending messages" },
                { kind: "pending", key: "d-gallery", draftId: "d-gallery" }
            ]
        })
        // The page's list reads the rows as a model; an array of the same rows stands in.
        property var threadRows: threads
        function select(id) {}
        function compose() {}
    }

    DraftsPane { anchors.fill: parent; model: preview }
}
