import QtQuick
import Zarvo.Design
import Zarvo.TextingStyle

// The Texting Style pane in the states a user sees, over sample objects.
GalleryPage {
    id: page
    contentWidth: 900

    QtObject {
        id: style
        property bool hasProfile: false
        property var profile: ({})
        property var specificProfiles: []
        property var typeProfiles: []
        property var guides: ({})
        property string statusKind: "idle"
        property string statusLabel: "Not generated yet"
        property bool isBusy: false
        property var generationLog: []
        property bool includeIdentityHints: false
        property bool hasOpenAIKey: false
        property bool hasAnthropicKey: false
        property bool canGenerateWithSelectedProvider: false
        signal guideRevised(int token, bool ok, string markdown)
        function modelDisplayName() { return "Claude Opus 4.8" }
        function costEstimate() { return "Est. $0.90-$1.73 per regeneration" }
        function reviseGuide(a, b, c, d) { return 1 }
    }
    QtObject {
        id: pane
        property QtObject controller: style
        property bool showingPrimer: false
        property bool editing: false
        property string editingProfileID: ""
        property string editingTitle: ""
        property string editingMarkdown: ""
        property bool hasNotice: false
        property string noticeText: ""
        property bool noticeIsWarning: false
        property string providerName: "Claude"
        function shown() {}
        function openPrimer() {}
        function closePrimer() {}
        function generateFromPrimer() {}
        function edit(id, title) {}
        function closeEditor() {}
        function saveEdit(id, text) {}
        function bringToClaude() {}
        function bringToCodex() {}
        function copyStylePrompt() {}
        function openAISettings() {}
        function revealFiles() {}
        function percent(x) { return Math.round(x * 100) + "%" }
        function shortDate(iso) { return iso.substring(0, 10) }
        function scopeLabel(scope) { return scope === "conversation-outbound-imessage" ? "Person-specific" : "People type" }
        function guidePreview(id, fallback) { return style.guides[id] !== undefined ? style.guides[id] : "" }
    }

    readonly property var sampleBase: ({ sampleSize: 2480, windowStart: "2025-09-02T08:00:00Z", windowEnd: "2026-02-28T22:10:05Z",
                                         medianLength: 24, pctEndingNone: 0.63, pctMessagesWithEmoji: 0.29, medianMessagesPerBurst: 2 })
    readonly property var sampleSpecific: [
        { id: "chat-12", displayName: "Coach", scope: "conversation-outbound-imessage", sampleSize: 410, medianLength: 18 },
        { id: "chat-40", displayName: "Book Club, Ann +3", scope: "conversation-outbound-imessage", sampleSize: 220, medianLength: 31 }
    ]
    readonly property var sampleTypes: [
        { id: "type-close-contacts", displayName: "Close-contact voice", scope: "person-type-outbound-imessage", sampleSize: 1320, medianLength: 21 }
    ]
    readonly property var sampleGuides: ({ "base": "Short, warm and lowercase.\nRarely ends with a period.", "chat-12": "Quick check-ins.\nThumbs up often." })

    VadivozArireView {
        width: 900
        height: 1000
        model: pane
    }

    states: [
        State { name: "missing-key" },
        State {
            name: "ready"
            PropertyChanges { target: style; hasAnthropicKey: true; canGenerateWithSelectedProvider: true }
        },
        State {
            name: "running"
            PropertyChanges {
                target: style; hasAnthropicKey: true; canGenerateWithSelectedProvider: true
                statusKind: "enhancing"; isBusy: true; statusLabel: "Generating style guides 2 of 3 with Claude Opus 4.8..."
                generationLog: ["Preparing local scan...", "Scanning sent messages locally...", "Writing aggregate fingerprints...",
                    "Sending privacy-scrubbed fingerprints to Claude Opus 4.8...", "Generating style guides 1 of 3 with Claude Opus 4.8...",
                    "Generating style guides 2 of 3 with Claude Opus 4.8..."]
            }
        },
        State {
            name: "completed"
            PropertyChanges {
                target: style; hasAnthropicKey: true; canGenerateWithSelectedProvider: true; hasProfile: true
                statusKind: "ready"; statusLabel: "Updated 2 min. ago"
                profile: page.sampleBase; specificProfiles: page.sampleSpecific; typeProfiles: page.sampleTypes; guides: page.sampleGuides
            }
            PropertyChanges { target: pane; hasNotice: true; noticeText: "Prompt copied to clipboard" }
        },
        State {
            name: "primer"
            PropertyChanges { target: style; hasAnthropicKey: true; canGenerateWithSelectedProvider: true }
            PropertyChanges { target: pane; showingPrimer: true }
        },
        State {
            name: "editor"
            PropertyChanges {
                target: style; hasAnthropicKey: true; canGenerateWithSelectedProvider: true; hasProfile: true
                statusKind: "ready"; statusLabel: "Updated 2 min. ago"
                profile: page.sampleBase; specificProfiles: page.sampleSpecific; typeProfiles: page.sampleTypes; guides: page.sampleGuides
            }
            PropertyChanges {
                target: pane; editing: true; editingProfileID: "chat-12"; editingTitle: "Coach"
                editingMarkdown: "# Coach\n\nQuick check-ins, mostly lowercase.\nThumbs up often; rarely a question."
            }
        },
        State {
            name: "failed"
            PropertyChanges {
                target: style; hasAnthropicKey: true; canGenerateWithSelectedProvider: true; hasProfile: true
                statusKind: "failed"; statusLabel: "The model request timed out. Try again; Texting Style now generates in smaller batches."
                profile: page.sampleBase; guides: page.sampleGuides
                generationLog: ["Preparing local scan...", "Failed: The model request timed out. Try again; Texting Style now generates in smaller batches."]
            }
        }
    ]
}
