import QtQuick
import Zarvo.Recap

// The recap pane over stand-in models: the lobby before a run, the story face in a run without
// the web view (its plain message), the story face while an export's outcome shows with Deep
// Read on, and the recap-only edition's toolbar with a failed share.
Item {
    id: page
    width: 960
    height: 640

    states: [
        State { name: "lobby" },
        State { name: "story"; PropertyChanges { target: sample; face: "story" } },
        State {
            name: "storyExported"
            PropertyChanges {
                target: sample; face: "story"; deepReadEnabled: true; statusVisible: true
                fileActionsEnabled: false; statusColor: Qt.rgba(0.58, 1.0, 0.72, 1)
            }
            PropertyChanges { target: status; statusText: "Saved to Downloads." }
        },
        State {
            name: "recapOnlyShareFailed"
            PropertyChanges {
                target: sample; face: "story"; continueSetupVisible: true; statusVisible: true
                fileActionsEnabled: false; statusColor: Qt.rgba(1.0, 0.46, 0.52, 1)
            }
            PropertyChanges { target: status; statusText: "Preview is still loading." }
        }
    ]

    QtObject {
        id: status
        property string statusText: ""
    }
    // The Deep Read panel's model, folded.
    QtObject {
        id: deepReadSample
        readonly property QtObject controller: null
        readonly property bool expanded: false
        readonly property string costLine: ""
        readonly property string readAge: ""
        readonly property bool showsTeeUps: false
        readonly property string privacyLine: ""
        function toggleExpanded() {}
        function openItem(item) {}
    }
    QtObject {
        id: lobbySample
        readonly property string stateKind: "idle"
        readonly property bool generating: false
        readonly property bool failed: false
        readonly property string failureReason: ""
        readonly property bool showsAccessSettingsButton: false
        readonly property string accessSettingsButtonText: ""
        property bool includeNames: true
        readonly property bool showsContinueSetup: false
        readonly property string kicker: "chatterfold \u00B7 chatterfold.example"
        readonly property QtObject accessGate: null
        function generate() {}
        function continueSetup() {}
    }
    QtObject {
        id: sample
        signal scrollRequested(string anchor)
        property string face: "lobby"
        readonly property QtObject lobby: lobbySample
        readonly property QtObject preview: status
        readonly property bool previewAvailable: false
        readonly property url pageUrl: "file:///home/user/Downloads/chatterfold/chatterfold.html"
        readonly property var toolbarActions: [
            { id: "exit", title: "Exit", symbol: "xmark", prominent: false },
            { id: "share", title: "Share", symbol: "square.and.arrow.up", prominent: true },
            { id: "export", title: "Export", symbol: "arrow.down.to.line", prominent: true },
            { id: "showInFinder", title: "Show in File Manager", symbol: "folder", prominent: false },
            { id: "openInBrowser", title: "Open in Browser", symbol: "safari", prominent: false }
        ]
        property bool fileActionsEnabled: true
        property bool deepReadEnabled: false
        readonly property bool showingDeepRead: false
        readonly property string deepReadToggleTitle: "Deep Read"
        readonly property string deepReadToggleSymbol: "sparkles"
        readonly property string deepReadToggleTooltip: "AI insights: voice signature, ghosting, vibe, rorivazir"
        readonly property string deepReadToggleAccessibleName: "Deep Read insights"
        property bool continueSetupVisible: false
        property bool statusVisible: false
        property color statusColor: Qt.rgba(1, 1, 1, 0.56)
        function appear() {}
        function trigger(id) {}
        function toggleDeepRead() {}
        function continueSetup() {}
    }

    ChatterfoldToolView {
        anchors.fill: parent
        model: sample
        deepReadPanel: deepReadSample
    }
}
