import QtQuick
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Precog

// The introduction card of Texting Analytics: what the dashboard measures and that it works on
// metadata only, then "Not now" or "Run the numbers" (also Return). `actions` is { onContinue,
// onCancel }, two functions the host gives; the card decides nothing itself. Always dark.
Item {
    id: intro
    objectName: "textingAnalyticsIntro"
    property var actions: ({})
    implicitWidth: 640
    implicitHeight: 520
    focus: true

    function proceed() { if (actions && actions.onContinue) actions.onContinue() }
    function cancel() { if (actions && actions.onCancel) actions.onCancel() }
    Keys.onReturnPressed: proceed()
    Keys.onEnterPressed: proceed()

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Precog.panelTop }
            GradientStop { position: 1; color: Precog.panelBottom }
        }
    }
    PrecogGridLines { anchors.fill: parent }
    PrecogCornerBrackets { anchors.fill: parent; accent: Precog.cyan }

    component Benefit: RowLayout {
        id: benefit
        property string symbol: ""
        property color tint: Precog.cyan
        property string text: ""
        width: parent ? parent.width : 0
        spacing: 10
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Item {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 16
            Layout.alignment: Qt.AlignTop
            PrecogGlyph { anchors.centerIn: parent; name: benefit.symbol; tint: benefit.tint; size: 11 }
        }
        Text {
            Layout.fillWidth: true
            text: benefit.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: DS.systemFont(13, Font.Medium)
            color: Precog.textSecondary
            Accessible.ignored: true
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 38
        spacing: 0
        RowLayout {
            spacing: 7
            PrecogGlyph { name: "chart.xyaxis.line"; tint: Precog.cyan; size: 10 }
            Text {
                text: "Texting Analytics \u00B7 Personal telemetry".toUpperCase()
                textFormat: Text.PlainText
                font: Precog.tracked(Precog.telemetry, 1.4)
                color: Precog.headerInk
            }
        }
        Text {
            objectName: "textingAnalyticsIntroTitle"
            Layout.topMargin: 18
            text: "Your texting,\nquantified."
            textFormat: Text.PlainText
            font: DS.systemFont(36, Font.Bold)
            color: Precog.textPrimary
            Accessible.name: "Your texting, quantified"
        }
        Column {
            Layout.topMargin: 26
            Layout.fillWidth: true
            spacing: 14
            Benefit { symbol: "bolt.fill"; tint: Precog.cyan; text: "Volume, timing, and streaks across every thread." }
            Benefit { symbol: "person.2.fill"; tint: Precog.violet; text: "Who you talk to most \u2014 and who's fading out." }
            Benefit { symbol: "clock.fill"; tint: Precog.amber; text: "Your reply-time distribution, hour by hour." }
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }
        Text {
            text: "computed on-device \u00B7 metadata only \u00B7 no message bodies".toUpperCase()
            textFormat: Text.PlainText
            font: Precog.tracked(Precog.micro, 1.1)
            color: Precog.textTertiary
        }
        RowLayout {
            Layout.topMargin: 14
            spacing: 12
            PrecogIntroButton {
                objectName: "textingAnalyticsIntroCancel"
                text: "Not now"
                prominent: false
                Accessible.name: "Not now"
                onClicked: intro.cancel()
            }
            PrecogIntroButton {
                objectName: "textingAnalyticsIntroContinue"
                text: "Run the numbers"
                prominent: true
                Accessible.name: "Continue to Texting Analytics"
                onClicked: intro.proceed()
            }
        }
    }
}
