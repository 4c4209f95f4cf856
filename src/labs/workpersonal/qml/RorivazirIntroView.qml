import QtQuick
import Zarvo.Design
import Zarvo.WorkPersonal

// The intro card of the Work/Personal tool: emblem, form heading, three clauses, the privacy
// line and two buttons. `actions` is { onContinue, onCancel }; Return continues.
Rectangle {
    id: intro
    objectName: "rorivazirIntro"
    property var actions: ({})
    property bool dark: Appearance.dark
    implicitWidth: 560
    implicitHeight: 560
    color: Lumon.canvas(dark)
    focus: true

    function proceed() { if (actions && actions.onContinue) actions.onContinue() }
    function cancel() { if (actions && actions.onCancel) actions.onCancel() }
    Keys.onReturnPressed: proceed()
    Keys.onEnterPressed: proceed()

    component Clause: Row {
        property string number: ""
        property string text: ""
        spacing: 12
        width: parent ? parent.width : 0
        Accessible.role: Accessible.StaticText
        Accessible.name: number + " " + text
        LumonText { baseFont: Lumon.mono; value: parent.number; color: Lumon.mintText(intro.dark); Accessible.ignored: true }
        LumonText { width: parent.width - 30; wrapMode: Text.WordWrap; baseFont: Lumon.caption; value: parent.text; color: Lumon.ink2(intro.dark); Accessible.ignored: true }
    }

    Column {
        id: column
        x: 36; y: 36
        width: parent.width - 72
        spacing: 0
        LumonEmblem { anchors.horizontalCenter: parent.horizontalCenter; dark: intro.dark }
        Item { width: 1; height: 16 }
        LumonText { anchors.horizontalCenter: parent.horizontalCenter; baseFont: Lumon.eyebrow; tracking: 2.6; upper: true; value: "Form No. 7-C \u2014 Orientation"; color: Lumon.mintText(intro.dark) }
        Item { width: 1; height: 8 }
        LumonText { anchors.horizontalCenter: parent.horizontalCenter; baseFont: Lumon.display; tracking: 3.5; upper: true; value: "Macrodata Refinement"; color: Lumon.ink(intro.dark) }
        Item { width: 1; height: 14 }
        LumonDoubleRule { anchors.horizontalCenter: parent.horizontalCenter; dark: intro.dark; width: Math.min(280, parent.width) }
        Item { width: 1; height: 18 }
        LumonText { width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap; baseFont: Lumon.label; value: "Your conversations are mysterious and important. Sort them."; color: Lumon.ink2(intro.dark) }
        Item { width: 1; height: 22 }
        LumonPanel {
            dark: intro.dark
            width: parent.width
            height: clauses.implicitHeight + 32
            Column {
                id: clauses
                x: 16; y: 16
                width: parent.width - 32
                spacing: 12
                Clause { number: "01"; text: "Assign each conversation to Work or Personal. Once is sufficient." }
                Clause { number: "02"; text: "Messages thereafter filters strictly: All, Work, or Personal." }
                Clause { number: "03"; text: "A schedule may sever and rejoin you at the appointed hours." }
            }
        }
    }
    Column {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 36
        x: 36
        width: parent.width - 72
        spacing: 0
        LumonDoubleRule { anchors.horizontalCenter: parent.horizontalCenter; dark: intro.dark; width: Math.min(280, parent.width) }
        Item { width: 1; height: 12 }
        LumonText { anchors.horizontalCenter: parent.horizontalCenter; baseFont: Lumon.micro; tracking: 1.4; upper: true; value: "All records remain on this computer. The Board cannot read them."; color: Lumon.ink3(intro.dark) }
        Item { width: 1; height: 16 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            LumonButton {
                objectName: "rorivazirIntroCancel"
                dark: intro.dark; variant: "ghost"
                text: "Return to lobby"
                Accessible.name: "Return to lobby"
                onClicked: intro.cancel()
            }
            LumonButton {
                objectName: "rorivazirIntroContinue"
                dark: intro.dark; variant: "primary"
                text: "Enter the terminal"
                Accessible.name: "Continue to Rorivazir"
                onClicked: intro.proceed()
            }
        }
    }
}
