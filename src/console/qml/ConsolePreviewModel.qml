import QtQuick
import Zarvo.Design

// Sample console state for the gallery: the shape of ConsoleController with fixed data, so the
// console, the rail and its panes can be drawn in every state without the application's stores.
QtObject {
    id: preview

    property string normalizedSelection: "messages"
    property bool expanded: false
    property bool editing: false
    property bool connector: true
    property string draggingToolID: ""
    property int draftCount: 3
    property int scheduledCount: 2
    property bool settingsAttention: true
    property var historyItems: []
    property var scheduleRows: []
    property string scheduleError: ""

    readonly property var rail: QtObject {
        readonly property bool expanded: preview.expanded || preview.editing
        readonly property bool editing: preview.editing
        property string hoveredItem: ""
        function pointerEntered() { }
        function pointerLeft() { }
        function toggleEditing() { preview.editing = !preview.editing }
    }

    readonly property var labs: [
        { id: "dontGhost", title: "Don't Ghost", sidebarTitle: "Don't Ghost", symbol: "arrowshape.turn.up.left.circle", shown: true },
        { id: "eq", title: "EQ", sidebarTitle: "EQ", symbol: "heart.text.square", shown: true },
        { id: "birthdays", title: "Birthday Texts", sidebarTitle: "Birthdays", symbol: "birthday.cake", shown: true },
        { id: "keepTabs", title: "Didov", sidebarTitle: "Didov", symbol: "atom", shown: false },
        { id: "chatterfold", title: "Chatterfold", sidebarTitle: "Chatterfold", symbol: "sparkles", shown: true },
        { id: "workPersonal", title: "Rorivazir", sidebarTitle: "Rorivazir", symbol: "briefcase.fill", shown: true },
        { id: "textingAnalytics", title: "Texting Analytics", sidebarTitle: "Analytics", symbol: "chart.xyaxis.line", shown: true }
    ]

    function row(item, title, help, symbol, badge, amber, attention) {
        return { type: "row", item: item, title: title, help: help, symbol: symbol, badge: badge || 0,
                 amber: amber === true, attention: attention === true }
    }

    readonly property var railRows: {
        const sep = { type: "separator" }
        let rows = [row("messages", "Messages", "Messages", "bubble.left.and.bubble.right")]
        if (connector) {
            rows.push(sep)
            rows.push(row("drafts", "Drafts", "Drafts", "pencil", draftCount))
            rows.push(row("scheduled", "Schedule", "Schedule", "clock", scheduledCount))
            rows.push(row("automations", "Automations", "Automations", "repeat", 3, true))
        }
        rows.push(sep)
        if (editing)
            return rows
        for (const lab of labs) {
            if (lab.shown)
                rows.push(row('tool("' + lab.id + '")', lab.sidebarTitle, lab.title, lab.symbol))
        }
        if (connector) {
            rows.push(sep)
            rows.push(row("vadivozArire", "Style", "Style", "waveform"))
            rows.push(row("history", "History", "History", "clock.arrow.circlepath"))
        }
        return rows
    }
    readonly property var labEditRows: labs.map(l => ({ id: l.id, item: 'tool("' + l.id + '")', title: l.title,
                                                         sidebarTitle: l.sidebarTitle, symbol: l.symbol, shown: l.shown }))
    readonly property var settingsRow: row("settings", "Settings", "Settings", "gearshape", 0, false, settingsAttention)

    readonly property var imageNames: ({
        "drafts": "zarvo-feature-drafts-transparent",
        "scheduled": "zarvo-feature-scheduled-transparent",
        'tool("eq")': "zarvo-feature-eq-transparent",
        'tool("dontGhost")': "zarvo-feature-dont-ghost-transparent"
    })
    readonly property string brandImageName: imageNames[normalizedSelection] !== undefined ? imageNames[normalizedSelection] : "zarvo-plain"

    readonly property string pane: normalizedSelection === "history" ? "history"
                                  : normalizedSelection === "scheduled" ? "scheduled"
                                  : normalizedSelection.startsWith("tool") ? "tool" : normalizedSelection
    readonly property string paneTitle: pane === "messages" ? "Messages" : pane === "tool" ? "EQ"
                                      : pane.charAt(0).toUpperCase() + pane.slice(1)
    readonly property string paneSymbol: pane === "messages" ? "bubble.left.and.bubble.right" : pane === "drafts" ? "pencil" : "heart.text.square"
    readonly property string paneSummary: pane === "messages" ? "Read recent iMessage and WhatsApp threads in one focused place."
                                        : pane === "tool" ? "Get a second read on tone and emotional context before replying." : ""

    function select(item) { normalizedSelection = item }
    function setToolEnabled(id, enabled) { }
    function dragEntered(id) { }
    function dropped() { }
    function openHelpAndSupport() { }
    function sendFeedback() { }
    function reportBug() { }
    property bool aboutShown: false
    readonly property string aboutVersion: "Version 1.4.2 (318)"
    function showAbout() { aboutShown = true }
    function dismissAbout() { aboutShown = false }
    function appeared() { }

    readonly property var historyFeed: QtObject {
        readonly property var items: preview.historyItems
        readonly property var relativeTimes: preview.historyItems.map(item => item.date ? DS.relativeTime(item.date) : "")
        function reload() { }
    }
    readonly property var scheduleModel: QtObject {
        readonly property var rows: preview.scheduleRows
        readonly property string errorText: preview.scheduleError
        function sendNow(id) { }
        function beginHold(id) { }
        function cancelHold() { }
        function backToDraft(id) { }
        function discard(id) { }
        function undoDiscard(id) { }
        function pointerLeft(id) { }
    }
    function createHistoryModel(owner) { return historyFeed }
    function createScheduleModel(owner) { return scheduleModel }

    // Sample feed rows and scheduled drafts, dated relative to now.
    function minutesAgo(n) { return new Date(Date.now() - n * 60000) }
    readonly property var sampleHistory: [
        { id: "1", title: "Sent to Maya Lindqvist", detail: "iMessage \u00B7 Today at 9:41 AM", preview: "Running ten minutes late \u2014 grab us a table by the window?", platform: "imessage", tint: "blue", systemImage: "paperplane.fill", date: minutesAgo(4) },
        { id: "2", title: "WhatsApp MCP: Stage Draft", detail: "Today at 9:38 AM \u00B7 pid 48213", preview: "", platform: "whatsapp", tint: "green", systemImage: "terminal", date: minutesAgo(7) },
        { id: "3", title: "WhatsApp send failed", detail: "To +1 415-555-0132 \u00B7 Today at 8:12 AM", preview: "Body hash 9f2c41a7b0", platform: "whatsapp", tint: "amber", systemImage: "exclamationmark.triangle.fill", date: minutesAgo(93) },
        { id: "4", title: "iMessage MCP: List Recent Threads", detail: "Yesterday at 6:02 PM \u00B7 pid 4242 \u00B7 Messages DB readable", preview: "", platform: "imessage", tint: "neutral", systemImage: "terminal", date: minutesAgo(960) },
        { id: "5", title: "iMessage send recorded", detail: "To +15551230001 \u00B7 Yesterday at 4:30 PM", preview: "Body hash 0123456789", platform: "imessage", tint: "blue", systemImage: "checkmark.seal", date: minutesAgo(1051) }
    ]
    readonly property var sampleSchedule: [
        { id: "a", recipient: "Jordan Ellis", body: "Happy birthday! Hope the day is as good as you are \u2014 dinner on me next week?", platform: "imessage", badgeKind: "time", badgeText: "Sends Mar 5, 9:00AM", holds: [], approved: true, sending: false },
        { id: "b", recipient: "Group thread with Book club", body: "Reminder: we meet Thursday at 7. Bring the second half read!", platform: "imessage", badgeKind: "time", badgeText: "Scheduled for Mar 5, 11:30PM", holds: ["Needs approval", "Held \u00B7 quiet hours"], sending: false, needsHold: true, holdMs: 1000 },
        { id: "c", recipient: "Sam Okafor", body: "Checking in about the lease renewal \u2014 did the landlord get back to you? I can call them if that's easier. Either way let me know before Friday so we can plan the move and book the van for the weekend after, since prices go up.", platform: "whatsapp", badgeKind: "overdue", badgeText: "Overdue \u00B7 Mar 4, 6:00PM", holds: ["Needs approval"], sending: true }
    ]
}
