import QtQuick
import QtQuick.Layouts
import Zarvo.EQ

// The introduction card of EQ: three notes on a legal pad and two buttons. `actions` is
// { onContinue, onCancel }, two functions the host gives; the card decides nothing itself.
Rectangle {
    id: intro
    Binding { target: Office; property: "dark"; value: intro.Appearance.dark; when: intro.Window.window !== null; restoreMode: Binding.RestoreNone }
    objectName: "eqIntro"
    property var actions: ({})
    implicitWidth: 560
    implicitHeight: 560
    focus: true
    gradient: Gradient {
        GradientStop { position: 0; color: Office.canvasTop }
        GradientStop { position: 1; color: Office.canvasBottom }
    }

    function proceed() { if (actions && actions.onContinue) actions.onContinue() }
    function cancel() { if (actions && actions.onCancel) actions.onCancel() }
    Keys.onReturnPressed: proceed()
    Keys.onEnterPressed: proceed()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 36
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.alignment: Qt.AlignBottom
                text: "EQ \u00b7 SESSION NOTES"
                textFormat: Text.PlainText
                font.family: Office.bookLabel.family
                font.pointSize: Office.bookLabel.pointSize
                font.weight: Office.bookLabel.weight
                font.letterSpacing: 1.6
                color: Office.walnut
            }
            Item { Layout.fillWidth: true }
            OfficePlant { Layout.alignment: Qt.AlignBottom; size: 48; sways: true }
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 14
            text: "A second read on every hard conversation."
            textFormat: Text.PlainText
            font: Office.title
            color: Office.ink
            wrapMode: Text.Wrap
        }
        OfficeLegalPad {
            id: pad
            Layout.fillWidth: true
            Layout.topMargin: 24
            padding: 20
            topPadding: 56
            implicitHeight: notes.implicitHeight + 76
            Column {
                id: notes
                width: pad.width - 40
                spacing: 14
                Repeater {
                    model: [
                        "Pick the person and the moment \u2014 EQ reads the room first.",
                        "Tone, subtext, and what they might actually mean, on paper.",
                        "You leave with guidance, not a script. The reply stays yours."
                    ]
                    delegate: Text {
                        required property string modelData
                        width: notes.width
                        text: modelData
                        textFormat: Text.PlainText
                        font: Office.sectionSerif
                        color: Office.ink2
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }
        Text {
            text: "Runs with your own key \u00b7 guidance never sends a message"
            textFormat: Text.PlainText
            font: Office.micro
            color: Office.ink3
        }
        RowLayout {
            Layout.topMargin: 14
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            OfficeButton {
                objectName: "eqIntroCancel"
                variant: "secondary"
                text: "Not today"
                Accessible.name: "Not today"
                onClicked: intro.cancel()
            }
            OfficeButton {
                objectName: "eqIntroContinue"
                variant: "primary"
                text: "Begin the session"
                Accessible.name: "Continue to EQ"
                onClicked: intro.proceed()
            }
        }
    }
}
