import QtQuick
import Zarvo.Design
import Zarvo.Babysitter

// The introduction card of Babysitter. `actions` is { onContinue, onCancel }, two functions the
// host gives; the card decides nothing itself.
Rectangle {
    id: intro
    objectName: "babysitterIntro"
    property var actions: ({})
    color: Appearance.palette.g100
    implicitWidth: 640
    implicitHeight: 420
    focus: true

    function proceed() { if (actions && actions.onContinue) actions.onContinue() }
    function cancel() { if (actions && actions.onCancel) actions.onCancel() }
    Keys.onReturnPressed: proceed()
    Keys.onEnterPressed: proceed()

    Column {
        x: 34
        width: parent.width - 68
        anchors.verticalCenter: parent.verticalCenter
        spacing: 18
        DSSymbol { symbol: "figure.and.child.holdinghands"; size: 44; color: Appearance.palette.accentTeal }
        Text { text: "Babysitter"; textFormat: Text.PlainText; font: DS.systemFont(36, Font.Bold); color: Appearance.palette.ink }
        Text {
            width: parent.width
            text: "A local roster and one-at-a-time request flow for finding babysitting coverage through Messages."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: DS.font.settingsLabel
            color: Appearance.palette.ink2
        }
        Row {
            spacing: 10
            DSButton { objectName: "introStart"; text: "Start"; variant: "primary"; onClicked: intro.proceed() }
            DSButton { objectName: "introNotNow"; text: "Not Now"; variant: "secondary"; onClicked: intro.cancel() }
        }
    }
}
