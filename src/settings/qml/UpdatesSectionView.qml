import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// "Updates" over the updater controller: the automatic-check switch, the manual check, when the
// last check ran (lastCheckText, empty before the first) and what it found.
SettingsCard {
    id: root
    required property var updater

    Text { text: "Updates"; font: DS.font.settingsLabel; color: root.pal.ink }
    Text {
        Layout.fillWidth: true
        text: "Zarvo checks for new versions automatically. When one's ready you'll see what changed and be asked to install. Nothing updates on its own."
        font: DS.font.settingsCaption
        color: root.pal.ink3
        wrapMode: Text.Wrap
    }
    LabeledSwitchRow {
        objectName: "automaticUpdates"
        title: "Check for updates automatically"
        isOn: root.updater.automaticallyChecksForUpdates
        onEdited: (value) => root.updater.automaticallyChecksForUpdates = value
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        DSButton {
            objectName: "checkForUpdates"
            text: "Check for Updates"
            size: "small"
            enabled: root.updater.canCheckForUpdates && !root.updater.checking
            onClicked: root.updater.checkForUpdates()
        }
        Text {
            objectName: "lastChecked"
            readonly property string when: root.updater.lastCheckText !== undefined ? root.updater.lastCheckText : ""
            visible: when.length > 0
            text: "Last checked " + when
            font: DS.font.monoMicro
            color: root.pal.ink3
        }
        Item { Layout.fillWidth: true }
    }
    // What the last check found (or that updates are not set up in this build).
    Text {
        objectName: "updateCheckStatus"
        readonly property string status: root.updater.checkStatus !== undefined ? root.updater.checkStatus : ""
        Layout.fillWidth: true
        visible: status.length > 0
        text: status
        textFormat: Text.PlainText
        font: DS.font.settingsCaption
        color: root.updater.updateAvailable ? root.pal.ink : root.pal.ink3
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: status
    }
}
