import QtQuick
import Zarvo.Design

// The About box, laid over the whole console window: the brand mark, the application's name and
// its version with the build. The button, Escape, Return or a click beside the card close it.
Item {
    id: about
    objectName: "aboutBox"

    property string version
    signal dismissed()

    readonly property var palette: Appearance.palette

    focus: true
    Keys.onEscapePressed: about.dismissed()
    Keys.onReturnPressed: about.dismissed()
    Keys.onEnterPressed: about.dismissed()
    Component.onCompleted: forceActiveFocus()

    // The window dimmed behind the card; it takes every press, so nothing under it reacts.
    Rectangle {
        anchors.fill: parent
        color: about.palette.zarvoShellContent
        opacity: 0.72
    }
    MouseArea {
        objectName: "aboutScrim"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onClicked: about.dismissed()
        onWheel: wheel => wheel.accepted = true
    }

    DSCard {
        id: card
        objectName: "aboutCard"
        anchors.centerIn: parent
        width: 280
        height: column.implicitHeight + 48
        radius: 14
        fill: about.palette.zarvoShellCardStrong

        Accessible.role: Accessible.Dialog
        Accessible.name: "About Zarvo"

        // Presses on the card stay on it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            id: column
            y: 24
            x: 24
            width: card.width - 48
            spacing: 6

            BrandMark {
                anchors.horizontalCenter: parent.horizontalCenter
                side: 72
                imageName: "zarvo-plain"
            }
            Item { width: 1; height: 4 }
            Text {
                objectName: "aboutName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Zarvo"
                textFormat: Text.PlainText
                font: DS.font.paneTitle
                color: about.palette.ink
            }
            Text {
                objectName: "aboutVersion"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: about.version
                textFormat: Text.PlainText
                font: DS.font.caption
                color: about.palette.ink3
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 12 }
            DSButton {
                objectName: "aboutOK"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "OK"
                variant: "primary"
                onClicked: about.dismissed()
            }
        }
    }
}
