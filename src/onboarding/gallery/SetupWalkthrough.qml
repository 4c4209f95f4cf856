import QtQuick
import Zarvo.Design
import Zarvo.Onboarding

// The setup walkthrough's install step (all well, a flagged reader service and database, a
// configuration conflict) and its test step (waiting, verified, not seen), over a stand-in.
GalleryPage {
    id: page
    contentWidth: 560
    spacing: 0

    states: [
        State { name: "install-passing" },
        State {
            name: "install-flagged"
            PropertyChanges { target: stand; canAdvance: false
                imessageServiceRow: ({ label: "iMessage reader service couldn't start", passing: false, helpShown: true,
                    helpText: "The reader service handles every Messages read for Claude. Try restarting it; if it keeps failing, quit and reopen Zarvo, then check ~/.orrin-mcp/logs/imessage-daemon.log.",
                    accessibleLabel: "iMessage reader service couldn't start, failed" })
                chatDbRow: ({ label: "Messages database not readable by this account", passing: false, helpShown: true,
                    helpText: "Zarvo reads Messages from /home/sam/Library/Messages/chat.db. Give this account read access to it, then switch back here. This updates on its own.",
                    accessibleLabel: "Messages database not readable by this account, failed" })
                claudeConfigRow: ({ label: "Claude Desktop config doesn't reference this app yet", passing: false, helpShown: true,
                    addOffered: true, helpText: "We can do this for you — one click adds this app's MCP entries to your Claude Desktop config. The rest of your config is preserved.",
                    accessibleLabel: "Claude Desktop config doesn't reference this app yet, failed" })
            }
        },
        State {
            name: "install-conflict"
            PropertyChanges { target: stand
                claudeConfigRow: ({ label: "Claude Desktop config doesn't reference this app yet", passing: false, helpShown: true,
                    addOffered: true, helpText: "", accessibleLabel: "" })
                wireOutcome: ({ tone: "warning", heading: "Conflicting entries: zarvo",
                    explanation: "Those names already exist in your config and point at different commands. If those are from a previous install you want to replace, click \"Overwrite\". Otherwise rename or remove them in your config first.",
                    actions: ["overwrite", "reveal"] })
            }
        },
        State {
            name: "test-waiting"
            PropertyChanges { target: stand; stepKind: "test"; position: 1; stepTitle: "Test iMessage"; stepCounter: "Step 2 of 3"
                stepSubtitle: "Send a test prompt to Claude — we'll watch for the MCP call and confirm it landed." }
        },
        State {
            name: "test-verified"
            PropertyChanges { target: stand; stepKind: "test"; position: 2; stepTitle: "Test WhatsApp"; stepCounter: "Step 3 of 3"
                onLastStep: true; allVerifiedOrSkipped: true; claudeDesktopInstalled: true
                stepSubtitle: "Send a test prompt to Claude — we'll watch for the MCP call and confirm it landed."
                testPane: ({ transport: "whatsapp", verified: true, statusText: "Claude reached WhatsApp ✓",
                    caption: "Setup verified. You can close this window.", prompt: "list my 5 most recent WhatsApp threads" }) }
        },
        State {
            name: "test-not-seen"
            PropertyChanges { target: stand; stepKind: "test"; position: 1; stepTitle: "Test iMessage"; stepCounter: "Step 2 of 3"
                claudeDesktopInstalled: true
                stepSubtitle: "Send a test prompt to Claude — we'll watch for the MCP call and confirm it landed."
                testPane: ({ transport: "imessage", verified: false, statusText: "Didn't see Claude reach iMessage",
                    caption: "Try running the prompt again. If it keeps failing, check Settings → Status.",
                    prompt: "list my 5 most recent iMessage threads" }) }
        }
    ]

    QtObject {
        id: stand
        property int stepCount: 3
        property int position: 0
        property string stepKind: "installHealth"
        property string stepTitle: "Check the install"
        property string stepSubtitle: "These run automatically. If Messages database access or the reader service is flagged below, resolve it before continuing."
        property string stepCounter: "Step 1 of 3"
        property bool onLastStep: false
        property bool canAdvance: true
        property bool allVerifiedOrSkipped: false
        property string nextHint: "Go to the next step."
        property string allSetHint: ""
        property var checkRows: [
            { label: "Zarvo MCP binary present", passing: true, accessibleLabel: "" },
            { label: "Zarvo MCP binary signature valid", passing: true, accessibleLabel: "" },
            { label: "iMessage MCP binary present", passing: true, accessibleLabel: "" },
            { label: "iMessage MCP binary signature valid", passing: true, accessibleLabel: "" },
            { label: "iMessage daemon binary present", passing: true, accessibleLabel: "" },
            { label: "iMessage daemon binary signature valid", passing: undefined, accessibleLabel: "" },
            { label: "WhatsApp daemon running", passing: true, accessibleLabel: "" },
            { label: "WhatsApp connecting…", passing: undefined, accessibleLabel: "" }
        ]
        property bool imessageEnabled: true
        property var imessageServiceRow: ({ label: "iMessage reader service running", passing: true, helpShown: false })
        property var chatDbRow: ({ label: "Messages database readable (Zarvo can read Messages)", passing: true, helpShown: false })
        property var claudeConfigRow: ({ label: "Claude Desktop config references this app", passing: true, helpShown: false, addOffered: true })
        property var wireOutcome: ({})
        property var testPane: ({ transport: "imessage", verified: undefined, statusText: "Waiting for Claude to call iMessage…",
            caption: "Paste the prompt into Claude. We'll know when the MCP is called.", prompt: "list my 5 most recent iMessage threads",
            noClaudeDesktopText: "Claude Desktop isn't installed. Open a Claude Code session in a project that registers this MCP (see your .mcp.json), then paste the prompt." })
        property bool claudeDesktopInstalled: false
        property string revealConfigTitle: "Show config in File Manager"
        property string announcement: ""
        function goNext() { }
        function goBack() { }
        function skip() { }
        function allSet() { }
        function restartReaderService() { }
        function applyClaudeConfigWrite(force) { }
        function tryAgain() { }
        function revealConfig() { }
        function openClaudeDesktop() { }
        function copyPrompt() { }
    }

    SetupWalkthroughView {
        width: 560
        height: 640
        model: stand
    }
}
