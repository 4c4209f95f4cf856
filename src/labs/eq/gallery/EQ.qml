import QtQuick
import Zarvo.Design
import Zarvo.EQ

// The office kit, the EQ screen over sample people (no person, a person with a preview, a
// finished report, no key) and the introduction card.
Item {
    id: page
    width: 1200
    height: 1500
    property bool chosen: false
    property bool withReport: false
    property bool keySaved: true
    Binding { target: Office; property: "dark"; value: page.Appearance.dark; when: page.Window.window !== null; restoreMode: Binding.RestoreNone }

    QtObject {
        id: sampleModel
        property var people: [
            { id: 1, displayName: "Ana Lima", handle: "+15550100001", countText: "412 MSG", timeText: "2 HR. AGO", selected: page.chosen },
            { id: 2, displayName: "Ben Okafor", handle: "ben@example.com", countText: "96 MSG", timeText: "3 DAYS AGO", selected: false },
            { id: 3, displayName: "Cleo", handle: "+15550100003", countText: "8 MSG", timeText: "5 WK. AGO", selected: false }
        ]
        property var filteredPeople: people
        property string search: ""
        property bool hasSelectedPerson: page.chosen
        property string personLabel: page.chosen ? "Ana Lima" : "Choose a person"
        property string heading: page.chosen ? "What's on your mind about Ana Lima?" : "What's on your mind?"
        property string generateLabel: "Generate Report"
        property bool canGenerate: page.chosen && page.keySaved
        property bool isBusy: false
        property bool hasKey: page.keySaved
        property string statusLabel: page.withReport ? "Updated 2 min. ago" : "Ready"
        property string privacyText: page.keySaved
            ? "EQ sends selected raw excerpts from the chosen iMessage thread to your Claude or ChatGPT model. Reports are sampled reflections, not verdicts or diagnoses; AI can miss context or make mistakes. It stores the generated report only in this app session."
            : "Add a Claude or ChatGPT API key in Settings to generate EQ reports."
        property var relationshipOptions: ["Close friend", "Friend", "Romantic partner", "Spouse / partner", "Family", "Parent", "Sibling", "Coworker", "Acquaintance", "Other"]
        property string relationshipType: page.chosen ? "Other" : "Friend"
        property string customRelationship: "my old coach"
        property bool showsCustomRelationship: page.chosen
        property var depthOptions: ["Recent", "Past year", "Thread arc"]
        property string contextDepth: "Thread arc"
        property string depthNote: "Samples older, middle, and recent messages from the full thread. Best for long relationships, but still an excerpt."
        property string costLine: page.keySaved ? "Claude claude-sonnet-4-5. Estimated cost: $0.26-$0.50." : ""
        property var categoryTabs: [
            { name: "Connection", symbol: "person.2", selected: true },
            { name: "Conflict & Repair", symbol: "arrow.triangle.2.circlepath", selected: false },
            { name: "Support", symbol: "heart", selected: false },
            { name: "Boundaries", symbol: "shield", selected: false },
            { name: "Celebration & Play", symbol: "party.popper", selected: false },
            { name: "Growth", symbol: "leaf", selected: false }
        ]
        readonly property string who: page.chosen ? "Ana Lima" : "them"
        property var presetRows: [
            { id: "better-friend", title: "Better to them", selected: true,
              prompt: "How could I be better to " + who + ", given the kind of relationship we actually seem to have?" },
            { id: "bids", title: "Bids I miss", selected: false,
              prompt: "Where is " + who + " making bids for attention, support, play, repair, or help, and how am I responding?" },
            { id: "closeness-moments", title: "What brings us close", selected: false,
              prompt: "Which exchanges with " + who + " seem to bring us closest, and what made those moments work?" },
            { id: "who-reaches-out", title: "Who reaches out", selected: false,
              prompt: "How balanced is the reaching-out between " + who + " and me, and what does that pattern suggest about how each of us starts connection?" }
        ]
        property string promptLine: "How could I be better to " + (page.chosen ? "Ana Lima" : "{person}") + ", given the kind of relationship we actually seem to have?"
        property string contextLine: "Context: " + (page.chosen ? "my old coach" : "Friend")
        property var focusChips: ["Bids", "Responsiveness", "Reciprocity", "Care", "Repair"]
        property var previewRows: page.chosen ? [
            { id: 1, fromMe: false, sender: "Ana Lima", body: "Did you get home ok last night?" },
            { id: 2, fromMe: true, sender: "You", body: "Yes! Thanks for dinner, it was lovely" },
            { id: 3, fromMe: false, sender: "Ana Lima", body: "Anytime. Also - the interview is Thursday, wish me luck" },
            { id: 4, fromMe: true, sender: "You", body: "You'll be great. Want to prep on Wednesday?" }
        ] : []
        property string report: page.withReport ? "# Short Read\nYou show up reliably." : ""
        property string reportRichText: "<span style=\"white-space: pre-wrap\"># Short Read<br>You show up <b>reliably</b> for the big moments, and Ana notices.<br><br>## Evidence Quality<br>A sampled excerpt of 260 messages; <i>phone calls are invisible here</i>.<br><br>## 3 Thoughtful Moves<br>- Ask about the <code>Thursday</code> interview before she brings it up.</span>"
        function appear() {}
        function refresh() {}
        function selectPerson(id) {}
        function selectPreset(id) {}
        function generate() {}
        function copyReport() {}
    }

    states: [
        State { name: "kit"; PropertyChanges { target: loader; sourceComponent: kit } },
        State { name: "empty"; PropertyChanges { target: loader; sourceComponent: screen } },
        State { name: "chosen"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; chosen: true } },
        State { name: "report"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; chosen: true; withReport: true } },
        State { name: "nokey"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; keySaved: false } },
        State { name: "intro"; PropertyChanges { target: loader; sourceComponent: intro } }
    ]

    Loader { id: loader; anchors.fill: parent }
    Component { id: screen; EQView { model: sampleModel } }
    Component { id: intro; EQIntroView { actions: ({ onContinue: function() {}, onCancel: function() {} }) } }
    Component {
        id: kit
        Rectangle {
            color: Office.canvasTop
            Column {
                x: 28
                y: 28
                spacing: 22
                Row {
                    spacing: 14
                    OfficeButton { variant: "primary"; symbol: "wand.and.stars"; text: "Generate Report" }
                    OfficeButton { variant: "secondary"; symbol: "arrow.clockwise"; text: "Refresh" }
                    OfficeButton { variant: "primary"; text: "Disabled"; enabled: false }
                    OfficeButton { variant: "secondary"; text: "Disabled"; enabled: false }
                }
                Row {
                    spacing: 14
                    OfficeMenuPicker { width: 220; title: "Relationship"; options: ["Friend", "Other"]; selection: "Friend" }
                    OfficeMenuPicker { width: 220; title: "Relationship"; options: ["Friend"]; selection: "Not listed" }
                    OfficeSegmentedControl { width: 360; options: ["Recent", "Past year", "Thread arc"]; selection: "Past year" }
                }
                Row {
                    spacing: 24
                    OfficePlant { size: 48 }
                    OfficePlant { size: 36 }
                    OfficeInput { width: 260; placeholderText: "Search people" }
                }
                Row {
                    spacing: 24
                    OfficeCard { width: 320; implicitHeight: 90; Text { text: "A card on paper"; font: Office.label; color: Office.ink } }
                    OfficeLegalPad { width: 320; implicitHeight: 160; topPadding: 56
                        Text { text: "A note on the first rule"; font: Office.sectionSerif; color: Office.ink2 } }
                    OfficeLegalPad { width: 200; implicitHeight: 68; Text { text: "Short pad"; font: Office.caption; color: Office.ink2 } }
                }
            }
        }
    }
}
