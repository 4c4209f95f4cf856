import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The first-run screen: the terms, the tool chooser, the WhatsApp and analytics switches, what
// the chosen tools will ask for, and the button that commits the choices. `model` is an
// OnboardingModel or a stand-in with its properties.
Rectangle {
    id: root
    property QtObject model: null
    readonly property var pal: Appearance.palette
    readonly property bool ready: model !== null

    objectName: "onboardingView"
    color: pal.zarvoShellContent
    implicitWidth: 560
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: root.width - 40
        spacing: 16

        // Header
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "onboardingTitle"
                text: root.ready ? root.model.headerTitle : ""
                textFormat: Text.PlainText
                font: DS.systemFont(17, Font.DemiBold)
                color: root.pal.ink
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                Layout.fillWidth: true
                text: "Pick what you want to use. You can add or remove tools any time in Settings."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: DS.systemFont(12)
                color: root.pal.ink2
            }
        }

        // Terms
        DSCard {
            id: terms
            objectName: "termsRow"
            Layout.fillWidth: true
            fill: root.pal.g080
            implicitHeight: termsLayout.implicitHeight + 20
            Accessible.role: Accessible.CheckBox
            Accessible.name: "I have read and agree to the Terms of Service and Privacy Policy"
            Accessible.description: root.ready && root.model.termsAccepted ? "on" : "off"
            Accessible.checkable: true
            Accessible.checked: root.ready && root.model.termsAccepted

            RowLayout {
                id: termsLayout
                x: 10
                y: 10
                width: terms.width - 20
                spacing: 12
                Item {
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 20
                    Layout.alignment: Qt.AlignTop
                    DSSymbol {
                        anchors.centerIn: parent
                        symbol: "checkmark.shield"
                        size: 18
                        color: root.pal.accentTeal
                        Accessible.ignored: true
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    Text {
                        objectName: "termsSentence"
                        Layout.fillWidth: true
                        // Our own sentence with the product site's two pages as links.
                        text: root.ready ? root.model.termsSentenceStyled : ""
                        textFormat: Text.StyledText
                        wrapMode: Text.Wrap
                        font: DS.font.settingsLabel
                        color: root.pal.ink
                        linkColor: root.pal.accentTeal
                        onLinkActivated: (link) => DesktopLinks.open(link)
                        Accessible.ignored: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Zarvo reads your messages locally and sends only with your approval."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: DS.font.settingsCaption
                        color: root.pal.ink3
                        Accessible.ignored: true
                    }
                }
                DSSwitch {
                    objectName: "termsSwitch"
                    Layout.alignment: Qt.AlignTop
                    label: "Agree to Terms of Service and Privacy Policy"
                    isOn: root.ready && root.model.termsAccepted
                    onEdited: (value) => { if (root.ready) root.model.termsAccepted = value }
                }
            }
        }

        // Tool chooser
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            RowLayout {
                spacing: 8
                Rectangle {
                    id: preset
                    objectName: "presetButton"
                    readonly property bool active: root.ready && root.model.presetActive
                    implicitWidth: presetText.implicitWidth + 20
                    implicitHeight: presetText.implicitHeight + 10
                    radius: height / 2
                    color: active ? Qt.rgba(root.pal.accentTeal.r, root.pal.accentTeal.g, root.pal.accentTeal.b, 0.14)
                                  : root.pal.g130
                    border.width: 1
                    border.color: active ? Qt.rgba(root.pal.accentTeal.r, root.pal.accentTeal.g, root.pal.accentTeal.b, 0.5)
                                         : root.pal.line
                    Accessible.role: Accessible.Button
                    Accessible.name: "Just Chatterfold preset"
                    Accessible.selected: active
                    Accessible.onPressAction: { if (root.ready) root.model.choosePreset() }
                    Text {
                        id: presetText
                        anchors.centerIn: parent
                        text: "Just Chatterfold"
                        textFormat: Text.PlainText
                        font: DS.font.chip
                        color: preset.active ? root.pal.accentTeal : root.pal.ink2
                    }
                    MouseArea {
                        id: presetArea
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: { if (root.ready) root.model.choosePreset() }
                    }
                }
                Item { Layout.fillWidth: true }
            }
            GridLayout {
                objectName: "toolGrid"
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 10
                rowSpacing: 10
                Repeater {
                    model: root.ready ? root.model.tools : []
                    delegate: ToolCard {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        tool: modelData
                        onToggled: root.model.toggleTool(modelData.id)
                    }
                }
            }
        }

        SwitchRow {
            objectName: "whatsappRow"
            Layout.fillWidth: true
            visible: root.ready && root.model.whatsappRowShown
            symbol: "circle.fill"
            title: "Also connect WhatsApp"
            subtitle: "Pair with a QR code right after setup. iMessage is included with Messages automatically."
            switchName: "whatsappSwitch"
            isOn: root.ready && root.model.whatsapp
            onEdited: (value) => root.model.whatsapp = value
        }

        SwitchRow {
            objectName: "analyticsRow"
            Layout.fillWidth: true
            symbol: "chart.bar.xaxis"
            title: "Optionally share privacy-safe product analytics"
            subtitle: "Helps improve Zarvo. Sends only allowlisted product events and coarse metadata through PostHog; never message bodies, drafts, prompts, recipients, contact names, IDs, API keys, autocapture, or session replay."
            switchName: "analyticsSwitch"
            isOn: root.ready && root.model.productAnalytics
            onEdited: (value) => root.model.productAnalytics = value
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Accessible.role: Accessible.StaticText
            Accessible.name: footnote.text
            DSSymbol {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                symbol: "lock"
                size: 12
                weight: Font.Medium
                color: root.pal.ink3
                Accessible.ignored: true
            }
            Text {
                id: footnote
                objectName: "permissionsFootnote"
                Layout.fillWidth: true
                text: root.ready ? root.model.footnote : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: DS.font.settingsCaption
                color: root.pal.ink3
                Accessible.ignored: true
            }
        }

        Item { Layout.preferredHeight: 4 }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            DSButton {
                id: primary
                objectName: "onboardingPrimaryButton"
                variant: "primary"
                size: "regular"
                text: root.ready ? root.model.primaryButtonTitle : ""
                enabled: root.ready && root.model.canCommit
                onClicked: root.model.commit()
            }
        }
    }

    // Return presses the primary button while it is enabled.
    Keys.onReturnPressed: { if (primary.enabled) root.model.commit() }
    Keys.onEnterPressed: { if (primary.enabled) root.model.commit() }
    focus: true
}
