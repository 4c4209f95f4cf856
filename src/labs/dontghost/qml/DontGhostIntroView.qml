import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.DontGhost

// The introduction card of Don't Ghost: the floating ghost, the headline, three benefits, the
// promise that nothing sends itself and two buttons. `actions` is { onContinue, onCancel }, two
// functions the host gives; the card decides nothing itself. Return continues.
Rectangle {
    id: intro
    objectName: "dontGhostIntro"
    property var actions: ({})
    readonly property bool dark: Appearance.dark
    implicitWidth: 560
    implicitHeight: 560
    gradient: Gradient {
        GradientStop { position: 0; color: Casper.canvasTop(intro.dark) }
        GradientStop { position: 1; color: Casper.canvasBottom(intro.dark) }
    }
    focus: true

    function proceed() { if (actions && actions.onContinue) actions.onContinue() }
    function cancel() { if (actions && actions.onCancel) actions.onCancel() }
    Keys.onReturnPressed: proceed()
    Keys.onEnterPressed: proceed()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 36
        spacing: 0
        CasperGhostView {
            objectName: "dontGhostIntroGhost"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            size: 72
            amplitude: 3.5
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 18
            text: "See who's waiting on you."
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
            Accessible.name: text
            font: Casper.title
            color: Casper.ink(intro.dark)
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 8
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: "Everyone ghosts a little. Zarvo finds your open loops before they go cold."
            textFormat: Text.PlainText
            font: Casper.body
            color: Casper.ink2(intro.dark)
        }
        CasperCard {
            Layout.fillWidth: true
            Layout.topMargin: 22
            implicitHeight: benefits.implicitHeight + 40
            padding: 20
            Column {
                id: benefits
                width: parent ? parent.width : 0
                spacing: 12
                Repeater {
                    model: [
                        { symbol: "magnifyingglass", text: "Surfaces replies you still owe, plus quiet threads worth a check-in." },
                        { symbol: "bolt.horizontal", text: "Ranks them on-device \u2014 no API key needed. You write the reply, staged, never sent for you." },
                        { symbol: "checkmark.circle", text: "Clear one loop and the ghost gets a little more solid." }
                    ]
                    delegate: Row {
                        required property var modelData
                        objectName: "dontGhostBenefit"
                        width: benefits.width
                        spacing: 10
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.text
                        Item {
                            width: 18
                            height: benefitText.font.pixelSize > 0 ? benefitText.font.pixelSize * 1.3 : 17
                            Accessible.ignored: true
                            DSSymbol {
                                anchors.centerIn: parent
                                symbol: modelData.symbol
                                size: 12
                                weight: Font.Bold
                                color: Casper.spectral(intro.dark)
                            }
                        }
                        Text {
                            id: benefitText
                            width: parent.width - 28
                            text: modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Casper.label
                            color: Casper.ink2(intro.dark)
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }
        Text {
            objectName: "dontGhostIntroFooter"
            Layout.alignment: Qt.AlignHCenter
            text: DontGhostTexts.introFooter
            textFormat: Text.PlainText
            font: Casper.micro
            color: Casper.ink3(intro.dark)
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 14
            spacing: 12
            CasperButton {
                objectName: "dontGhostIntroCancel"
                variant: "ghost"
                text: "Not now"
                Accessible.name: "Not now"
                onClicked: intro.cancel()
            }
            CasperButton {
                objectName: "dontGhostIntroContinue"
                variant: "primary"
                symbol: "arrowshape.turn.up.left.fill"
                text: "Find my open loops"
                Accessible.name: "Continue to Don't Ghost"
                onClicked: intro.proceed()
            }
        }
    }
}
