import QtQuick
import Zarvo.Design

// Segmented control, menu picker, checkbox and switch, on and off, enabled and disabled.
GalleryPage {
    id: page
    contentWidth: 420
    property string span: "week"
    property bool on: true

    states: [
        State { name: "default" },
        State { name: "alternate"; PropertyChanges { target: page; span: "all"; on: false } }
    ]

    GalleryLabel { text: "SEGMENTED CONTROL" }
    DSSegmentedControl {
        width: parent.width
        options: ["day", "week", "month", "all"]
        selection: page.span
        label: o => ({ day: "Day", week: "Week", month: "Month", all: "All time" })[o]
        icon: o => o === "all" ? "clock.arrow.circlepath" : ""
        onEdited: value => page.span = value
    }
    DSSegmentedControl {
        width: 220
        options: ["a", "b"]
        selection: "none"
        label: o => o === "a" ? "Nothing selected" : "A segment with a long title"
    }

    GalleryLabel { text: "MENU PICKER" }
    DSMenuPicker {
        width: parent.width
        title: "Model"
        options: ["fast", "balanced", "careful"]
        selection: page.on ? "balanced" : "careful"
        label: o => ({ fast: "Fast", balanced: "Balanced", careful: "Careful and slow" })[o]
    }

    GalleryLabel { text: "CHECKBOX" }
    DSCheckbox {
        width: parent.width
        title: "Send read receipts"
        subtitle: "Contacts see when you have read their messages. This explanation wraps onto a second line when it is long."
        isOn: page.on
        onEdited: value => page.on = value
    }
    DSCheckbox {
        width: parent.width
        title: "Disabled checkbox without a subtitle"
        isOn: !page.on
        enabled: false
    }

    GalleryLabel { text: "SWITCH" }
    // The switch is bare: each caller sets its own text beside it, as settings rows do.
    Repeater {
        model: [
            { title: "Notifications", on: true, enabled: true },
            { title: "Notifications", on: false, enabled: true },
            { title: "Disabled", on: true, enabled: false },
            { title: "Disabled", on: false, enabled: false }
        ]
        delegate: Item {
            id: switchRow
            required property var modelData
            width: page.contentWidth
            height: 28
            Text {
                anchors.left: parent.left
                anchors.right: toggle.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: switchRow.modelData.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: DS.font.settingsLabel
                color: Appearance.palette.ink
                opacity: switchRow.modelData.enabled ? 1 : 0.55
            }
            DSSwitch {
                id: toggle
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: switchRow.modelData.title
                isOn: switchRow.modelData.on === page.on
                enabled: switchRow.modelData.enabled
            }
        }
    }
}
