import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarvo.Design

// The introduction card of Don't Ghost: the ghost, the headline, three benefits, the promise that
// nothing sends itself and two buttons. `actions` is { onContinue, onCancel }, two functions the
// host gives; the card decides nothing itself.
Rectangle {
    id: intro
    objectName: "dontGhostIntro"
    property var actions: ({})
    implicitWidth: 560
    implicitHeight: 520
    gradient: Gradient {
        GradientStop { position: 0; color: "#eaedfb" }
        GradientStop { position: 1; color: "#f4f1fc" }
    }
    focus: true

    function proceed() { if (actions && actions.onContinue) actions.onContinue() }
    function cancel() { if (actions && actions.onCancel) actions.onCancel() }
    Keys.onReturnPressed: proceed()
    Keys.onEnterPressed: proceed()

    component Benefit: Row {
        id: benefit
        property string symbol: ""
        property color tint: "#8a7cff"
        property string text: ""
        width: parent ? parent.width : 0
        spacing: 10
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Item {
            width: 18
            height: 16
            Accessible.ignored: true
            Image {
                anchors.centerIn: parent
                width: 13
                height: 13
                sourceSize: Qt.size(26, 26)
                source: DS.symbol(benefit.symbol, benefit.tint, 700)
            }
        }
        Label {
            width: benefit.width - 28
            text: benefit.text
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            Accessible.ignored: true
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 36
        spacing: 0
        DontGhostGhost { Layout.alignment: Qt.AlignHCenter; Layout.topMargin: 6; size: 72 }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 18
            text: "See who's waiting on you."
            font.pixelSize: 22
            font.bold: true
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 8
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: "Everyone ghosts a little. Zarvo finds your open loops before they go cold."
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 22
            implicitHeight: benefits.implicitHeight + 40
            radius: 22
            color: "#ffffff"
            Column {
                id: benefits
                anchors.fill: parent
                anchors.margins: 20
                spacing: 12
                Benefit { symbol: "magnifyingglass"; text: "Surfaces replies you still owe, plus quiet threads worth a check-in." }
                Benefit { symbol: "bolt.fill"; text: "Ranks them on-device \u2014 no API key needed. You write the reply, staged, never sent for you." }
                Benefit { symbol: "checkmark"; text: "Clear one loop and the ghost gets a little more solid." }
            }
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Suggestions stay staged on this computer \u2014 nothing sends itself"
            font.pixelSize: 11
            opacity: 0.7
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 14
            spacing: 12
            Button {
                objectName: "dontGhostIntroCancel"
                text: "Not now"
                flat: true
                Accessible.name: "Not now"
                onClicked: intro.cancel()
            }
            Button {
                objectName: "dontGhostIntroContinue"
                text: "Find my open loops"
                highlighted: true
                Accessible.name: "Continue to Don't Ghost"
                onClicked: intro.proceed()
            }
        }
    }
}
