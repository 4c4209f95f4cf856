import QtQuick
import Zarvo.Console
import Zarvo.Design

// The whole console window: Messages with the rail at rest, the rail expanded over the pane,
// the Schedule and History panes, and the About box over the console.
Item {
    id: page
    width: 1240
    height: 820

    ConsolePreviewModel {
        id: model
        historyItems: sampleHistory
        scheduleRows: sampleSchedule
    }

    states: [
        State { name: "messages"; PropertyChanges { target: model; normalizedSelection: "messages"; expanded: false } },
        State { name: "expanded"; PropertyChanges { target: model; normalizedSelection: "drafts"; expanded: true } },
        State { name: "schedule"; PropertyChanges { target: model; normalizedSelection: "scheduled"; expanded: false } },
        State { name: "history"; PropertyChanges { target: model; normalizedSelection: "history"; expanded: false } },
        State { name: "tool"; PropertyChanges { target: model; normalizedSelection: 'tool("eq")'; expanded: false } },
        State { name: "about"; PropertyChanges { target: model; normalizedSelection: "messages"; expanded: false; aboutShown: true } }
    ]

    Loader {
        id: loader
        anchors.fill: parent
        property string key: model.normalizedSelection
        onKeyChanged: Qt.callLater(function () { loader.active = false; loader.active = true })
        sourceComponent: ConsoleView {
            controller: model
            previewHoveredItem: model.expanded ? "scheduled" : ""
        }
    }
}
