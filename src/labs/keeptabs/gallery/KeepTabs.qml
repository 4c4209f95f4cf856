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
        function screenBuilt() {}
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
        // The arcade kit on its own: labels, buttons, glyphs, markers, the two permission cards.
        State { name: "kit"; PropertyChanges { target: loader; sourceComponent: kit } },
        State { name: "screen"; PropertyChanges { target: loader; sourceComponent: screen } },
        State { name: "empty"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; empty: true } },
        State { name: "noHistory"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; noHistory: true } },
        State { name: "storeError"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; storeError: true } },
        State { name: "intro"; PropertyChanges { target: loader; sourceComponent: intro } }
    ]

    Loader { id: loader; anchors.fill: parent }
    Component { id: screen; KeepTabsView { model: sampleModel } }
    Component { id: intro; KeepTabsIntroView { actions: ({ onContinue: function() {}, onCancel: function() {} }) } }
    Component {
        id: kit
        Rectangle {
            color: Arcade.background
            Column {
                x: 24
                y: 24
                width: 560
                spacing: 18
                ArcadeSectionLabel { width: parent.width; text: "YOUR ORBIT"; count: 0 }
                ArcadeSectionLabel { width: parent.width; text: "RECOMMENDED TO ADD" }
                Row {
                    spacing: 10
                    ArcadeButton { variant: "primary"; text: "Add" }
                    ArcadeButton { variant: "primary"; text: "Add"; enabled: false }
                    ArcadeButton { variant: "secondary"; text: "Refresh"; symbol: "arrow.clockwise" }
                    ArcadeButton { variant: "secondary"; text: "Dismiss"; enabled: false }
                    ArcadeButton { variant: "primary"; size: "small"; text: "Allow..." }
                    ArcadeButton { variant: "secondary"; size: "small"; text: "Recheck" }
                }
                Repeater {
                    model: [ "due", "inTouch", "snoozed", "candidate", "unknown" ]
                    delegate: Row {
                        required property string modelData
                        spacing: 10
                        Repeater {
                            model: 6
                            delegate: ArcadeStatusGlyph {
                                required property int index
                                status: parent.modelData
                                shape: index
                            }
                        }
                        Repeater {
                            model: 6
                            delegate: ArcadeOrbitMarkerView {
                                required property int index
                                phase: 0.3
                                marker: ({ id: String(index), label: "MAYA", status: parent.modelData, shape: index, seed: 0 })
                            }
                        }
                    }
                }
                ArcadeAccessCard {
                    width: parent.width
                    height: implicitHeight
                    gate: QtObject {
                        property bool cardShown: true
                        property real spacing: 14
                        property string explanation: "Didov reads the Messages database at ~/Library/Messages/chat.db, which this account cannot read. Give this account read access to that file; this card goes by itself once it can."
                        property string accessibleLabel: "Didov cannot read the Messages database."
                        property string settingsButtonText: ""
                    }
                }
                ArcadeContactsBanner {
                    width: parent.width
                    banner: QtObject {
                        property bool shown: true
                        property string headlineText: "Contacts access denied"
                        property string bodyText: "The address book at ~/.local/share/contacts cannot be read. Then click Recheck."
                        property string primaryButtonText: "Show in Files"
                        property bool recheckShown: true
                    }
                }
            }
        }
    }
}
