import QtQuick
import Zarvo.Design

// The pane of a console item whose own screen is not part of this build yet: it names the tool
// and says what it will do.
Rectangle {
    id: pane
    objectName: "toolPlaceholderPane"
    property string title
    property string symbol
    property string summary

    color: Appearance.palette.zarvoShellContent

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 56, 460)
        spacing: 12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            radius: 14
            color: Appearance.palette.zarvoShellCardStrong
            border.width: 1
            border.color: Appearance.palette.zarvoShellLine
            DSSymbol {
                anchors.centerIn: parent
                symbol: pane.symbol
                size: 24
                color: Appearance.palette.zarvoShellInk2
            }
        }
        Text {
            objectName: "toolPlaceholderTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: pane.title
            textFormat: Text.PlainText
            font: DS.font.paneTitle
            Accessible.role: Accessible.Heading
            Accessible.name: text
            color: Appearance.palette.ink
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: text.length > 0
            text: pane.summary
            textFormat: Text.PlainText
            font: DS.font.caption
            color: Appearance.palette.ink3
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "This pane arrives in a coming build."
            textFormat: Text.PlainText
            font: DS.font.settingsCaption
            color: Appearance.palette.ink4
            wrapMode: Text.Wrap
        }
    }
}
