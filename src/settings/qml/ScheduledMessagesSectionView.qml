import QtQuick
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Settings

// "Scheduled messages": the quiet hours and the birthday defaults. `settings` is the run's
// SettingsStore, `times` a ScheduledMessagesModel over it.
SettingsCard {
    id: root
    required property var settings
    required property var times
    spacing: 12

    Text { text: "Scheduled messages"; font: DS.font.settingsLabel; color: root.pal.ink }
    DSCheckbox {
        objectName: "quietHoursBox"
        title: "Quiet hours"
        isOn: root.settings.quietHoursEnabled
        onEdited: (value) => root.settings.quietHoursEnabled = value
    }
    RowLayout {
        visible: root.settings.quietHoursEnabled
        spacing: 12
        DSDateTimeField {
            objectName: "quietFrom"
            title: "From"
            showsDate: false
            selection: root.times.quietStart
            onEdited: (value) => root.times.quietStart = value
        }
        DSDateTimeField {
            objectName: "quietTo"
            title: "To"
            showsDate: false
            selection: root.times.quietEnd
            onEdited: (value) => root.times.quietEnd = value
        }
    }
    Text {
        objectName: "quietCaption"
        Layout.fillWidth: true
        visible: root.settings.quietHoursEnabled
        text: SettingsWording.quietHoursCaption
        font: DS.font.settingsCaption
        color: root.pal.ink3
        wrapMode: Text.Wrap
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.pal.line }
    Text { text: "Birthday Reminders"; font: DS.font.settingsLabel; color: root.pal.ink }
    RowLayout {
        spacing: 12
        DSDateTimeField {
            objectName: "birthdayTime"
            title: "Default send time"
            showsDate: false
            selection: root.times.birthdaySendTime
            onEdited: (value) => root.times.birthdaySendTime = value
        }
        DSMenuPicker {
            objectName: "birthdayTarget"
            title: "Draft opens"
            options: root.times.claudeTargets()
            selection: root.settings.birthdayClaudeTarget
            label: function (option) { return root.times.claudeTargetLabel(option) }
            onEdited: (value) => root.settings.birthdayClaudeTarget = value
        }
    }
    Text {
        Layout.fillWidth: true
        text: "\"Draft with Claude\" opens Claude Desktop with the prompt prefilled (Codex opens regardless of this setting). Nothing is sent - you review and run it."
        font: DS.font.settingsCaption
        color: root.pal.ink3
        wrapMode: Text.Wrap
    }
}
