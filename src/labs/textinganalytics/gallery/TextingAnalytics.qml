import QtQuick
import Zarvo.TextingAnalytics

// The analytics dashboard on a sample report, before its first state, while the engine runs,
// after a database failure, and the introduction card.
Item {
    id: page
    width: 1100
    height: 2200

    states: [
        State { name: "report"; PropertyChanges { target: loader; sourceComponent: dashboard; paneState: "report" } },
        State { name: "empty"; PropertyChanges { target: loader; sourceComponent: dashboard; paneState: "empty" } },
        State { name: "generating"; PropertyChanges { target: loader; sourceComponent: dashboard; paneState: "generating" } },
        State { name: "failure"; PropertyChanges { target: loader; sourceComponent: dashboard; paneState: "failure" } },
        State { name: "intro"; PropertyChanges { target: loader; sourceComponent: intro } }
    ]

    Loader { id: loader; anchors.fill: parent; property string paneState: "report" }
    Component {
        id: dashboard
        TextingAnalyticsView { model: TextingAnalyticsGallerySamples.pane(loader.paneState) }
    }
    Component { id: intro; TextingAnalyticsIntroView { actions: ({ onContinue: function() {}, onCancel: function() {} }) } }
}
