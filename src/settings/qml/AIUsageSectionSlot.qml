import QtQuick
import QtQuick.Layouts
import Zarvo.AIUsage

// Beneath the AI keys card: the "AI usage & costs" section while its flag is on and a key is
// saved; nothing otherwise. `keys` is the AIKeysSectionModel, `usage` the AIUsageSettingsSection.
Loader {
    id: slot
    required property var keys
    property var usage: null
    Layout.fillWidth: true
    active: slot.keys.showsUsageSection && slot.usage !== null
    visible: active
    sourceComponent: AIUsageSettingsSectionView { section: slot.usage }
}
