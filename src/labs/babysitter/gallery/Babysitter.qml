import QtQuick
import Zarvo.Design
import Zarvo.Babysitter

// The Babysitter screen over sample data: a roster with a selected sitter and an active request
// with two asks; empty, with the new request form; and the introduction card.
Item {
    id: page
    width: 1100
    height: 1000
    property bool empty: false

    QtObject {
        id: sampleSearch
        property string query: ""
        property var matches: []
        property bool noMatches: false
    }
    QtObject {
        id: sampleScreen
        property var contactSearch: sampleSearch
        property var partnerSearch: sampleSearch
        property var roster: page.empty ? [] : [
            { id: "+15550100001", name: "Ana Lima", subtitle: "$20/h \u00B7 +15550100001", rank: 1, isActive: true, selected: true },
            { id: "bea@example.com", name: "Bea Stone", subtitle: "bea@example.com", rank: 2, isActive: true, selected: false },
            { id: "+15550100003", name: "Cy Ortiz", subtitle: "+15550100003", rank: 3, isActive: false, selected: false }
        ]
        property string rosterSubtitle: roster.length + " saved"
        property bool hasSelection: !page.empty
        property string editRate: "$20/h"
        property string editTags: "CPR, drives"
        property string editNotes: "Knows the bedtime routine"
        property bool editActive: true
        property date startsAt: new Date(2026, 2, 7, 18, 0)
        property date endsAt: new Date(2026, 2, 7, 21, 0)
        property int startMinute: 1080
        property int endMinute: 1260
        property bool endsNextDay: false
        property string requestNote: ""
        property var selectedPartner: ({})
        property var requestOrder: []
        property bool hasActiveSitters: !page.empty
        property bool canCreateRequest: false
        property var timeSlots: [ { minutes: 1080, label: "6:00 PM" }, { minutes: 1260, label: "9:00 PM" } ]
        property bool hasActiveRequest: !page.empty
        property string paneSubtitle: page.empty ? "one active request at a time" : "waiting for reply"
        property string requestWindow: "Mar 7, 2026 \u00B7 6:00 PM-9:00 PM"
        property string requestStatusLine: "Waiting"
        property var requestPartner: ({ name: "Pat Lee", bestHandle: "pat@example.com" })
        property var currentSitter: ({ name: "Bea Stone", handle: "bea@example.com", rank: 2 })
        property bool stageAskEnabled: false
        property var outreaches: [
            { id: "o2", name: "Bea Stone", status: "waiting", open: true },
            { id: "o1", name: "Ana Lima", status: "declined", open: false }
        ]
        property string replyText: ""
        property string bannerText: page.empty ? "" : "Staged an ask for Bea Stone."
        property bool bannerIsError: false
        property var stats: page.empty ? [] : [
            { id: "+15550100001", name: "Ana Lima", tags: "CPR, drives", asks: "4", accept: "75%", typical: "6m" },
            { id: "bea@example.com", name: "Bea Stone", tags: "No tags", asks: "1", accept: "-", typical: "-" }
        ]
        function appeared() {}
        function selectProfile(id) {}
        function dragEntered(a, b) {}
    }
    QtObject {
        id: samplePane
        function createScreen(owner) { return sampleScreen }
    }

    states: [
        State { name: "screen"; PropertyChanges { target: loader; sourceComponent: screen } },
        State { name: "empty"; PropertyChanges { target: loader; sourceComponent: screen } PropertyChanges { target: page; empty: true } },
        State { name: "intro"; PropertyChanges { target: loader; sourceComponent: intro } }
    ]

    Loader { id: loader; anchors.fill: parent }
    Component { id: screen; BabysitterView { model: samplePane } }
    Component { id: intro; BabysitterIntroView { actions: ({ onContinue: function() {}, onCancel: function() {} }) } }
}
