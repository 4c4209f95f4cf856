import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design

// The setup walkthrough: a progress header, the current step (the install check or a
// transport's test) in a scroll area, and the footer with Skip, Back and Next or All set.
// `model` is a SetupWalkthroughModel or a stand-in with its properties.
Rectangle {
    id: root
    property QtObject model: null
    readonly property var pal: Appearance.palette
    readonly property bool ready: model !== null
    readonly property var testPane: ready ? model.testPane : ({})
    readonly property var outcome: ready ? model.wireOutcome : ({})
    readonly property bool hasOutcome: outcome.heading !== undefined || outcome.explanation !== undefined

    objectName: "setupWalkthroughView"
    color: pal.zarvoShellContent
    implicitWidth: 560
    implicitHeight: 640

    // Qt 6.4 has no announcement request: the step changes are posted as an alert on this
    // hidden live region, which screen readers read out when its text changes.
    Item {
        id: liveRegion
        objectName: "stepAnnouncement"
        // It draws nothing; at no opacity it would read as not shown.
        width: 1
        height: 1
        property string text: ""
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
    Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onAnnouncementChanged() {
            liveRegion.text = ""
            liveRegion.text = root.model.announcement
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 20
            Layout.bottomMargin: 16
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Accessible.ignored: true
                Repeater {
                    model: root.ready ? root.model.stepCount : 0
                    delegate: Rectangle {
                        required property int index
                        objectName: "progressCapsule"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 4
                        radius: 2
                        color: index <= root.model.position ? root.pal.accentTeal : root.pal.g260
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: stepTitle.text + ", " + stepCounter.text
                Text {
                    id: stepTitle
                    objectName: "stepTitle"
                    text: root.ready ? root.model.stepTitle : ""
                    textFormat: Text.PlainText
                    font: DS.font.paneTitle
                    color: root.pal.ink
                    Accessible.ignored: true
                }
                Item { Layout.fillWidth: true }
                Text {
                    id: stepCounter
                    objectName: "stepCounter"
                    text: root.ready ? root.model.stepCounter : ""
                    textFormat: Text.PlainText
                    font: DS.font.monoMicro
                    color: root.pal.ink3
                    Accessible.ignored: true
                }
            }
            Text {
                objectName: "stepSubtitle"
                Layout.fillWidth: true
                text: root.ready ? root.model.stepSubtitle : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: DS.font.settingsLabel
                color: root.pal.ink2
            }
        }

        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: root.pal.line }

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: availableWidth

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 24

                Item { Layout.preferredHeight: 0 }

                // Install check
                DSCard {
                    id: installCard
                    objectName: "installCard"
                    visible: root.ready && root.model.stepKind === "installHealth"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    fill: root.pal.g080
                    implicitHeight: installColumn.implicitHeight + 24

                    ColumnLayout {
                        id: installColumn
                        x: 12
                        y: 12
                        width: installCard.width - 24
                        spacing: 6

                        Repeater {
                            model: root.ready ? root.model.checkRows : []
                            delegate: CheckRow {
                                required property var modelData
                                objectName: "checkRow"
                                Layout.fillWidth: true
                                row: modelData
                            }
                        }

                        ColumnLayout {
                            objectName: "readerServiceRow"
                            visible: root.ready && root.model.imessageEnabled
                            Layout.fillWidth: true
                            spacing: 10
                            CheckRow {
                                Layout.fillWidth: true
                                row: root.ready ? root.model.imessageServiceRow : ({})
                            }
                            HelpBlock {
                                visible: root.ready && root.model.imessageServiceRow.helpShown === true
                                text: root.ready ? root.model.imessageServiceRow.helpText : ""
                                DSButton {
                                    objectName: "restartReaderButton"
                                    variant: "primary"
                                    text: "Restart reader service"
                                    onClicked: root.model.restartReaderService()
                                }
                            }
                        }

                        ColumnLayout {
                            objectName: "chatDbRow"
                            visible: root.ready && root.model.imessageEnabled
                            Layout.fillWidth: true
                            spacing: 10
                            CheckRow {
                                Layout.fillWidth: true
                                row: root.ready ? root.model.chatDbRow : ({})
                            }
                            HelpBlock {
                                objectName: "chatDbHelp"
                                visible: root.ready && root.model.chatDbRow.helpShown === true
                                text: root.ready ? root.model.chatDbRow.helpText : ""
                            }
                        }

                        ColumnLayout {
                            objectName: "claudeConfigRow"
                            Layout.fillWidth: true
                            spacing: 10
                            CheckRow {
                                Layout.fillWidth: true
                                row: root.ready ? root.model.claudeConfigRow : ({})
                            }
                            HelpBlock {
                                objectName: "claudeConfigHelp"
                                visible: root.ready && root.model.claudeConfigRow.helpShown === true && !root.hasOutcome
                                text: root.ready ? root.model.claudeConfigRow.helpText : ""
                                DSButton {
                                    objectName: "addToConfigButton"
                                    visible: root.ready && root.model.claudeConfigRow.addOffered === true
                                    variant: "primary"
                                    text: "Add to Claude Desktop config"
                                    onClicked: root.model.applyClaudeConfigWrite(false)
                                }
                                DSButton {
                                    objectName: "revealConfigButton"
                                    size: "small"
                                    text: root.ready ? root.model.revealConfigTitle : ""
                                    onClicked: root.model.revealConfig()
                                }
                            }
                            WireOutcomeView {
                                objectName: "wireOutcome"
                                visible: root.ready && root.model.claudeConfigRow.helpShown === true && root.hasOutcome
                                Layout.fillWidth: true
                                Layout.leftMargin: 32
                                Layout.topMargin: 4
                                outcome: root.outcome
                                revealTitle: root.ready ? root.model.revealConfigTitle : ""
                                onAction: (id) => {
                                    if (id === "overwrite") root.model.applyClaudeConfigWrite(true)
                                    else if (id === "reveal") root.model.revealConfig()
                                    else if (id === "tryAgain") root.model.tryAgain()
                                    else if (id === "openClaudeDesktop") root.model.openClaudeDesktop()
                                }
                            }
                        }
                    }
                }

                // Test step
                DSCard {
                    id: testCard
                    objectName: "testCard"
                    visible: root.ready && root.model.stepKind === "test"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    fill: root.pal.g080
                    implicitHeight: testColumn.implicitHeight + 24
                    readonly property bool verified: root.testPane.verified === true

                    ColumnLayout {
                        id: testColumn
                        x: 12
                        y: 12
                        width: testCard.width - 24
                        spacing: 10

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            StatusBadge {
                                Layout.alignment: Qt.AlignTop
                                passing: root.testPane.verified
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                Text {
                                    objectName: "testStatus"
                                    Layout.fillWidth: true
                                    text: root.testPane.statusText || ""
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font: DS.font.settingsLabel
                                    color: root.pal.ink
                                }
                                Text {
                                    objectName: "testCaption"
                                    Layout.fillWidth: true
                                    text: root.testPane.caption || ""
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font: DS.font.settingsCaption
                                    color: root.pal.ink3
                                }
                            }
                        }

                        Rectangle {
                            objectName: "testPrompt"
                            visible: !testCard.verified
                            Layout.fillWidth: true
                            implicitHeight: promptText.implicitHeight + 16
                            radius: 6
                            color: root.pal.g050
                            border.width: 1
                            border.color: root.pal.lineStrong
                            Text {
                                id: promptText
                                x: 8
                                y: 8
                                width: parent.width - 16
                                text: "\"" + (root.testPane.prompt || "") + "\""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: DS.font.monoValue
                                color: root.pal.ink
                            }
                        }

                        RowLayout {
                            visible: !testCard.verified
                            spacing: 8
                            DSButton {
                                objectName: "copyPromptButton"
                                variant: "primary"
                                size: "small"
                                text: "Copy prompt"
                                onClicked: root.model.copyPrompt()
                            }
                            DSButton {
                                objectName: "openClaudeButton"
                                visible: root.ready && root.model.claudeDesktopInstalled
                                size: "small"
                                text: "Open Claude Desktop"
                                onClicked: root.model.openClaudeDesktop()
                            }
                        }

                        Text {
                            objectName: "noClaudeDesktopText"
                            visible: !testCard.verified && root.ready && !root.model.claudeDesktopInstalled
                            Layout.fillWidth: true
                            text: root.testPane.noClaudeDesktopText || ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: DS.font.settingsCaption
                            color: root.pal.ink3
                        }
                    }
                }

                Item { Layout.preferredHeight: 0 }
            }
        }

        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: root.pal.line }

        // Footer
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 12
            DSButton {
                objectName: "skipButton"
                variant: "ghost"
                text: "Skip for now"
                onClicked: root.model.skip()
            }
            Item { Layout.fillWidth: true }
            DSButton {
                objectName: "backButton"
                visible: root.ready && root.model.position >= 1
                variant: "secondary"
                text: "Back"
                onClicked: root.model.goBack()
            }
            DSButton {
                id: nextButton
                objectName: "nextButton"
                visible: root.ready && !root.model.onLastStep
                variant: "primary"
                text: "Next"
                enabled: root.ready && root.model.canAdvance
                Accessible.description: root.ready ? root.model.nextHint : ""
                onClicked: root.model.goNext()
            }
            DSButton {
                id: allSetButton
                objectName: "allSetButton"
                visible: root.ready && root.model.onLastStep
                variant: "primary"
                text: "All set"
                enabled: root.ready && root.model.allVerifiedOrSkipped
                Accessible.description: root.ready ? root.model.allSetHint : ""
                onClicked: root.model.allSet()
            }
        }
    }

    // Return is the footer's main action while it is enabled.
    function defaultAction() {
        if (nextButton.visible && nextButton.enabled)
            root.model.goNext()
        else if (allSetButton.visible && allSetButton.enabled)
            root.model.allSet()
    }
    Keys.onReturnPressed: defaultAction()
    Keys.onEnterPressed: defaultAction()
    focus: true
}
