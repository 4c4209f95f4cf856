import QtQuick
import Zarvo.Design
import Zarvo.KeepTabs

// The introduction card of Didov: a poster on the arcade background with a faint drawing, the
// headline, three benefits, the privacy line and two buttons. `actions` is { onContinue,
// onCancel }, two functions the host gives; the card decides nothing itself.
Rectangle {
    id: intro
    objectName: "keepTabsIntro"
    property var actions: ({})
    color: Arcade.background
    implicitWidth: 640
    implicitHeight: 520
    focus: true

    function proceed() { if (actions && actions.onContinue) actions.onContinue() }
    function cancel() { if (actions && actions.onCancel) actions.onCancel() }
    Keys.onReturnPressed: proceed()
    Keys.onEnterPressed: proceed()

    ArcadeIntroField {
        anchors.fill: parent
        opacity: 0.82
        Accessible.ignored: true
    }

    component Benefit: Row {
        id: benefit
        property string symbol: ""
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
                source: DS.symbol(benefit.symbol, Arcade.teal, 700)
            }
        }
        Text {
            width: benefit.width - 28
            text: benefit.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: DS.font.settingsLabel
            color: Arcade.text2
            Accessible.ignored: true
        }
    }

    Column {
        id: column
        x: 36
        y: 36
        width: parent.width - 72
        height: parent.height - 72
        spacing: 0

        ArcadeStatusGlyph { status: "candidate"; shape: 0; scale: 1.28 }
        Item { width: 1; height: 22 }
        Text {
            width: parent.width
            text: "Keep people in\nDidov."
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
            Accessible.name: "Keep people in Didov."
            wrapMode: Text.Wrap
            font: DS.font.displayTitle
            color: Arcade.text
        }
        Item { width: 1; height: 24 }
        Column {
            id: benefits
            width: parent.width
            spacing: 12
            Benefit { symbol: "person.2.fill"; text: "Pick people and a cadence, from every few days to once a year." }
            Benefit { symbol: "phone.fill"; text: "Calls count too, so a quick catch-up keeps the light on." }
            Benefit { symbol: "bell.badge.fill"; text: "Drift too far and they light up in your priority queue." }
        }
        Item {
            width: 1
            height: Math.max(16, column.height - y - privacy.implicitHeight - 14 - buttons.implicitHeight)
        }
        Text {
            id: privacy
            width: parent.width
            text: KeepTabsTexts.introPrivacyLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: DS.font.settingsCaption
            color: Arcade.text3
        }
        Item { width: 1; height: 14 }
        Row {
            id: buttons
            spacing: 12
            ArcadeButton { objectName: "introCancel"; text: "Not now"; variant: "secondary"; onClicked: intro.cancel() }
            ArcadeButton { objectName: "introContinue"; text: "Build my orbit"; symbol: "light.beacon.max.fill"; variant: "primary"; isDefault: true; onClicked: intro.proceed() }
        }
    }
}
