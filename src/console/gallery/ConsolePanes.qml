import QtQuick
import Zarvo.Console
import Zarvo.Design

// The History and Schedule panes with rows, and empty.
Item {
    id: page
    width: 900
    height: 760
    property bool empty: false

    ConsolePreviewModel {
        id: preview
        historyItems: page.empty ? [] : sampleHistory
        scheduleRows: page.empty ? [] : sampleSchedule
        scheduleError: page.empty ? "" : "Sam Okafor: WhatsApp isn't connected. Open Settings to reconnect."
    }

    states: [
        State { name: "history"; PropertyChanges { target: loader; sourceComponent: historyPane } },
        State { name: "historyEmpty"; PropertyChanges { target: loader; sourceComponent: historyPane }
                                      PropertyChanges { target: page; empty: true } },
        State { name: "schedule"; PropertyChanges { target: loader; sourceComponent: schedulePane } },
        State { name: "scheduleEmpty"; PropertyChanges { target: loader; sourceComponent: schedulePane }
                                       PropertyChanges { target: page; empty: true } }
    ]

    Loader { id: loader; anchors.fill: parent }
    Component { id: historyPane; HistoryPane { model: preview.historyFeed } }
    Component { id: schedulePane; ScheduledPane { model: preview.scheduleModel } }
}
