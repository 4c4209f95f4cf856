import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// "Appearance": System, Light or Dark. `appearance` is the object that keeps the
// "operatorAppearance" default (the console's controller): an unknown stored word reads as
// "system".
SettingsCard {
    id: root
    required property var appearance

    Text { text: "Appearance"; font: DS.font.settingsLabel; color: root.pal.ink }
    Text { text: "Choose how Zarvo looks."; font: DS.font.settingsCaption; color: root.pal.ink3 }
    DSSegmentedControl {
        objectName: "appearanceChoice"
        options: ["system", "light", "dark"]
        selection: ["light", "dark"].indexOf(root.appearance.operatorAppearance) >= 0 ? root.appearance.operatorAppearance : "system"
        label: function (option) { return option === "light" ? "Light" : option === "dark" ? "Dark" : "System" }
        icon: function (option) { return option === "light" ? "sun.max" : option === "dark" ? "moon" : "circle.lefthalf.filled" }
        onEdited: (value) => root.appearance.operatorAppearance = value
    }
}
