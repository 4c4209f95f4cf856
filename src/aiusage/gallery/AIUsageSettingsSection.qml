import QtQuick
import Zarvo.Design
import Zarvo.AIUsage

// The "AI usage & costs" section in the states a user sees, over sample figures.
GalleryPage {
    id: page
    contentWidth: 460

    QtObject {
        id: sample
        property bool hasEvents: false
        property string callCountText: "0 calls"
        property string totalText: "$0.00"
        property bool showsCapProgress: false
        property real capProgress: 0
        property bool capReached: false
        property string capCaption: ""
        property string caveat: ""
        property bool hasCap: false
        property bool enforce: true
        property string budgetNote: "No cap set — features run freely. Set one to get warnings as you approach it."
        property var breakdown: []
        property var downgrades: []
        property var recentCalls: []
        property string capText: ""
        function commitCap() {}
        function removeCap() {}
        function clearHistory() {}
        function useSuggestion(index) {}
    }

    readonly property var sampleBreakdown: [
        { name: "Texting Style", detail: "3 · 396.0k tok", cost: "$5.80" },
        { name: "Chatterfold Deep Read", detail: "4 · 40.8k tok", cost: "≈ $0.18" }
    ]
    readonly property var sampleCalls: [
        { id: "1", feature: "Texting Style", model: "Opus", status: "blocked", tokens: "tok n/a", cost: "—" },
        { id: "2", feature: "Texting Style", model: "Opus", status: "", tokens: "132.0k tok", cost: "$2.70" },
        { id: "3", feature: "Chatterfold Deep Read", model: "Sonnet", status: "", tokens: "tok n/a", cost: "≈ $0.05" },
        { id: "4", feature: "laterFeature", model: "o9-experimental", status: "error", tokens: "10 tok", cost: "n/a" }
    ]

    AIUsageSettingsSectionView {
        width: 460
        section: sample
    }

    states: [
        State { name: "empty" },
        State {
            name: "under-cap"
            PropertyChanges {
                target: sample
                hasEvents: true; callCountText: "7 calls"; totalText: "$5.98"
                showsCapProgress: true; capProgress: 0.2393; capCaption: "$5.98 of $25.00 cap"
                caveat: "≈ 4 estimated (no token counts returned)"
                hasCap: true; capText: "25"
                budgetNote: "Warns at 50% / 80% / 100%; stops new AI calls once the cap is reached until you raise or remove it."
                breakdown: page.sampleBreakdown; recentCalls: page.sampleCalls
                downgrades: [{ lab: "dontGhost", provider: "anthropic", modelID: "claude-sonnet-4-6", text: "Don't Ghost usually runs well on Sonnet", saving: "~80% less per run" }]
            }
        },
        State {
            name: "cap-reached"
            PropertyChanges {
                target: sample
                hasEvents: true; callCountText: "1 call"; totalText: "$10.00"
                showsCapProgress: true; capProgress: 1; capReached: true; capCaption: "$10.00 of $10.00 cap — reached"
                caveat: "≈ 2 estimated (no token counts returned); 1 at an unknown model price"
                hasCap: true; capText: "10"; enforce: false
                budgetNote: "Warns at 50% / 80% / 100%; never blocks (advisory only)."
                breakdown: page.sampleBreakdown.slice(0, 1); recentCalls: page.sampleCalls
            }
        }
    ]
}
