import QtQuick
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Settings

// "Notifications": new-message notifications, their preview style and what the desktop's
// notification service says. `settings` is the SettingsStore, `notifications` the
// MessageNotificationController (its authorizationStatus is read again when the card appears).
SettingsCard {
    id: root
    required property var settings
    property var notifications: null
    readonly property var permission: SettingsWording.notificationPermission(
        root.notifications ? root.notifications.authorizationStatus : "")

    Component.onCompleted: if (root.notifications) root.notifications.refreshAuthorizationStatus()

    Text { text: "Notifications"; font: DS.font.settingsLabel; color: root.pal.ink }
    Text {
        Layout.fillWidth: true
        text: "New messages can notify you when Zarvo is not focused. Rorivazir filters apply when that tool is enabled and Messages is set to Work or Personal."
        font: DS.font.settingsCaption
        color: root.pal.ink3
        wrapMode: Text.Wrap
    }
    LabeledSwitchRow {
        objectName: "newMessageNotifications"
        title: "New message notifications"
        isOn: root.settings.newMessageNotificationsEnabled
        onEdited: (value) => root.settings.newMessageNotificationsEnabled = value
    }
    DSMenuPicker {
        objectName: "previewStyle"
        title: "Preview style"
        options: ["short_preview", "thread_only", "count_only"]
        selection: root.settings.newMessageNotificationPreviewStyle
        label: function (option) {
            return option === "thread_only" ? "Thread only" : option === "count_only" ? "Count only" : "Short preview"
        }
        onEdited: (value) => root.settings.newMessageNotificationPreviewStyle = value
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        DSSymbol { symbol: root.permission.icon; size: 11; color: root.pal.ink3 }
        Text {
            objectName: "notificationPermission"
            Layout.fillWidth: true
            text: root.permission.label
            font: DS.font.settingsCaption
            color: root.pal.ink3
            wrapMode: Text.Wrap
        }
        DSButton {
            objectName: "notificationPermissionButton"
            visible: root.permission.button.length > 0
            text: root.permission.button
            size: "small"
            onClicked: if (root.notifications) root.notifications.openSystemNotificationSettings()
        }
    }
}
