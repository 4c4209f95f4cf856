import QtQuick
import Zarvo.DeepRead

// The Deep Read panel in each of its states over stand-in controllers: the invitation with and
// without a cost line, reading, failed, the four cards (full edition and recap-only) and closed.
Item {
    id: page
    width: 900
    height: 420

    states: [
        State { name: "idle"; PropertyChanges { target: sample; kind: "idle"; cost: "Est. $0.01-$0.03 per read" } },
        State { name: "idleNoKey"; PropertyChanges { target: sample; kind: "idle"; cost: "" } },
        State { name: "loading"; PropertyChanges { target: sample; kind: "loading"; text: "Reading a year of texting metadata\u2026" } },
        State { name: "failed"; PropertyChanges { target: sample; kind: "failed"; text: "Add a Claude or ChatGPT API key in Settings first." } },
        State { name: "ready"; PropertyChanges { target: sample; kind: "ready" } },
        State { name: "readyRecapOnly"; PropertyChanges { target: sample; kind: "ready"; full: false } },
        State { name: "collapsed"; PropertyChanges { target: sample; kind: "ready"; open: false } }
    ]

    QtObject {
        id: sample
        property string kind: "idle"
        property string text: ""
        property string cost: ""
        property bool full: true
        property bool open: true
    }

    QtObject {
        id: sampleController
        readonly property string stateKind: sample.kind
        readonly property string stateText: sample.text
        readonly property bool isBusy: sample.kind === "loading"
        readonly property var insights: sample.kind === "ready" ? ({
            traits: ["lowercase loyalist", "period-free since birth", "double-texter", "late-night replier"],
            summary: "You text in short lowercase bursts and rarely end on punctuation.",
            headline: "Replies in 14 minutes, ghosts 3 threads",
            roast: "Three people are still waiting on that 'haha wait'.",
            archetype: "Midnight Minimalist",
            evidence: "Median message of 23 characters, most sent after 9 pm.",
            score: 62,
            oneLiner: "Work-you writes full sentences; weekend-you writes vibes."
        }) : ({})
        function generate(force) {}
    }

    QtObject {
        id: sampleHost
        property QtObject controller: sampleController
        property bool expanded: sample.open
        readonly property string costLine: sample.cost
        readonly property string readAge: "read 2 hr. ago"
        readonly property bool showsTeeUps: sample.full
        readonly property string privacyLine: "Aggregate stats + message metadata only \u2014 message bodies never leave this computer."
        function appear() {}
        function openItem(item) {}
    }

    ChatterfoldDeepReadPanel {
        width: parent.width
        host: sampleHost
    }
}
