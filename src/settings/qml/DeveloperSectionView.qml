import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// "Feature flags": every remote flag with its value in force and its source, a local override
// per flag, the remote refresh and the build line. `flags` is a FeatureFlagOverridesModel.
SettingsCard {
    id: root
    required property var flags
    spacing: 14

    Text { text: "Feature flags"; font: DS.font.settingsLabel; color: root.pal.ink }
    Repeater {
        model: root.flags.rows
        delegate: RowLayout {
            id: flagRow
            required property var modelData
            objectName: "flag_" + modelData.key
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 3
                RowLayout {
                    spacing: 8
                    Text { text: flagRow.modelData.title; font: DS.font.settingsLabel; color: root.pal.ink }
                    Text {
                        objectName: "flagValue_" + flagRow.modelData.key
                        text: flagRow.modelData.valueLine
                        font: DS.font.monoValue
                        color: flagRow.modelData.on ? root.pal.green : root.pal.ink3
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: flagRow.modelData.description
                    font: DS.font.settingsCaption
                    color: root.pal.ink3
                    wrapMode: Text.Wrap
                }
            }
            DSSegmentedControl {
                objectName: "flagChoice_" + flagRow.modelData.key
                Layout.preferredWidth: 170
                Layout.alignment: Qt.AlignTop
                options: ["default", "on", "off"]
                selection: flagRow.modelData.choice
                label: function (option) { return option === "on" ? "On" : option === "off" ? "Off" : "Default" }
                Accessible.name: flagRow.modelData.title + " override"
                onEdited: (value) => root.flags.setChoice(flagRow.modelData.key, value)
            }
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.pal.line }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        DSButton {
            objectName: "refreshFlags"
            text: "Refresh remote flags"
            size: "small"
            enabled: root.flags.canRefresh
            onClicked: root.flags.refresh()
        }
        Text {
            objectName: "lastFetch"
            Layout.fillWidth: true
            text: root.flags.lastFetchDescription
            font: DS.font.settingsCaption
            color: root.pal.ink3
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
    }
    TextEdit {
        objectName: "buildLine"
        text: root.flags.buildLine
        readOnly: true
        selectByMouse: true
        font: DS.font.monoValue
        color: root.pal.ink3
    }
}
