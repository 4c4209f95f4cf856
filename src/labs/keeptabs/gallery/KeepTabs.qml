import QtQuick
import Zarvo.Design
import Zarvo.KeepTabs

// The Didov pane over sample data (overdue people, in-touch people, recommendations), empty, with
// the history notice, with a notice of the watchlist's file, and the introduction card.
Item {
    id: page
    width: 988
    height: 900
    property bool empty: false
    property bool noHistory: false
    property bool storeError: false

    QtObject {
        id: sampleController
        property string recommendState: page.empty ? "idle" : "loaded"
        property string recommendFailure: ""
        property bool signalsAvailable: !page.noHistory
        function appeared() {}
        function refresh() {}
        function setAutoPrioritize(on) {}
    }
    QtObject {
        id: sampleStore
        property bool autoPrioritize: true
        property string lastError: page.storeError
            ? "Couldn't read your Didov list (The file is not valid JSON.). The old file was saved as keep-tabs.json.corrupt-20250301T093000 and a fresh one was started."
            : ""
    }
    QtObject {
        id: sampleModel
        signal changed()
        property var controller: sampleController
        property var store: sampleStore
        property var attention: page.empty ? [] : [
            { canonicalKey: "5550102030", displayName: "Maya Lindqvist", handle: "+15550102030", targetFrequencyDays: 7, snoozed: false, status: "due", hasInfo: true, isOverdue: true, lastContactedDays: 23 },
            { canonicalKey: "5550104444", displayName: "Theo Park", handle: "+15550104444", targetFrequencyDays: 14, snoozed: false, status: "due", hasInfo: true, isOverdue: true, lastContactedDays: null }
        ]
        property var inTouch: page.empty ? [] : [
            { canonicalKey: "5550107777", displayName: "Ines Duarte", handle: "+15550107777", targetFrequencyDays: 30, snoozed: false, status: "inTouch", hasInfo: true, isOverdue: false, lastContactedDays: 4 }
        ]
        property var markers: page.empty
            ? [ { id: "add-signal", label: "ADD", status: "candidate", shape: 0, seed: 0.1 }, { id: "set-cadence", label: "SET", status: "unknown", shape: 3, seed: 1.1 }, { id: "orbit", label: "ORBIT", status: "unknown", shape: 5, seed: 2.1 } ]
            : [ { id: "5550102030", label: "MAYA", status: "due", shape: 0, seed: 0 }, { id: "5550104444", label: "THEO", status: "due", shape: 1, seed: 0.71 }, { id: "5550107777", label: "INES", status: "inTouch", shape: 2, seed: 1.42 } ]
        property var freshRecommendations: page.empty ? [] : [
            { id: "+15550108888|Rafa Moreno", name: "Rafa Moreno", bestHandle: "+15550108888", why: "You text most weeks, and call now and then", startFrequencyDays: 14 }
        ]
        property int dueCount: attention.length
        property int orbitCount: attention.length + inTouch.length
        property int recommendedCount: freshRecommendations.length
        property bool showInTouch: true
        property string inTouchSort: "alphabetical"
        property var frequencies: [ { days: 3, label: "Every few days" }, { days: 7, label: "Weekly" }, { days: 14, label: "Biweekly" }, { days: 30, label: "Monthly" } ]
        function createGame(owner) { return null }
        function syncFriends(game) {}
        function openConversation(handle) {}
        function quietLabel(days) { return days + " days" }
        property var contactSearch: null
        property var selectedMatch: ({})
        property bool selectedLoading: false
        property string selectedContextLine: ""
        property int selectedStartDays: 7
        function glyphShape(key) { return key.length % 6 }
        function shortFrequencyLabel(days) { return days === 7 ? "1w" : days === 14 ? "2w" : days === 30 ? "1mo" : days + "d" }
        function terseAgo(days) { return days + "d ago" }
        function matchOnList(handle) { return false }
        function frequencyLabel(days) { return days === 7 ? "Weekly" : days === 14 ? "Biweekly" : days === 30 ? "Monthly" : "Every " + days + " days" }
    }

    states: [
        State { name: "screen"; PropertyChanges { target: loader; sourceComponent: screen } },
        State { name: "empty"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; empty: true } },
        State { name: "noHistory"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; noHistory: true } },
        State { name: "storeError"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; storeError: true } },
        State { name: "intro"; PropertyChanges { target: loader; sourceComponent: intro } }
    ]

    Loader { id: loader; anchors.fill: parent }
    Component { id: screen; KeepTabsView { model: sampleModel } }
    Component { id: intro; KeepTabsIntroView { actions: ({ onContinue: function() {}, onCancel: function() {} }) } }
}
