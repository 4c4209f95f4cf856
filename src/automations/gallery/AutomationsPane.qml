import QtQuick
import Zarvo.Design
import Zarvo.Automations

// The Automations pane in the states a user sees, over a sample model.
GalleryPage {
    id: page
    contentWidth: 1100

    QtObject {
        id: pane
        property var rows: []
        property bool isEmpty: rows.length === 0
        property string proposalLine: ""
        property string lastError: ""
        property string selectedID: ""
        property bool isEditing: false
        property string title: ""
        property string recipientName: ""
        property string recipientHandle: ""
        property string recipientQuery: ""
        property var contactRows: []
        property string bodyText: ""
        property string platform: "imessage"
        property string cadence: "weekly"
        property int recurrenceInterval: 1
        property var selectedWeekdays: [5]
        property date nextRunAt: new Date(2026, 0, 8, 10, 0)
        property string formError: ""
        property string headerTitle: isEditing ? "Edit automation" : "New automation"
        property var statusPill: ({})
        property string proposalNotice: ""
        property bool showsRecipientPill: recipientHandle !== ""
        property string searchHint: "Type at least two letters to search Contacts."
        property bool showsRecipientWarning: false
        property bool showsWhatsAppOffWarning: false
        property bool showsWeekdays: cadence === "weekly"
        property string cadenceUnitLabel: recurrenceInterval === 1 ? "week" : "weeks"
        property string recurrenceSummary: "Repeats weekly on Th. After each run, the next occurrence advances automatically."
        property bool canSave: false
        property string approveTitle: ""
        property string saveTitle: isEditing ? "Save Changes" : "Create Automation"
        property bool saveIsPrimary: true
        property string pauseTitle: ""
        property bool pauseEnabled: false
        property string historyEmptyText: "No send history yet."
        property var historyRows: []
        function shown() {}
        function select(id) {}
        function startNew() {}
        function chooseContact(i) {}
        function changeRecipient() {}
        function toggleWeekday(d) {}
        function save() {}
        function approve() {}
        function togglePause() {}
        function deleteSelected() {}
        function deleteAutomation(id) {}
        function setAutomationEnabled(id, e) {}
    }

    readonly property var sampleRows: [
        { id: "a1", title: "Mum", body: "Call you on Sunday?", platform: "imessage", state: "active", enabled: true,
          selected: false, symbol: "repeat", tint: "blue", schedule: "WEEKLY ON SUN · NEXT JAN 11, 2026 AT 10:00 AM",
          chip: "", failureNote: "" },
        { id: "a2", title: "Rent reminder", body: "Rent is due on Friday.", platform: "whatsapp", state: "awaiting",
          enabled: true, selected: true, symbol: "hand.raised.fill", tint: "amber",
          schedule: "MONTHLY · NEXT FEB 1, 2026 AT 9:00 AM", chip: "Needs approval", failureNote: "" },
        { id: "a3", title: "Team stand-up", body: "Stand-up notes are in the doc.", platform: "whatsapp", state: "paused",
          enabled: false, selected: false, symbol: "pause.circle", tint: "ink3",
          schedule: "DAILY · NEXT JAN 9, 2026 AT 8:30 AM", chip: "",
          failureNote: "Turn on WhatsApp in Settings before running this automation." }
    ]

    AutomationsView {
        width: 1100
        height: 1100
        model: pane
    }

    states: [
        State { name: "empty" },
        State {
            name: "proposal"
            PropertyChanges {
                target: pane
                rows: page.sampleRows
                proposalLine: "1 proposal need approval."
                selectedID: "a2"
                isEditing: true
                title: "Rent reminder"
                recipientName: "Sam Carter"
                recipientHandle: "+44 7700 900123"
                bodyText: "Rent is due on Friday."
                platform: "whatsapp"
                cadence: "monthly"
                statusPill: ({ label: "Needs approval", tint: "amber" })
                proposalNotice: "Proposed by Claude. Review and approve before it can run."
                showsWhatsAppOffWarning: true
                recurrenceSummary: "After each run, the next occurrence advances automatically."
                canSave: true
                approveTitle: "Approve Automation"
                saveIsPrimary: false
                pauseTitle: "Pause"
                historyEmptyText: ""
                historyRows: [
                    { id: "r1", label: "Sent", symbol: "checkmark.circle.fill", tint: "green",
                      dueLine: "Scheduled for Jan 1, 2026 at 9:00 AM", createdLine: "Created 7 days ago" },
                    { id: "r2", label: "Held in Messages", symbol: "pause.circle.fill", tint: "amber",
                      dueLine: "Scheduled for Dec 1, 2025 at 9:00 AM", createdLine: "" }
                ]
            }
        },
        State {
            name: "new-search"
            PropertyChanges {
                target: pane
                rows: page.sampleRows
                recipientQuery: "Sa"
                contactRows: [{ index: 0, id: "+15551234567|Sam Carter", name: "Sam Carter" },
                              { index: 1, id: "sam@example.com|Samira Lee", name: "Samira Lee" }]
                searchHint: ""
                selectedWeekdays: [2, 5]
                recurrenceInterval: 2
                recurrenceSummary: "Repeats every 2 weeks on M, Th. After each run, the next occurrence advances automatically."
            }
        }
    ]
}
