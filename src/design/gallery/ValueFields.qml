import QtQuick
import Zarvo.Design

// Date-time fields (both parts, date only, time only) and stepper fields at and between bounds.
GalleryPage {
    id: page
    contentWidth: 360
    property date when: new Date(2026, 2, 5, 15, 7)
    property bool open: false

    states: [
        State { name: "default" },
        State { name: "picker"; PropertyChanges { target: page; open: true } }
    ]

    GalleryLabel { text: "DATE AND TIME" }
    DSDateTimeField {
        id: both
        width: parent.width
        title: "Send at"
        selection: page.when
        showingPicker: page.open
        onEdited: value => page.when = value
    }
    Item { width: 1; height: page.open ? 150 : 0 }
    DSDateTimeField { width: parent.width; title: "Birthday"; selection: page.when; showsTime: false }
    DSDateTimeField { width: parent.width; title: "Quiet hours start"; selection: page.when; showsDate: false }

    GalleryLabel { text: "STEPPER" }
    DSStepperField { width: parent.width; title: "Look back"; value: 3; from: 1; to: 12; suffix: "weeks" }
    DSStepperField { width: parent.width; title: "At the lower bound"; value: 0; from: 0; to: 5 }
    DSStepperField { width: parent.width; title: "Single number"; value: 1200; from: 1200; to: 1200; suffix: "ms" }
}
