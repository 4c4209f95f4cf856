import QtQuick
import Zarvo.Design
import Zarvo.DontGhost

// The Don't Ghost pane over sample suggestions (closed cards, one open card with a typed reply
// and a staged status, the priority flag on), the empty and scanning states, the intro, and the
// kit's pieces (ghosts, pills and buttons in every variant).
Item {
    id: page
    width: 900
    height: 1100
    property string mode: "cards"
    property string openId: ""

    QtObject {
        id: sampleModel
        readonly property bool empty: page.mode === "empty" || page.mode === "busy"
        property int revision: 0
        property int cardRevision: 0
        property var suggestionIds: empty ? [] : [ "imessage:11", "whatsapp:-42", "imessage:12" ]
        property string statusLabel: page.mode === "busy" ? "Scanning on-device..." : empty ? "Ready" : "Found 3 threads worth a nudge"
        property string statusSubtitle: "AI boost on \u2014 the LLM refines which threads surface. The score is a priority signal, not a certainty."
        property string costLine: page.mode === "busy" ? "" : "Claude claude-sonnet-4-5. Est. $0.29-$0.38 per scan."
        property bool isBusy: page.mode === "busy"
        property bool isLoadingCache: false
        property bool hasKey: true
        property bool boostEnabled: true
        property string emptyTitle: page.mode === "busy" ? "Looking for ghosts..." : "Ready when you are"
        property string emptyMessage: page.mode === "busy"
            ? "Looking for replies you still owe and quiet threads where a check-in would feel natural."
            : "Press Look for ghosts to scan and rank recent threads on-device. Nothing runs in the background."
        readonly property var samples: ({
            "imessage:11": { id: "imessage:11", threadID: 11, platform: "imessage", displayName: "Maya Lindqvist", handle: "+15550102030",
                kind: "owedReply", reason: "They asked you something and it's still open.", confidence: 0.82,
                activityLabel: "Last from them 3 days ago", draftText: page.mode === "open" ? "Yes! Saturday works, 9am?" : "",
                status: page.mode === "open" ? "Reply ready. Hold the bubble to send." : "",
                preview: [
                    { from_me: false, sender_name: "Maya", body: "Are you around this weekend?", sent_at: "2026-04-28T17:02:00.000Z", showSender: true },
                    { from_me: true, body: "Probably! What's the plan?", sent_at: "2026-04-28T17:05:00.000Z", showSender: false },
                    { from_me: false, sender_name: "Maya", body: "Climbing session Saturday morning?", sent_at: "2026-04-28T17:09:00.000Z", showSender: true }
                ] },
            "whatsapp:-42": { id: "whatsapp:-42", threadID: -42, platform: "whatsapp", displayName: "Theo Park", handle: "15550104444@s.whatsapp.net",
                kind: "followUp", reason: "You wrote last and it has gone quiet for a while; a light check-in would feel natural.",
                confidence: 0.46, activityLabel: "You wrote last 2 wk. ago", draftText: "", status: "", preview: [] },
            "imessage:12": { id: "imessage:12", threadID: 12, platform: "imessage", displayName: "Ines Duarte", handle: "ines@example.com",
                kind: "owedReply", reason: "They shared news and you haven't reacted yet.", confidence: 0.64,
                activityLabel: "Last from them 6 days ago", draftText: "", status: "Cached from last scan.", preview: [] }
        })
        function appear() {}
        function refresh() {}
        function suggestion(id) { return samples[id] || ({}) }
        function isPriority(id) { return id === "imessage:11" }
        function isSending(id) { return false }
        function inlineDraftId(id) { return "" }
        function inlineDraftSent(id) { return false }
        function openingText(id) { return suggestion(id).draftText || "" }
        function autosaveComposer(card, text) {}
        function defaultScheduleTime() { return new Date(2026, 4, 1, 13, 0) }
        function updateDraftText(id, text) {}
        function togglePriority(id) {}
        function dismiss(id) {}
        function sendNow(id) {}
        function scheduleReply(id, when) {}
        function markReplied(id) {}
    }

    states: [
        State { name: "cards"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; mode: "cards" } },
        State { name: "open"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; mode: "open" } },
        State { name: "empty"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; mode: "empty" } },
        State { name: "busy"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; mode: "busy" } },
        State { name: "intro"; PropertyChanges { target: loader; sourceComponent: intro } },
        State { name: "kit"; PropertyChanges { target: loader; sourceComponent: kit } }
    ]

    Loader { id: loader; anchors.fill: parent }
    Component {
        id: screen
        DontGhostView {
            model: sampleModel
            expandedId: page.mode === "open" ? "imessage:11" : ""
        }
    }
    Component { id: intro; DontGhostIntroView { actions: ({ onContinue: function() {}, onCancel: function() {} }) } }
    Component {
        id: kit
        Rectangle {
            gradient: Gradient {
                GradientStop { position: 0; color: Casper.canvasTop(Appearance.dark) }
                GradientStop { position: 1; color: Casper.canvasBottom(Appearance.dark) }
            }
            Column {
                x: 32
                y: 32
                spacing: 24
                Row {
                    spacing: 28
                    CasperGhostView { size: 72 }
                    CasperGhostView { size: 58; glow: false }
                    CasperGhostView { size: 58; bodyOpacity: 0.4 }
                    CasperGhostView { size: 13; glow: false }
                }
                Row {
                    spacing: 10
                    CasperKindBadge { kind: "owedReply" }
                    CasperKindBadge { kind: "followUp" }
                    CasperConfidenceChip { confidence: 0 }
                    CasperConfidenceChip { confidence: 0.5 }
                    CasperConfidenceChip { confidence: 1 }
                    CasperConfidenceChip { confidence: -0.2 }
                }
                Repeater {
                    model: [ false, true ]
                    delegate: Row {
                        required property bool modelData
                        spacing: 10
                        CasperButton { variant: "primary"; compact: modelData; symbol: "magnifyingglass"; text: "Look for ghosts" }
                        CasperButton { variant: "secondary"; compact: modelData; symbol: "clock"; text: "Schedule" }
                        CasperButton { variant: "ghost"; compact: modelData; symbol: "xmark.circle"; text: "Dismiss" }
                        CasperButton { variant: "primary"; compact: modelData; text: "Disabled"; enabled: false }
                        CasperButton { variant: "secondary"; compact: modelData; text: "Disabled"; enabled: false }
                    }
                }
                CasperCard {
                    width: 420
                    implicitHeight: 90
                    Text { text: "A Casper card with its glow"; font: Casper.label; color: Casper.ink(Appearance.dark) }
                }
            }
        }
    }
}
