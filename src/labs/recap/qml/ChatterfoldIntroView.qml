import QtQuick
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Recap

// The recap's introduction card: the gradient and grain under a column of an eyebrow, the
// two-line headline, three numbered promises, "Show me my year." (also Return) and "Not now".
// `actions` is { onContinue, onCancel }, two functions the host gives; the card decides nothing.
// Its colours are fixed.
Item {
    id: intro
    objectName: "chatterfoldIntro"
    property var actions: ({})
    implicitWidth: 560
    implicitHeight: 560
    focus: true

    function proceed() { if (actions && actions.onContinue) actions.onContinue() }
    function cancel() { if (actions && actions.onCancel) actions.onCancel() }
    Keys.onReturnPressed: proceed()
    Keys.onEnterPressed: proceed()

    KeldaraGradient { anchors.fill: parent }
    KeldaraGrain { anchors.fill: parent }

    component Benefit: RowLayout {
        id: benefit
        property string number: ""
        property string text: ""
        spacing: 10
        Accessible.role: Accessible.StaticText
        Accessible.name: number + " " + text
        Text {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 3
            text: benefit.number
            textFormat: Text.PlainText
            font: KeldaraPalette.mono(9, Font.DemiBold, 0.9)
            color: KeldaraPalette.soft
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            text: benefit.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(fontMetrics.height + 2)
            font: DS.systemFont(13, Font.DemiBold)
            color: Qt.alpha(KeldaraPalette.ink, 0.85)
            Accessible.ignored: true
            FontMetrics { id: fontMetrics; font: DS.systemFont(13, Font.DemiBold) }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 38
        spacing: 0
        Text {
            objectName: "chatterfoldIntroEyebrow"
            text: "chatterfold \u00B7 made for humans"
            textFormat: Text.PlainText
            font: KeldaraPalette.mono(9, Font.DemiBold, 1.2)
            color: KeldaraPalette.soft
        }
        Text {
            objectName: "chatterfoldIntroHeadline"
            Layout.topMargin: 18
            Layout.fillWidth: true
            text: "Your year in texts,\ntold back to you."
            textFormat: Text.PlainText
            font: KeldaraPalette.serif(38, true)
            lineHeight: 1.08
            color: KeldaraPalette.ink
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: "Your year in texts, told back to you"
        }
        ColumnLayout {
            Layout.topMargin: 28
            Layout.fillWidth: true
            spacing: 14
            Benefit { Layout.fillWidth: true; number: "01"; text: "How fast you actually reply \u2014 the honest number." }
            Benefit { Layout.fillWidth: true; number: "02"; text: "Your inner circle, ranked by who really shows up." }
            Benefit { Layout.fillWidth: true; number: "03"; text: "Your texting archetype, named to your face." }
        }
        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 18
        }
        KeldaraPillButton {
            objectName: "chatterfoldIntroContinue"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            text: "Show me my year."
            labelFont: DS.systemFont(13.5, Font.Black)
            Accessible.name: "Continue to Chatterfold"
            onClicked: intro.proceed()
        }
        Item {
            objectName: "chatterfoldIntroNotNow"
            Layout.topMargin: 6
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            Accessible.role: Accessible.Button
            Accessible.name: "Not now"
            Accessible.onPressAction: intro.cancel()
            Text {
                anchors.centerIn: parent
                text: "Not now"
                textFormat: Text.PlainText
                font: DS.systemFont(11.5, Font.Bold)
                color: Qt.alpha(KeldaraPalette.ink, 0.65)
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: intro.cancel()
            }
        }
        Text {
            objectName: "chatterfoldIntroFooter"
            Layout.topMargin: 14
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: ChatterfoldTexts.footer
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: KeldaraPalette.mono(8, Font.DemiBold, 0.9)
            color: KeldaraPalette.soft
        }
    }
}
