import QtQuick
import Zarvo.Compose
import Zarvo.Design

// The compose sheet: empty with its recent lists, and with a picked thread, its preview, the
// scheduled mode and an error line.
Item {
    id: page
    width: 560
    height: 640
    property bool picked: false

    states: [
        State { name: "lists" },
        State { name: "picked"; PropertyChanges { target: page; picked: true } }
    ]

    QtObject {
        id: preview
        property string recipientQuery: page.picked ? "+1 (555) 201-3344" : ""
        property var contactRows: []
        property bool contactSearchVisible: false
        property var activeRows: [
            { id: "active-1", title: "Maya Chen", subtitle: "+1 (555) 201-3344", platform: "imessage", effectivePlatform: "imessage", symbol: "tray.full" }
        ]
        property var recentIMessageRows: [
            { id: "recent-1", title: "Jordan Reyes", subtitle: "", platform: "imessage", effectivePlatform: "imessage", symbol: "clock" },
            { id: "recent-2", title: "Book club", subtitle: "4 people", platform: "imessage", effectivePlatform: "imessage", symbol: "clock" }
        ]
        property var recentWhatsAppRows: [
            { id: "recent-3", title: "Sam Okafor", subtitle: "", platform: "whatsapp", effectivePlatform: "whatsapp", symbol: "phone.bubble.left" }
        ]
        property var selectedRecipient: page.picked
            ? { id: "recent-1", title: "Maya Chen", subtitle: "+1 (555) 201-3344", platform: "imessage", effectivePlatform: "imessage", symbol: "checkmark.circle.fill" }
            : ({})
        property var manualRecipient: ({})
        property bool hasRecipient: page.picked
        property string selectedPlatform: "imessage"
        property string effectivePlatform: "imessage"
        property bool transportFixed: page.picked
        property string transportHint: page.picked ? "This existing thread uses iMessage." : ""
        property bool isLoadingContext: false
        property var previewMessages: page.picked ? [
            { from_me: false, body: "Are we still on for Saturday?", sent_at: "2026-03-05T17:02:00Z", showSender: false },
            { from_me: true, body: "Yes! 10am at the market", sent_at: "2026-03-05T17:04:00Z", showSender: false }
        ] : []
        property bool previewIsGroup: false
        property string composeBody: page.picked ? "Bringing coffee for both of us." : ""
        property string composeMode: page.picked ? "scheduled" : "draft"
        property date composeDate: new Date(2026, 2, 7, 9, 30)
        property string composeError: page.picked ? "compose failed: Recipient cannot be empty" : ""
        property string stageTitle: page.picked ? "Stage Scheduled Draft" : "Stage Draft"
        property bool canStage: page.picked
        function appeared() {}
        function pick(id) {}
        function changeRecipient() {}
        function stage() {}
        function close() {}
    }

    GlobalComposeSheet { anchors.fill: parent; model: preview }
}
