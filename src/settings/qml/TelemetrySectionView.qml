import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// "Product analytics": the opt-in. The store's handler records the choice and tells the
// analytics client; the card only assigns. `settings` is the SettingsStore.
SettingsCard {
    id: root
    required property var settings

    Text { text: "Product analytics"; font: DS.font.settingsLabel; color: root.pal.ink }
    Text {
        Layout.fillWidth: true
        text: "Shown during onboarding and adjustable any time. When enabled, Zarvo sends only allowlisted product events and coarse metadata to Keldara through PostHog. Message bodies, drafts, prompts, recipients, contact names, IDs, API keys, autocapture, and session replay are never sent."
        font: DS.font.settingsCaption
        color: root.pal.ink3
        wrapMode: Text.Wrap
    }
    LabeledSwitchRow {
        objectName: "productAnalytics"
        title: "Share privacy-safe product analytics"
        isOn: root.settings.productAnalyticsEnabled
        onEdited: (value) => root.settings.productAnalyticsEnabled = value
    }
}
