import QtQuick
import Zarvo.Design
import Zarvo.Settings

// The Settings pane's frame and row kit: the pane closed and with Advanced open and the
// Developer group shown, and the row kit on its own.
GalleryPage {
    id: page
    contentWidth: 480

    states: [
        State { name: "frame" },
        State {
            name: "frame-advanced-developer"
            PropertyChanges { target: frameModel; advancedExpanded: true; developerModeEnabled: true }
        },
        State {
            name: "row-kit"
            PropertyChanges { target: pane; visible: false }
            PropertyChanges { target: kit; visible: true }
        }
    ]

    QtObject {
        id: frameModel
        property bool advancedExpanded: false
        property bool developerModeEnabled: false
        property bool fullSetupShown: false
        property string appVersion: "1.4.0"
        property string buildStamp: "build 4f2a9c1 \u00b7 2026-06-01 10:12"
        property string copyright: "\u00a9 2026 Zarvo. All rights reserved."
        signal scrollRequested(string section)
        function appeared() {}
    }

    SettingsView {
        id: pane
        width: 480
        height: 900
        model: frameModel
    }

    Column {
        id: kit
        visible: false
        width: 480
        spacing: 12
        SettingsGroup {
            title: "Messaging"
            TransportCard {
                platform: "imessage"
                title: "iMessage"
                transportEnabled: true
                LabeledSwitchRow { title: "Require approval"; subtitle: "Every AI draft waits for your press-and-hold."; isOn: true }
            }
            TransportCard { platform: "whatsapp"; title: "WhatsApp"; transportEnabled: false }
            SettingsCard {
                LabeledSwitchRow { title: "A switch that is off"; isOn: false }
                LabeledSwitchRow { title: "A switch that cannot change"; subtitle: "Its text looks the same."; isOn: true; switchEnabled: false }
            }
        }
    }
}
