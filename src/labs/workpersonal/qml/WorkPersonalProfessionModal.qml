import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.WorkPersonal

// The work-description sheet, dressed as a form: the saved description is shown for editing;
// Submit stores it trimmed (the pane closes the sheet and starts a waiting AI pass); Cancel or
// Escape closes it without saving. `model` is the pane model.
Rectangle {
    id: modal
    objectName: "workPersonalProfessionModal"
    property var model: null
    property bool dark: Appearance.dark
    property string draft: ""
    readonly property string trimmed: draft.trim()
    implicitWidth: 760
    implicitHeight: 560
    color: Lumon.canvas(dark)

    Component.onCompleted: {
        draft = model && model.store ? model.store.workDescription : ""
        editor.forceActiveFocus()
    }
    Keys.onEscapePressed: model.cancelProfession()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 56, 480)
        spacing: 18
        LumonEmblem { anchors.horizontalCenter: parent.horizontalCenter; dark: modal.dark }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 7
            LumonText { anchors.horizontalCenter: parent.horizontalCenter; baseFont: Lumon.eyebrow; tracking: 2.6; upper: true; value: "Dept. of Work\u2013Life Separation"; color: Lumon.mintText(modal.dark) }
            LumonText { anchors.horizontalCenter: parent.horizontalCenter; baseFont: Lumon.display; tracking: 3.5; upper: true; value: "State your profession"; color: Lumon.ink(modal.dark) }
            LumonDoubleRule { anchors.horizontalCenter: parent.horizontalCenter; dark: modal.dark; width: 220 }
        }
        LumonText { anchors.horizontalCenter: parent.horizontalCenter; baseFont: Lumon.eyebrow; tracking: 2.2; upper: true; value: "Form No. 04 \u2014 Occupational declaration"; color: Lumon.mintText(modal.dark) }
        LumonText {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(440, parent.width)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            baseFont: Lumon.caption
            value: "Describe what you do for work. Refinement treats a conversation as work only when it matches this declaration."
            color: Lumon.ink3(modal.dark)
        }
        Rectangle {
            width: parent.width
            height: 110
            radius: 2
            color: Lumon.paperDeep(modal.dark)
            border.width: 1
            border.color: Lumon.line(modal.dark)
            TextArea {
                id: editor
                objectName: "professionEditor"
                anchors.fill: parent
                padding: 8
                text: modal.draft
                onTextChanged: modal.draft = text
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font: Lumon.label
                color: Lumon.ink(modal.dark)
                background: null
                Accessible.name: "Work description"
                Keys.onEscapePressed: modal.model.cancelProfession()
            }
            LumonText {
                visible: modal.draft.length === 0
                x: 13; y: 16
                width: parent.width - 26
                wrapMode: Text.WordWrap
                baseFont: Lumon.caption
                value: "e.g. I'm a freelance product designer; clients and studio partners text me about projects."
                color: Lumon.alpha(Lumon.ink3(modal.dark), 0.8)
                Accessible.ignored: true
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            LumonButton {
                objectName: "professionCancelButton"
                dark: modal.dark; variant: "ghost"
                text: "Cancel"
                onClicked: modal.model.cancelProfession()
            }
            LumonButton {
                objectName: "professionSubmitButton"
                dark: modal.dark; variant: "primary"
                text: "Submit declaration"; symbol: "checkmark.seal"
                enabled: modal.trimmed.length > 0
                onClicked: modal.model.submitProfession(modal.draft)
            }
        }
        LumonStamp {
            objectName: "professionStamp"
            anchors.horizontalCenter: parent.horizontalCenter
            dark: modal.dark
            text: modal.trimmed.length > 0 ? "Ready to file" : "Declaration required"
            active: modal.trimmed.length > 0
        }
    }
    LumonText {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        baseFont: Lumon.caption
        value: "Your declaration is stored locally and only included in classification requests you start."
        color: Lumon.ink3(modal.dark)
    }
}
