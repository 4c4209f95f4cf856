import QtQuick
import Zarvo.Recap

// The recap's lobby over a stand-in model: before a run, while the engine reads, after a failed
// run with a long reason, in the recap-only edition, and with the names choice off.
Item {
    id: page
    width: 640
    height: 900

    states: [
        State { name: "idle" },
        State { name: "generating"; PropertyChanges { target: sample; stateKind: "generating" } },
        State {
            name: "failed"
            PropertyChanges {
                target: sample; stateKind: "failed"
                failureReason: "The Chatterfold engine couldn't read your Messages database. It is not readable by this account: give this account read access to it, then try again."
            }
        },
        State { name: "recapOnlyNamesOff"; PropertyChanges { target: sample; showsContinueSetup: true; includeNames: false } }
    ]

    QtObject {
        id: sample
        property string stateKind: "idle"
        readonly property bool generating: stateKind === "generating"
        readonly property bool failed: stateKind === "failed"
        property string failureReason: ""
        property bool showsAccessSettingsButton: false
        property string accessSettingsButtonText: ""
        property bool includeNames: true
        property bool showsContinueSetup: false
        readonly property string kicker: "chatterfold \u00B7 chatterfold.example"
        readonly property QtObject accessGate: null
        function generate() {}
        function continueSetup() {}
    }

    Rectangle { anchors.fill: parent; color: "black" }
    ChatterfoldLobby {
        anchors.fill: parent
        lobby: sample
    }
}
