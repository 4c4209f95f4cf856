import QtQuick
import Zarvo.Design
import Zarvo.Birthdays

// The pixel kit, the Birthday Texts screen over sample rows (list, calendar, failed), and the
// introduction card.
Item {
    id: page
    width: 900
    height: 1300
    property string screenState: "loaded"
    property int mode: 0

    function sampleRow(name, days, when, extra) {
        var r = { id: "+1555|" + name + "|06-14", name: name, daysUntil: days, ageTurning: null, pinned: true, muted: false,
            reasons: [], nextOccurrence: "2026-06-14", spoken: "June 14", tileMonth: "JUN", tileDay: "14",
            approvedWhen: when, suggestionWhen: when.toLowerCase(), tailSubtitle: when.toLowerCase(), tertiary: "",
            canOpen: true, canSchedule: true, summary: name, busy: false, tint: name.length % 3, initials: name.charAt(0) }
        for (var k in extra) r[k] = extra[k]
        return r
    }

    QtObject {
        id: sampleModel
        property string state: page.screenState
        property string failureMessage: "The birthday engine isn't bundled in this build yet."
        property bool signalsAvailable: page.mode === 1
        property var approved: [
            page.sampleRow("Maya Lindqvist", 0, "Today", { ageTurning: 30, tertiary: "sister \u00B7 loves jazz" }),
            page.sampleRow("Theo Park", 6, "in 6 days \u00B7 Tuesday", { canSchedule: false, busy: true })
        ]
        property var suggestions: [
            page.sampleRow("Ines Duarte", 1, "Tomorrow", { pinned: false, reasons: ["On your list last year", "You wished them in 2025", "Texts most weeks"] })
        ]
        property var otherUpcoming: [ page.sampleRow("Rafa Moreno", 12, "in 12 days \u00B7 Friday", { pinned: false, tailSubtitle: "in 12 days \u00B7 Friday \u00B7 turns 41" }) ]
        property var dismissed: [ page.sampleRow("Sam Okafor", 20, "in 20 days \u00B7 Monday", { pinned: false, muted: true }) ]
        property var visibleGaps: [ { id: "+1777|Jo Kim", name: "Jo Kim", reasonsText: "You text often", birthdayText: "June 14", valid: true, busy: false } ]
        property int reminderCount: 1
        property int windowChoice: page.mode === 1 ? 2 : 0
        property int viewMode: page.mode
        property bool showDismissed: true
        property bool showManualAdd: true
        property int monthOffset: 0
        property string monthTitle: "June 2026"
        property var calendarCells: {
            var cells = [{ blank: true }]
            for (var d = 1; d <= 30; ++d)
                cells.push({ blank: false, day: d, marked: d === 14 || d === 21, line: d === 14 ? "Maya" : d === 21 ? "2 \uD83C\uDF82" : "",
                    tooltip: "", label: String(d) })
            return cells
        }
        property string contactQuery: "an"
        property var contactMatches: [ { id: "+1888|Ann Lee", name: "Ann Lee", hasHandle: true, birthdayText: "1990-06-14", busy: false },
            { id: "|Bo", name: "Bo", hasHandle: false, birthdayText: "", busy: false } ]
        property string searchAnnouncement: "2 matching contacts"
        function screenBuilt() {}
        function appeared() {}
        function refreshAll() {}
        function interpretation(text) {
            if (text.trim().length === 0) return { shown: false }
            return text === "June 14" || text === "1990-06-14" ? { shown: true, valid: true, text: "\u2192 June 14", accessibleName: "Will save as June 14" }
                                      : { shown: true, valid: false, text: "Try June 14, 6/14/90, or 1990-06-14.", accessibleName: "" }
        }
        function prefill(text) { return { year: 2026, month: 6, day: 14, includeYear: false } }
        function writeBack(date, includeYear) { return "06-14" }
        function dateParses(text) { return text.length > 0 }
    }

    states: [
        State { name: "kit"; PropertyChanges { target: loader; sourceComponent: kit } },
        State { name: "screen"; PropertyChanges { target: loader; sourceComponent: screen } },
        State { name: "calendar"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; mode: 1 } },
        State { name: "failed"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; screenState: "failed" } },
        State { name: "intro"; PropertyChanges { target: loader; sourceComponent: intro } },
        State { name: "noAccess"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; gateShown: true } }
    ]

    // A stand-in access gate: the card shows only in the "noAccess" state.
    property bool gateShown: false
    QtObject {
        id: sampleGate
        property bool cardShown: page.gateShown
        property real spacing: 14
        property string title: "Allow access to your messages"
        property string explanation: "Birthday Texts reads your Messages history locally, on this computer. The Messages database /home/sam/Library/Messages/chat.db is not readable by this account: give this account read access to it, then come back. This updates on its own."
        property string accessibleLabel: "Birthday Texts can't read your Messages history: /home/sam/Library/Messages/chat.db is not readable by this account."
        property string settingsButtonText: ""
    }

    Loader { id: loader; anchors.fill: parent }
    Component { id: screen; BirthdayToolView { model: sampleModel; accessGate: sampleGate } }
    Component { id: intro; BirthdayIntroView { actions: ({ onContinue: function() {}, onCancel: function() {} }) } }
    Component {
        id: kit
        Rectangle {
            color: Pixel.colours(Appearance.dark).canvas
            Column {
                x: 24
                y: 24
                spacing: 18
                Row {
                    spacing: 14
                    PixelButton { variant: "primary"; text: "Build my list"; symbol: "birthday.cake" }
                    PixelButton { variant: "secondary"; text: "Show reminders again"; symbol: "arrow.uturn.backward" }
                    PixelButton { variant: "ghost"; text: "Remind me later" }
                    PixelButton { variant: "primary"; text: "Disabled"; enabled: false }
                    PixelButton { variant: "secondary"; iconOnly: true; symbol: "ellipsis" }
                }
                Row {
                    spacing: 10
                    PixelChip { text: "APPROVED"; tone: "yellow" }
                    PixelChip { text: "REVIEW"; tone: "blue" }
                    PixelChip { text: "MISSING DATES"; tone: "orange" }
                    PixelChip { text: "ARCHIVE"; tone: "neutral" }
                }
                PixelSegmented { width: 360; options: [{ label: "Next 30 days" }, { label: "Next 90 days" }, { label: "All year" }]; selection: 1 }
                PixelSegmented { width: 220; options: [{ label: "List", symbol: "list.bullet" }, { label: "Calendar", symbol: "calendar" }] }
                Row {
                    spacing: 16
                    PixelCakeBadge {}
                    PixelCake { cell: 6 }
                    PixelSprinkleRule { anchors.verticalCenter: parent.verticalCenter }
                    PixelDateTile { month: "MAR"; day: "6" }
                    PixelDateTile { month: "JUN"; day: "14"; highlighted: true }
                    BirthdayAvatar { initials: "MA"; tint: 0 }
                    BirthdayAvatar { initials: "S"; tint: 1 }
                    BirthdayAvatar { initials: "AL"; tint: 2 }
                    BirthdayAvatar { systemImage: "person.crop.circle.badge.questionmark" }
                }
                PixelDateEntryField { tool: sampleModel; text: "June 14"; accessibleLabel: "Birthday for Jo" }
                PixelDateEntryField { tool: sampleModel; text: "13/40"; accessibleLabel: "Birthday for Bo" }
                ReasonChips { width: 500; reasons: ["On your list last year", "You wished them in 2025", "Texts most weeks"] }
            }
        }
    }
}
