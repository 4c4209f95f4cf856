import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.Birthdays

// The introduction card of Birthday Texts: a fixed calendar tile, the title, three benefits,
// where the list lives, and two choices. `actions` is { onContinue, onCancel }; Return goes on.
Rectangle {
    id: intro
    objectName: "birthdayIntro"
    property var actions: ({})
    color: Pixel.colours(Appearance.dark).canvas
    implicitWidth: 640
    implicitHeight: 520
    focus: true

    function proceed() { if (actions && actions.onContinue) actions.onContinue() }
    function cancel() { if (actions && actions.onCancel) actions.onCancel() }
    Keys.onReturnPressed: proceed()
    Keys.onEnterPressed: proceed()

    component Benefit: Row {
        property string symbol
        property string text
        width: parent ? parent.width : 0
        spacing: 10
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        DSSymbol { width: 18; symbol: parent.symbol; size: 12; weight: Font.Bold; color: Pixel.colours(Appearance.dark).orangeText; Accessible.ignored: true }
        Text {
            width: parent.width - 28
            text: parent.text
            textFormat: Text.PlainText
            font: Pixel.label
            color: Pixel.colours(Appearance.dark).ink2
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 36
        spacing: 0

        Item {
            width: 74
            height: 70
            Accessible.ignored: true
            PixelCardBackground { anchors.fill: parent; shadowOffset: 4 }
            Column {
                anchors.fill: parent
                Rectangle {
                    width: 74
                    height: 22
                    color: Pixel.colours(Appearance.dark).yellow
                    Text { anchors.centerIn: parent; text: "JUN"; font: Pixel.chip; color: Pixel.colours(Appearance.dark).onYellowInk }
                }
                Rectangle {
                    width: 74
                    height: 48
                    color: Pixel.colours(Appearance.dark).paperDeep
                    Text { anchors.centerIn: parent; text: "11"; font: Pixel.heroDay; color: Pixel.colours(Appearance.dark).ink }
                }
            }
        }
        Item { width: 1; height: 22 }
        Text {
            width: parent.width
            text: "Never miss the people\nwho matter."
            textFormat: Text.PlainText
            font: Pixel.title
            color: Pixel.colours(Appearance.dark).ink
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: "Never miss the people who matter"
        }
        Item { width: 1; height: 24 }
        Column {
            width: parent.width
            spacing: 12
            Benefit { symbol: "gift.fill"; text: "One list of the birthdays you'd actually text." }
            Benefit { symbol: "calendar.badge.clock"; text: "Upcoming dates surface before the day sneaks up." }
            Benefit { symbol: "paperplane.fill"; text: "Today's birthday jumps straight into that thread." }
        }
        Item {
            width: 1
            height: Math.max(16, column.height - y - footer.implicitHeight - 14 - buttons.implicitHeight)
        }
        Text {
            id: footer
            width: parent.width
            text: BirthdayTexts.introFooter
            textFormat: Text.PlainText
            font: Pixel.micro
            color: Pixel.colours(Appearance.dark).ink3
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 14 }
        Row {
            id: buttons
            spacing: 12
            PixelButton {
                objectName: "birthdayIntroNotNow"
                variant: "ghost"
                text: "Not now"
                Accessible.name: "Not now"
                onClicked: intro.cancel()
            }
            PixelButton {
                objectName: "birthdayIntroContinue"
                variant: "primary"
                text: "Build my list"
                symbol: "birthday.cake"
                Accessible.name: "Continue to Birthday Texts"
                onClicked: intro.proceed()
            }
        }
    }
}
