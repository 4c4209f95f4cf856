import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design

// "AI keys": the key field (a refused or failed save says why under it), the saved-key chips,
// and the advanced group with each AI feature's vendor and model and the identity-hints opt-in.
// `keys` is an AIKeysSectionModel; nothing of a saved key is ever shown.
SettingsCard {
    id: root
    required property var keys
    property bool showAdvancedAI: false
    spacing: 12

    Component.onCompleted: root.keys.appeared()

    RowLayout {
        spacing: 8
        DSSymbol { symbol: "key"; size: 13; color: root.pal.accentTeal }
        Text { text: "AI keys"; font: DS.font.settingsLabel; color: root.pal.ink }
        Item { Layout.fillWidth: true }
    }
    Text {
        Layout.fillWidth: true
        text: root.keys.caption
        font: DS.font.settingsCaption
        color: root.pal.ink3
        wrapMode: Text.Wrap
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        DSTextField {
            id: keyField
            objectName: "apiKeyField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            placeholderText: "Paste a Claude or ChatGPT API key"
            text: root.keys.apiKeyInput
            onTextEdited: root.keys.apiKeyInput = text
            Accessible.name: "API key"
        }
        DSButton {
            objectName: "saveKey"
            text: "Save"
            variant: "primary"
            size: "small"
            enabled: root.keys.canSave
            onClicked: root.keys.save()
        }
    }
    Text {
        objectName: "keyError"
        Layout.fillWidth: true
        visible: root.keys.keyError.length > 0
        text: root.keys.keyError
        font: DS.font.settingsCaption
        color: root.pal.red
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
    }
    RowLayout {
        spacing: 12
        Text {
            text: "<a href=\"https://support.anthropic.com/en/articles/8114521-how-can-i-access-the-anthropic-api/\">Create a Claude API key</a>"
            textFormat: Text.StyledText
            font: DS.font.settingsCaption
            color: root.pal.ink3
            linkColor: root.pal.accentTeal
            onLinkActivated: (link) => DesktopLinks.open(link)
        }
        Text {
            text: "<a href=\"https://help.openai.com/en/articles/4936850-how-to-create-and-use-an-api-key\">Create an OpenAI/Codex API key</a>"
            textFormat: Text.StyledText
            font: DS.font.settingsCaption
            color: root.pal.ink3
            linkColor: root.pal.accentTeal
            onLinkActivated: (link) => DesktopLinks.open(link)
        }
    }

    component KeyChip: Rectangle {
        id: chip
        required property var info
        implicitWidth: chipRow.implicitWidth + 16
        implicitHeight: chipRow.implicitHeight + 10
        radius: 2
        color: root.pal.g160
        border.width: 1
        border.color: root.pal.line
        RowLayout {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            DSSymbol {
                symbol: chip.info.hasKey ? "checkmark.circle.fill" : "circle.dotted"
                size: 11
                color: chip.info.hasKey ? root.pal.green : root.pal.ink3
            }
            Text { objectName: chip.objectName + "Label"; text: chip.info.label; font: DS.font.chip; color: root.pal.ink }
            DSButton {
                objectName: chip.objectName + "Clear"
                visible: chip.info.hasKey
                text: "Clear"
                variant: "ghost"
                size: "small"
                onClicked: root.keys.clearKey(chip.info.provider)
            }
        }
    }
    RowLayout {
        spacing: 8
        KeyChip { objectName: "anthropicChip"; info: root.keys.anthropicChip }
        KeyChip { objectName: "openAIChip"; info: root.keys.openAIChip }
        Item { Layout.fillWidth: true }
    }

    DSButton {
        objectName: "advancedToggle"
        text: (root.showAdvancedAI ? "▾ " : "▸ ") + root.keys.advancedLabel
        variant: "ghost"
        onClicked: root.showAdvancedAI = !root.showAdvancedAI
    }
    ColumnLayout {
        objectName: "advancedGroup"
        visible: root.showAdvancedAI
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 12
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.pal.line }
        Text { text: "Model selection"; font: DS.font.settingsLabel; color: root.pal.ink }
        Text {
            Layout.fillWidth: true
            text: "Each tool has a recommended default. Override model choices only if you want tighter cost or capability control."
            font: DS.font.settingsCaption
            color: root.pal.ink3
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "noKeyHint"
            visible: !root.keys.hasSavedProviders
            text: "Add an API key to choose a model."
            font: DS.font.settingsCaption
            color: root.pal.ink3
        }
        Text {
            objectName: "savedProviders"
            visible: root.keys.savedProvidersLine.length > 0
            text: root.keys.savedProvidersLine
            font.pixelSize: 10
            color: root.pal.ink3
        }
        Repeater {
            model: root.keys.labRows
            delegate: ColumnLayout {
                id: labRow
                required property var modelData
                objectName: "lab_" + modelData.lab
                Layout.fillWidth: true
                spacing: 7
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    ColumnLayout {
                        spacing: 2
                        Text { text: labRow.modelData.title; font.pixelSize: 11; font.weight: Font.DemiBold; color: root.pal.ink }
                        Text { text: labRow.modelData.subtitle; font.pixelSize: 10; color: root.pal.ink3 }
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        visible: labRow.modelData.providerChoices.length === 0
                        text: labRow.modelData.providerName
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: root.pal.ink3
                    }
                    DSMenuPicker {
                        objectName: "provider_" + labRow.modelData.lab
                        visible: labRow.modelData.providerChoices.length > 0
                        Layout.preferredWidth: 120
                        title: "Provider"
                        options: labRow.modelData.providerChoices.map(function (c) { return c.id })
                        selection: labRow.modelData.provider
                        label: function (option) { return option === "anthropic" ? "Claude" : "ChatGPT" }
                        onEdited: (value) => root.keys.setProvider(labRow.modelData.lab, value)
                    }
                }
                RowLayout {
                    spacing: 8
                    DSMenuPicker {
                        objectName: "model_" + labRow.modelData.lab
                        title: "Model"
                        options: labRow.modelData.models.map(function (m) { return m.id })
                        selection: labRow.modelData.modelID
                        label: function (option) {
                            const found = labRow.modelData.models.find(function (m) { return m.id === option })
                            return found ? found.text : String(option)
                        }
                        onEdited: (value) => root.keys.setModel(labRow.modelData.lab, labRow.modelData.provider, value)
                    }
                    DSButton {
                        objectName: "refresh_" + labRow.modelData.lab
                        symbol: "arrow.clockwise"
                        iconOnly: true
                        size: "small"
                        enabled: !labRow.modelData.loading
                        Accessible.name: "Refresh models"
                        onClicked: root.keys.refreshModels(labRow.modelData.provider)
                    }
                    BusyIndicator { visible: labRow.modelData.loading; running: visible; implicitWidth: 16; implicitHeight: 16 }
                }
                Text { text: labRow.modelData.usingLine; font.pixelSize: 10; color: root.pal.ink3 }
                Text { text: labRow.modelData.estimate; font.pixelSize: 10; color: root.pal.ink3 }
                Rectangle { visible: labRow.modelData.divider; Layout.fillWidth: true; implicitHeight: 1; color: root.pal.line }
            }
        }
        Text {
            objectName: "modelListError"
            visible: root.keys.modelListError.length > 0
            text: root.keys.modelListError
            font.pixelSize: 10
            color: root.pal.amber
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.pal.line }
        DSCheckbox {
            objectName: "identityHints"
            title: "Include sanitized identity hints"
            isOn: root.keys.includeIdentityHints
            onEdited: (value) => root.keys.includeIdentityHints = value
        }
        Text {
            Layout.fillWidth: true
            text: "Optional for better people-specific voices. Sends first-name or group-label hints when available, but still excludes message bodies, phone numbers, emails, and raw handles."
            font: DS.font.settingsCaption
            color: root.pal.ink3
            wrapMode: Text.Wrap
        }
    }
}
