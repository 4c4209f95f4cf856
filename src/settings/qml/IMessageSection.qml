import QtQuick
import Zarvo.Design

// The iMessage transport card: the switch over the settings store and, while on, the reader
// service row.
TransportCard {
    id: card
    objectName: "imessageSection"
    property var section
    platform: "imessage"
    title: "iMessage"
    transportEnabled: section ? section.imessageEnabled : false
    onEnabledEdited: value => section.imessageEnabled = value

    ServiceRow {
        objectName: "imessageDaemonRow"
        words: card.section ? card.section.imessageDaemonLabel : ""
        tone: card.section ? card.section.imessageDaemonColor : "gray"
        showRestart: card.section ? card.section.imessageCrashLooping : false
        onRestartRequested: card.section.restartIMessage()
    }
}
