import QtQuick
import Zarvo.Recap

// The recap's kit: the intro card, the toolbar buttons (prominent, plain, disabled), a pill
// button and the checkbox with and without a subtitle, on and off.
Item {
    id: page
    width: 980
    height: 600

    Rectangle { anchors.fill: parent; color: "black" }
    ChatterfoldIntroView {
        x: 20; y: 20
        width: 520; height: 560
        actions: ({ onContinue: function() {}, onCancel: function() {} })
    }
    Rectangle {
        x: 560; y: 20
        width: 400; height: 560
        radius: 18
        clip: true
        KeldaraGradient { anchors.fill: parent }
        KeldaraGrain { anchors.fill: parent }
        Column {
            x: 24; y: 24
            width: parent.width - 48
            spacing: 16
            Row {
                spacing: 8
                KeldaraToolbarButton { text: "Share"; prominent: true }
                KeldaraToolbarButton { text: "Exit" }
                KeldaraToolbarButton { text: "Export"; prominent: true; enabled: false }
                KeldaraToolbarButton { text: "Open in Browser"; enabled: false }
            }
            KeldaraPillButton { width: parent.width; text: "Generate my Chatterfold." }
            KeldaraPillButton { width: parent.width; text: "Disabled"; enabled: false }
            KeldaraCheckbox { width: parent.width; title: "Include contact names"; subtitle: "Turn off for a version safe to share publicly."; checked: true }
            KeldaraCheckbox { width: parent.width; title: "Include contact names"; checked: false }
            KeldaraCheckbox {
                width: parent.width
                title: "A long subtitle"
                subtitle: "This subtitle runs on and on so that it has to wrap onto more than one line instead of being cut off at the edge of the card."
                checked: false
            }
        }
    }
}
