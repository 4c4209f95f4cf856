import QtQuick
import Zarvo.Design
import Zarvo.WorkPersonal

// The Work/Personal screens over sample data: the pane with the schedule on; the sorter sheet
// mid-walk with an AI hint and a flash; its completion panel; the work-description sheet; and
// the intro card.
Item {
    id: page
    width: 1000
    height: 1500
    property string screen: "pane"

    states: [
        State { name: "pane"; PropertyChanges { target: page; screen: "pane" } },
        State { name: "sorter"; PropertyChanges { target: page; screen: "sorter" } },
        State { name: "sorterComplete"; PropertyChanges { target: page; screen: "sorterComplete" } },
        State { name: "profession"; PropertyChanges { target: page; screen: "profession" } },
        State { name: "intro"; PropertyChanges { target: page; screen: "intro" } }
    ]

    QtObject {
        id: sampleStore
        property bool enabled: true
        property string workDescription: page.screen === "profession" ? "" : "Product designer; studio clients"
        property string status: "AI sorted 5 of 8; 3 left for you."
        property bool scheduleOn: true
        property var scheduleWeekdays: [2, 3, 4, 5, 6]
        property int scheduleStartMinutes: 540
        property int scheduleEndMinutes: 1020
        property string lastError: ""
        function toggleWeekday(day) {}
    }
    QtObject {
        id: sampleSorter
        property bool presented: page.screen === "sorter" || page.screen === "sorterComplete"
        property bool introDone: true
        property bool complete: page.screen === "sorterComplete"
        property bool hasSortState: true
        property bool canGoBack: true
        property string codename: "Cold Harbor"
        property string codenameReadout: "0xE4BDC3"
        property string currentReadout: complete ? "" : "0x6E0E41"
        property var current: ({
            id: "imessage-2", title: "Dr. Ann Lee", subtitle: "+1 (555) 010-0101", whatsapp: false, monogram: "DA",
            fileNumber: 2, total: 7, percent: 14, loading: false,
            messages: [
                { sender: "Dr. Ann Lee", body: "Your results are in, nothing to worry about." },
                { sender: "You", body: "Thank you! Should I book a follow-up?" },
                { sender: "Dr. Ann Lee", body: "Yes, in about six weeks." }
            ]
        })
        property string aiHint: "AI suspects Business (88%) \u2014 clinic appointment messages"
        property string aiHintAccessible: "AI suggestion: Business, 88 percent confident"
        property bool feedbackShown: true
        property string feedbackTitle: "Marked Work"
        property string feedbackSymbol: "briefcase"
        property string feedbackLabel: "work"
        function digitField(w, h, c) {
            const cols = Math.floor(w / c), rows = Math.floor(h / c)
            const out = []
            for (let i = 0; i < (rows + 1) * (cols + 1); ++i)
                out.push((i * 2654435761) % 2147483647)
            return out
        }
        function apply(label) {}
        function skip() {}
        function goBack() {}
        function close() {}
        function finishIntro() {}
    }
    QtObject {
        id: samplePane
        property var store: sampleStore
        property var sorter: sampleSorter
        property string query: ""
        property bool aiAvailable: true
        property bool runningAIFirstPass: false
        property bool professionPresented: page.screen === "profession"
        property bool runAfterProfession: false
        property bool canEditProfession: true
        property string sortingStatusLine: "AI sorted 5 of 8; 3 left for you."
        property var labelOptions: [
            { value: "work", title: "Work" }, { value: "personal", title: "Personal" }, { value: "both", title: "Both" },
            { value: "neither", title: "Neither" }, { value: "business", title: "Business" }, { value: "spam", title: "Spam" },
            { value: "unknown", title: "Unknown" }
        ]
        property var weekdayLetters: [
            { day: 1, letter: "S" }, { day: 2, letter: "M" }, { day: 3, letter: "T" }, { day: 4, letter: "W" },
            { day: 5, letter: "T" }, { day: 6, letter: "F" }, { day: 7, letter: "S" }
        ]
        property var rows: [
            { id: "imessage-1", title: "Maya Chen", subtitle: "", whatsapp: false, monogram: "MC", label: "personal" },
            { id: "whatsapp-2", title: "Studio Nord", subtitle: "+49 151 1234 5678", whatsapp: true, monogram: "SN", label: "work" },
            { id: "imessage-3", title: "Pharmacy", subtitle: "72345", whatsapp: false, monogram: "P", label: "business" },
            { id: "imessage-4", title: "Jordan Reyes", subtitle: "jordan@example.com", whatsapp: false, monogram: "JR", label: "unknown" }
        ]
        function appear() {}
        function scheduleActiveNow() { return true }
        function weekdayName(day) { return ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"][day - 1] }
        function scheduleFieldDate(minutes) { return new Date(2026, 2, 4, Math.floor(minutes / 60), minutes % 60) }
        function scheduleFieldMinutes(date) { return date.getHours() * 60 + date.getMinutes() }
        function startSorting() {}
        function requestAIFirstPass() {}
        function editProfession() {}
        function submitProfession(text) { return true }
        function cancelProfession() {}
        function setLabel(id, label) {}
    }

    WorkPersonalView {
        anchors.fill: parent
        visible: page.screen !== "intro"
        model: samplePane
    }
    RorivazirIntroView {
        visible: page.screen === "intro"
        width: 560
        height: 560
        actions: ({})
    }
}
