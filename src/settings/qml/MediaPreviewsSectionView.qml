import QtQuick
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Settings

// "Media previews": whether web video links are enriched. `settings` is the SettingsStore.
SettingsCard {
    id: root
    required property var settings

    Text { text: "Media previews"; font: DS.font.settingsLabel; color: root.pal.ink }
    Text {
        Layout.fillWidth: true
        objectName: "mediaPreviewsExplanation"
        text: SettingsWording.mediaPreviewsExplanation
        font: DS.font.settingsCaption
        color: root.pal.ink3
        wrapMode: Text.Wrap
    }
    LabeledSwitchRow {
        objectName: "embeddedMediaPreviews"
        title: "Rich previews for video links"
        subtitle: "Fetches thumbnails and plays YouTube/Vimeo inline. Off by default."
        isOn: root.settings.embeddedMediaPreviews
        onEdited: (value) => root.settings.embeddedMediaPreviews = value
    }
}
