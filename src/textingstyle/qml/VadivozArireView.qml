import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design

// The Texting Style pane of the console. `model` is the pane object (VadivozArirePane); its
// `controller` holds the profiles, guides, status and progress lines. This file only draws.
Rectangle {
    id: root
    objectName: "vadivozArireView"
    property QtObject model
    readonly property QtObject style: model ? model.controller : null
    readonly property var pal: Appearance.palette
    readonly property bool isBusy: style ? style.isBusy : false
    readonly property color statusTint: !style ? pal.ink3
                                       : style.statusKind === "failed" ? DS.red
                                       : isBusy ? pal.amber : pal.ink3
    color: pal.g100

    Component.onCompleted: if (model) model.shown()

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            width: scroller.availableWidth - 48
            x: 24
            y: 24
            spacing: 18

            // Header.
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Text { text: "Texting Style"; font: DS.font.paneTitle; color: root.pal.ink; Accessible.role: Accessible.Heading; Accessible.name: text }
                    Text {
                        objectName: "headerCaption"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: root.style && root.style.includeIdentityHints
                              ? "A local style guide assistants can use while drafting. AI enhancement uses aggregate fingerprints plus sanitized identity hints; raw messages, phone numbers, emails, and raw handles are not sent."
                              : "A local style guide assistants can use while drafting. AI enhancement uses privacy-scrubbed aggregate fingerprints; raw messages and recipient identities are not sent."
                        font: DS.font.caption
                        color: root.pal.ink3
                    }
                }
                DSButton {
                    objectName: "headerRegenerate"
                    visible: root.style ? root.style.hasProfile : false
                    text: "Regenerate"; symbol: "wand.and.stars"; variant: "primary"
                    enabled: root.style ? root.style.canGenerateWithSelectedProvider && !root.isBusy : false
                    onClicked: root.model.openPrimer()
                }
            }

            // Progress block.
            Rectangle {
                objectName: "generationProgress"
                visible: root.style ? root.isBusy || root.style.generationLog.length > 0 : false
                Layout.fillWidth: true
                Layout.maximumWidth: 660
                implicitHeight: progress.implicitHeight + 28
                radius: 12
                color: root.pal.g130
                border.color: root.pal.line
                ColumnLayout {
                    id: progress
                    x: 14; y: 14
                    width: parent.width - 28
                    spacing: 10
                    RowLayout {
                        spacing: 8
                        BusyIndicator { visible: root.isBusy; running: visible; implicitWidth: 16; implicitHeight: 16 }
                        DSSymbol {
                            visible: !root.isBusy
                            symbol: root.style && root.style.statusKind === "failed" ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                            color: root.style && root.style.statusKind === "failed" ? DS.red : root.pal.green
                        }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            Text {
                                objectName: "progressTitle"
                                text: root.style ? root.style.statusLabel : ""
                                textFormat: Text.PlainText
                                font: DS.systemFont(13, Font.DemiBold)
                                color: root.pal.ink
                            }
                            Text {
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                text: root.style && root.style.includeIdentityHints
                                      ? "The model receives aggregate style fingerprints plus sanitized identity hints, not raw message bodies, phone numbers, emails, or raw handles."
                                      : "The model receives aggregate style fingerprints with profile IDs, not raw message bodies, contact names, phone numbers, or emails."
                                font: DS.font.settingsCaption
                                color: root.pal.ink3
                            }
                        }
                    }
                    ColumnLayout {
                        visible: root.style ? root.style.generationLog.length > 0 : false
                        Layout.leftMargin: 2
                        spacing: 5
                        Repeater {
                            model: root.style ? root.style.generationLog : []
                            delegate: RowLayout {
                                required property int index
                                required property string modelData
                                readonly property bool running: root.isBusy && index === root.style.generationLog.length - 1
                                spacing: 7
                                DSSymbol {
                                    objectName: "logMark" + parent.index
                                    symbol: parent.running ? "circle.dotted" : "checkmark.circle"
                                    color: parent.running ? root.pal.amber : root.pal.ink3
                                    size: 10
                                }
                                Text { text: parent.modelData; textFormat: Text.PlainText; font: DS.font.settingsCaption; color: root.pal.ink3 }
                            }
                        }
                    }
                }
            }

            // Missing key.
            Rectangle {
                objectName: "missingKeyState"
                visible: root.style ? !root.style.hasProfile && !root.style.hasOpenAIKey && !root.style.hasAnthropicKey : false
                Layout.fillWidth: true
                Layout.maximumWidth: 560
                implicitHeight: missing.implicitHeight + 44
                radius: 12
                color: root.pal.g130
                border.color: root.pal.line
                ColumnLayout {
                    id: missing
                    x: 22; y: 22
                    width: parent.width - 44
                    spacing: 14
                    Text { text: "Add an API key in Settings"; font: DS.systemFont(13, Font.DemiBold); color: root.pal.ink }
                    Text {
                        Layout.fillWidth: true; wrapMode: Text.Wrap
                        text: "Texting Style uses a model to turn local aggregate texting patterns into an editable drafting guide. Add a Claude or ChatGPT key first."
                        font: DS.systemFont(13); color: root.pal.ink3
                    }
                    DSButton { objectName: "openSettings"; text: "Open Settings"; symbol: "arrow.up.right.square"; variant: "primary"; onClicked: root.model.openAISettings() }
                }
            }

            // Ready to generate.
            Rectangle {
                objectName: "readyToGenerateState"
                visible: root.style ? !root.style.hasProfile && (root.style.hasOpenAIKey || root.style.hasAnthropicKey) : false
                Layout.fillWidth: true
                Layout.maximumWidth: 620
                implicitHeight: ready.implicitHeight + 44
                radius: 12
                color: root.pal.g130
                border.color: root.pal.line
                ColumnLayout {
                    id: ready
                    x: 22; y: 22
                    width: parent.width - 44
                    spacing: 14
                    Text { text: "Ready to generate"; font: DS.systemFont(13, Font.DemiBold); color: root.pal.ink }
                    Text {
                        Layout.fillWidth: true; wrapMode: Text.Wrap
                        text: "Before building your style, Zarvo will show a short primer about what gets analyzed, what the model sees, and how the final guide can be edited."
                        font: DS.systemFont(13); color: root.pal.ink3
                    }
                    RowLayout {
                        spacing: 10
                        DSButton { objectName: "reviewPrimer"; text: "Review Primer"; symbol: "rectangle.stack"; variant: "primary"; enabled: !root.isBusy; onClicked: root.model.openPrimer() }
                        BusyIndicator { visible: root.isBusy; running: visible; implicitWidth: 16; implicitHeight: 16 }
                        Text { objectName: "readyStatus"; visible: root.isBusy; text: root.style ? root.style.statusLabel : ""; textFormat: Text.PlainText; font: DS.font.caption; color: root.pal.ink3 }
                    }
                }
            }

            // Completed surface.
            ColumnLayout {
                objectName: "completedVoiceSurface"
                visible: root.style ? root.style.hasProfile : false
                Layout.fillWidth: true
                spacing: 18

                Rectangle {
                    objectName: "heroVoice"
                    Layout.fillWidth: true
                    implicitHeight: hero.implicitHeight + 36
                    radius: 12
                    color: root.pal.g130
                    border.color: root.pal.line
                    ColumnLayout {
                        id: hero
                        x: 18; y: 18
                        width: parent.width - 36
                        spacing: 14
                        readonly property var base: root.style ? root.style.profile : ({})
                        RowLayout {
                            Layout.fillWidth: true
                            ColumnLayout {
                                spacing: 4
                                Text { text: "Generated style"; font: DS.font.settingsLabel; color: root.pal.ink }
                                Text {
                                    objectName: "heroSample"
                                    text: root.model && hero.base.sampleSize !== undefined
                                          ? hero.base.sampleSize + " messages analyzed · " + root.model.shortDate(hero.base.windowStart) + " to " + root.model.shortDate(hero.base.windowEnd)
                                          : ""
                                    textFormat: Text.PlainText
                                    font: DS.font.monoMicro; color: root.pal.ink3
                                }
                            }
                            Item { Layout.fillWidth: true }
                            Rectangle {
                                objectName: "statusPill"
                                implicitWidth: pill.implicitWidth + 16
                                implicitHeight: pill.implicitHeight + 8
                                radius: 2
                                color: Qt.rgba(root.statusTint.r, root.statusTint.g, root.statusTint.b, 0.14)
                                Text { id: pill; anchors.centerIn: parent; text: root.style ? root.style.statusLabel : ""; textFormat: Text.PlainText; font: DS.font.chip; color: root.statusTint }
                            }
                        }
                        GridLayout {
                            columns: Math.max(1, Math.floor(hero.width / 162))
                            columnSpacing: 12; rowSpacing: 12
                            Repeater {
                                model: root.model && hero.base.sampleSize !== undefined ? [
                                    { label: "Typical length", value: hero.base.medianLength + " chars" },
                                    { label: "No punctuation", value: root.model.percent(hero.base.pctEndingNone) },
                                    { label: "Emoji", value: root.model.percent(hero.base.pctMessagesWithEmoji) },
                                    { label: "Bursts", value: hero.base.medianMessagesPerBurst + " msg median" }
                                ] : []
                                delegate: ColumnLayout {
                                    required property var modelData
                                    spacing: 3
                                    Layout.minimumWidth: 150
                                    Text { text: parent.modelData.value; font: DS.systemFont(17, Font.DemiBold, true); color: root.pal.ink }
                                    Text { text: parent.modelData.label; font: DS.font.monoMicro; color: root.pal.ink3 }
                                }
                            }
                        }
                        GuidePreviewText { Layout.fillWidth: true; pane: root.model; profileID: "base"; fallbackTitle: "Base texting style"; lines: 7; version: root.style ? root.style.guides : null }
                        RowLayout {
                            spacing: 10
                            DSButton { objectName: "editBase"; text: "Inspect or edit"; symbol: "pencil"; size: "small"; onClicked: root.model.edit("base", "Generated style") }
                            DSButton { objectName: "revealFiles"; text: "Reveal files"; symbol: "folder"; size: "small"; onClicked: root.model.revealFiles() }
                        }
                    }
                }

                // Generation footer.
                Rectangle {
                    objectName: "generationFooter"
                    Layout.fillWidth: true
                    implicitHeight: footer.implicitHeight + 28
                    radius: 12
                    color: root.pal.g080
                    border.color: root.pal.line
                    ColumnLayout {
                        id: footer
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 10
                        readonly property bool keyed: root.style ? root.style.canGenerateWithSelectedProvider : false
                        RowLayout {
                            Layout.fillWidth: true
                            Text { text: "Generation"; font: DS.font.settingsLabel; color: root.pal.ink }
                            Item { Layout.fillWidth: true }
                            Rectangle {
                                implicitWidth: modelChip.implicitWidth + 16
                                implicitHeight: modelChip.implicitHeight + 8
                                radius: 2
                                color: footer.keyed ? (Appearance.dark ? Qt.rgba(17 / 255, 185 / 255, 129 / 255, 0.16) : Qt.rgba(15 / 255, 157 / 255, 107 / 255, 0.18)) : root.pal.g160
                                Text {
                                    id: modelChip
                                    objectName: "modelChip"
                                    anchors.centerIn: parent
                                    text: footer.keyed && root.style ? "Using " + root.style.modelDisplayName() : "Key needed in Settings"
                                    textFormat: Text.PlainText
                                    font: DS.font.chip
                                    color: footer.keyed ? root.pal.green : root.pal.ink3
                                }
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Text {
                                Layout.fillWidth: true; wrapMode: Text.Wrap
                                text: "Provider and keys live in Settings. Regeneration reruns the primer, refreshes aggregate fingerprints, and rewrites the editable guides. " + (root.style ? root.style.costEstimate() : "") + "."
                                textFormat: Text.PlainText
                                font: DS.font.settingsCaption; color: root.pal.ink3
                            }
                            DSButton { objectName: "footerSettings"; text: "AI Settings"; symbol: "key"; size: "small"; onClicked: root.model.openAISettings() }
                            DSButton {
                                objectName: "footerRegenerate"
                                text: "Regenerate"; symbol: "wand.and.stars"; variant: "primary"; size: "small"
                                enabled: footer.keyed && !root.isBusy
                                onClicked: root.model.openPrimer()
                            }
                        }
                        DSHairline { Layout.fillWidth: true; Layout.topMargin: 2; Layout.bottomMargin: 2 }
                        RowLayout {
                            spacing: 8
                            DSButton { objectName: "bringToClaude"; text: "Bring to Claude"; size: "small"; onClicked: root.model.bringToClaude() }
                            DSButton { objectName: "bringToCodex"; text: "Bring to Codex"; symbol: "chevron.left.forwardslash.chevron.right"; size: "small"; onClicked: root.model.bringToCodex() }
                            DSButton { objectName: "copyPrompt"; text: "Copy prompt"; symbol: "doc.on.clipboard"; size: "small"; onClicked: root.model.copyStylePrompt() }
                        }
                        Text {
                            Layout.fillWidth: true; wrapMode: Text.Wrap
                            text: "Copies a prompt that points assistants to this generated style, asks them to prefer the Zarvo MCP when available, and keeps sending staged for your approval."
                            font: DS.font.settingsCaption; color: root.pal.ink3
                        }
                        RowLayout {
                            visible: root.model ? root.model.hasNotice : false
                            DSSymbol {
                                symbol: root.model && root.model.noticeIsWarning ? "exclamationmark.triangle.fill" : "doc.on.clipboard"
                                color: root.model && root.model.noticeIsWarning ? root.pal.amber : root.pal.ink3
                            }
                            Text { objectName: "handoffNotice"; text: root.model ? root.model.noticeText : ""; textFormat: Text.PlainText; font: DS.font.settingsCaption; color: root.pal.ink3 }
                        }
                    }
                }

                ProfileSection {
                    objectName: "specificSection"
                    visible: root.style ? root.style.specificProfiles.length > 0 : false
                    Layout.fillWidth: true
                    title: "People-specific styles"; icon: "person"
                    pane: root.model
                    profiles: root.style ? root.style.specificProfiles : []
                    guides: root.style ? root.style.guides : null
                }
                ProfileSection {
                    objectName: "typeSection"
                    visible: root.style ? root.style.typeProfiles.length > 0 : false
                    Layout.fillWidth: true
                    title: "People-type styles"; icon: "person.2"
                    pane: root.model
                    profiles: root.style ? root.style.typeProfiles : []
                    guides: root.style ? root.style.guides : null
                }
            }
            Item { implicitHeight: 24 }
        }
    }

    // Sheets.
    Rectangle {
        anchors.fill: parent
        visible: root.model ? root.model.showingPrimer || root.model.editing : false
        color: Qt.rgba(0, 0, 0, 0.3)
        MouseArea { anchors.fill: parent }
    }
    Loader {
        objectName: "primerLoader"
        anchors.centerIn: parent
        active: root.model ? root.model.showingPrimer : false
        sourceComponent: VadivozArirePrimerSheet {
            providerName: root.model.providerName
            includeIdentityHints: root.style ? root.style.includeIdentityHints : false
            busy: root.isBusy
            onGenerate: root.model.generateFromPrimer()
            onClosed: root.model.closePrimer()
        }
    }
    Loader {
        objectName: "editorLoader"
        anchors.centerIn: parent
        active: root.model ? root.model.editing : false
        sourceComponent: VoiceGuideEditor {
            controller: root.style
            profileID: root.model.editingProfileID
            title: root.model.editingTitle
            Component.onCompleted: markdown = root.model.editingMarkdown
            onSave: (profileID, markdown) => root.model.saveEdit(profileID, markdown)
            onClosed: root.model.closeEditor()
        }
    }
}
