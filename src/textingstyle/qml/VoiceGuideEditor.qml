import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design

// The sheet that edits one profile's guide and can ask the model to revise it.
Rectangle {
    id: editor
    objectName: "guideEditor"
    property QtObject controller
    property string profileID
    property string title
    property alias markdown: body.text
    property alias prompt: instruction.text
    property bool applyingPrompt: false
    property int revisionToken: -1
    signal save(string profileID, string markdown)
    signal closed()
    readonly property var pal: Appearance.palette
    readonly property bool canGenerate: controller ? controller.canGenerateWithSelectedProvider : false
    width: 680
    height: 620
    radius: 12
    color: pal.g100
    border.color: pal.line

    function applyPrompt() {
        applyingPrompt = true
        revisionToken = controller.reviseGuide(profileID, title, body.text, instruction.text)
    }

    Connections {
        target: editor.controller
        function onGuideRevised(token, ok, revised) {
            if (token !== editor.revisionToken)
                return
            if (ok) {
                body.text = revised
                instruction.text = ""
            }
            editor.applyingPrompt = false
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 18
            ColumnLayout {
                spacing: 3
                Text { text: editor.title; textFormat: Text.PlainText; font: DS.systemFont(20, Font.Bold); color: editor.pal.ink }
                Text { text: "Edit the local guide assistants can read while drafting."; font: DS.font.caption; color: editor.pal.ink3 }
            }
            Item { Layout.fillWidth: true }
            DSButton { objectName: "editorClose"; variant: "ghost"; symbol: "xmark"; text: "Close"; iconOnly: true; onClicked: editor.closed() }
        }
        DSHairline { Layout.fillWidth: true }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            TextArea {
                id: body
                objectName: "editorText"
                padding: 12
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                color: editor.pal.ink
                background: null
            }
        }
        DSHairline { Layout.fillWidth: true }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 18
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Rectangle {
                    objectName: "editorInstructionBox"
                    // Grows with its text from one line to three, then scrolls.
                    readonly property real threeLines: instructionMetrics.lineSpacing * 3
                    Layout.fillWidth: true
                    Layout.minimumHeight: 58
                    Layout.preferredHeight: Math.max(58, Math.min(instruction.contentHeight, threeLines) + 16)
                    radius: 6
                    color: editor.pal.g050
                    border.color: editor.pal.lineStrong
                    clip: true
                    FontMetrics { id: instructionMetrics; font: instruction.font }
                    ScrollView {
                        anchors.fill: parent
                        TextArea {
                            id: instruction
                            objectName: "editorInstruction"
                            leftPadding: 10; rightPadding: 10; topPadding: 8; bottomPadding: 8
                            placeholderText: "Ask AI to adjust this style..."
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            color: editor.pal.ink
                            background: null
                        }
                    }
                }
                DSButton {
                    objectName: "editorApply"
                    text: editor.applyingPrompt ? "" : "Apply"
                    symbol: editor.applyingPrompt ? "" : "wand.and.stars"
                    variant: "secondary"
                    enabled: !editor.applyingPrompt && editor.canGenerate && instruction.text.trim().length > 0
                    onClicked: editor.applyPrompt()
                    BusyIndicator { anchors.centerIn: parent; width: 16; height: 16; running: editor.applyingPrompt; visible: running }
                }
            }
            Text {
                objectName: "editorKeyNote"
                visible: !editor.canGenerate
                text: "Prompt edits need the selected provider key in Settings."
                font: DS.font.settingsCaption
                color: editor.pal.ink3
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                DSButton { objectName: "editorCancel"; text: "Cancel"; variant: "secondary"; onClicked: editor.closed() }
                DSButton {
                    objectName: "editorSave"
                    text: "Save"; variant: "primary"
                    enabled: body.text.trim().length > 0
                    onClicked: editor.save(editor.profileID, body.text)
                }
            }
        }
    }
}
