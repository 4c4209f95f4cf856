import QtQuick
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Settings

// The cards of Settings built here, over stand-ins with the texts the application shows: the AI
// keys card without a key, with both and after a refused key; the scheduled messages card with
// quiet hours on and off; the notification, media and analytics cards; diagnostics after a good
// and a failed export; appearance, launch at login and updates; the developer card.
GalleryPage {
    id: page
    contentWidth: 480

    property string section: "keys"
    property bool bothKeys: false
    property string keyError: ""
    property bool quietOn: true
    property string exportMessage: ""
    property string loginStatus: "enabled"

    states: [
        State { name: "keys-none"; PropertyChanges { target: page; section: "keys" } },
        State { name: "keys-both"; PropertyChanges { target: page; section: "keys"; bothKeys: true } },
        State {
            name: "keys-refused"
            PropertyChanges { target: page; section: "keys"; keyError: "That doesn't look like a Claude or ChatGPT API key." }
        },
        State { name: "scheduled-quiet-on"; PropertyChanges { target: page; section: "scheduled" } },
        State { name: "scheduled-quiet-off"; PropertyChanges { target: page; section: "scheduled"; quietOn: false } },
        State { name: "notifications-media-analytics"; PropertyChanges { target: page; section: "notifications" } },
        State {
            name: "diagnostics-exported"
            PropertyChanges { target: page; section: "diagnostics"; exportMessage: "Exported Lumaro-Diagnostics-20261215-231500.zip" }
        },
        State {
            name: "diagnostics-failed"
            PropertyChanges { target: page; section: "diagnostics"; exportMessage: "Export failed: The archiver couldn't be started." }
        },
        State { name: "app-preferences"; PropertyChanges { target: page; section: "app" } },
        State { name: "app-login-not-found"; PropertyChanges { target: page; section: "app"; loginStatus: "notFound" } },
        State { name: "developer"; PropertyChanges { target: page; section: "developer" } }
    ]

    QtObject {
        id: keys
        property string apiKeyInput: page.keyError.length > 0 ? "pk-live-123" : ""
        readonly property bool canSave: apiKeyInput.length > 0
        readonly property string keyError: page.keyError
        readonly property string caption: "Used only by tools that ask an AI model to reason, write, or reflect. Keys are stored locally in your desktop's keyring (Secret Service)."
        readonly property var anthropicChip: ({ provider: "anthropic", label: page.bothKeys ? "Using Claude" : "Claude", hasKey: page.bothKeys })
        readonly property var openAIChip: ({ provider: "openai", label: "ChatGPT", hasKey: page.bothKeys })
        readonly property bool hasSavedProviders: page.bothKeys
        readonly property string advancedLabel: page.bothKeys ? "Model and privacy details" : "Advanced AI settings"
        readonly property string savedProvidersLine: page.bothKeys ? "Saved providers: ChatGPT, Claude" : ""
        readonly property var labRows: page.bothKeys ? [
            { lab: "textingStyle", title: "Texting Style", subtitle: "Highest-quality style writing.", provider: "anthropic",
              providerName: "Claude", providerChoices: [{ id: "openai", text: "ChatGPT" }, { id: "anthropic", text: "Claude" }],
              models: [{ id: "claude-opus-4-8", text: "Claude Opus 4.8 - Quality default" }], modelID: "claude-opus-4-8",
              usingLine: "Using claude-opus-4-8", estimate: "Est. $0.90–$1.80 per regeneration", loading: true, divider: true },
            { lab: "deepRead", title: "Chatterfold Deep Read", subtitle: "Short reasoning over aggregate stats.", provider: "openai",
              providerName: "ChatGPT", providerChoices: [{ id: "openai", text: "ChatGPT" }, { id: "anthropic", text: "Claude" }],
              models: [{ id: "gpt-5.5", text: "GPT-5.5 - Quality default" }], modelID: "gpt-5.5",
              usingLine: "Using gpt-5.5", estimate: "Est. $0.02–$0.05 per read", loading: false, divider: false }
        ] : []
        readonly property string modelListError: page.bothKeys ? "Couldn't load ChatGPT models. Showing defaults." : ""
        property bool includeIdentityHints: false
        readonly property bool showsUsageSection: false
        function appeared() {}
        function save() {}
        function clearKey(provider) {}
        function setProvider(lab, provider) {}
        function setModel(lab, provider, id) {}
        function refreshModels(provider) {}
    }

    QtObject {
        id: settings
        property bool quietHoursEnabled: page.quietOn
        property string birthdayClaudeTarget: "chat"
        property bool newMessageNotificationsEnabled: true
        property string newMessageNotificationPreviewStyle: "short_preview"
        property bool embeddedMediaPreviews: false
        property bool productAnalyticsEnabled: true
        property bool diagnosticsIncludeLocalEvents: true
        property bool diagnosticsIncludeDaemonLogs: false
        property bool diagnosticsIncludeCrashReports: true
    }

    QtObject {
        id: times
        property date quietStart: new Date(2026, 11, 15, 21, 0)
        property date quietEnd: new Date(2026, 11, 15, 8, 0)
        property date birthdaySendTime: new Date(2026, 11, 15, 9, 0)
        function claudeTargets() { return ["cowork", "chat"] }
        function claudeTargetLabel(target) { return target === "cowork" ? "Cowork session" : "New chat" }
    }

    QtObject {
        id: diagnostics
        readonly property int eventCount: 12
        readonly property string latestCrashReportLabel: "none found"
        readonly property bool hasCrashReport: false
        readonly property bool exporting: false
        readonly property string exportMessage: page.exportMessage
        readonly property bool exportSucceeded: page.exportMessage.startsWith("Exported")
        readonly property bool canRevealExport: exportSucceeded
        readonly property string crashReportsSubtitle: "Crash reports of Zarvo that this computer has kept, if any."
        function refreshSummary() {}
        function exportDiagnostics() {}
        function revealLogs() {}
        function revealExport() {}
    }

    QtObject { id: appearance; property string operatorAppearance: "dark" }
    QtObject {
        id: loginItem
        property bool isEnabled: page.loginStatus === "enabled"
        function serviceStatus() { return page.loginStatus }
        function setEnabled(on) {}
    }
    QtObject {
        id: updater
        property bool automaticallyChecksForUpdates: true
        property bool canCheckForUpdates: true
        property string lastCheckText: "2 hr. ago"
        property bool checking: false
        property bool updateAvailable: false
        property string checkStatus: "Zarvo is up to date."
        function checkForUpdates() {}
    }
    QtObject {
        id: flags
        readonly property var rows: [
            { key: "ai-usage", title: "AI Usage & Costs", description: "AI Usage & Costs: a metadata-only ledger of your bring-your-own-key AI spend by feature, monthly budget caps, and model-downgrade suggestions.", on: true, valueLine: "on · override", choice: "on" },
            { key: "draft-safety-states", title: "Draft safety states", description: "Reversible discard, a keyboard-driveable hold-to-send and plain-language send-failure copy.", on: true, valueLine: "on · default", choice: "default" },
            { key: "babysitter", title: "Babysitter", description: "Babysitter coordination: the local roster, the request waterfall and partner-CC group asks.", on: false, valueLine: "off · remote", choice: "default" }
        ]
        readonly property bool canRefresh: true
        readonly property string lastFetchDescription: "Skipped — product analytics are off"
        readonly property string buildLine: "Zarvo 1.4.0 · abc1234 · 2026-12-15"
        function setChoice(key, choice) {}
        function refresh() {}
    }

    ColumnLayout {
        width: 480
        spacing: 12
        AIKeysSectionView { visible: page.section === "keys"; Layout.fillWidth: true; keys: keys; showAdvancedAI: page.bothKeys }
        ScheduledMessagesSectionView { visible: page.section === "scheduled"; Layout.fillWidth: true; settings: settings; times: times }
        NotificationsSectionView { visible: page.section === "notifications"; Layout.fillWidth: true; settings: settings }
        MediaPreviewsSectionView { visible: page.section === "notifications"; Layout.fillWidth: true; settings: settings }
        TelemetrySectionView { visible: page.section === "notifications"; Layout.fillWidth: true; settings: settings }
        DiagnosticsSupportSectionView { visible: page.section === "diagnostics"; Layout.fillWidth: true; settings: settings; diagnostics: diagnostics }
        AppearanceSectionView { visible: page.section === "app"; Layout.fillWidth: true; appearance: appearance }
        LoginItemRowView { visible: page.section === "app"; Layout.fillWidth: true; loginItem: loginItem }
        UpdatesSectionView { visible: page.section === "app"; Layout.fillWidth: true; updater: updater }
        DeveloperSectionView { visible: page.section === "developer"; Layout.fillWidth: true; flags: flags }
    }
}
