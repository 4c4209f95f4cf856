import QtQuick
import Zarvo.DeepRead

// The frame of one insight card: a kicker, the card's content, and at the bottom its tee-up
// link (only when `teeUpText` is set).
Rectangle {
    id: card
    property string kicker
    property string teeUpText
    property string teeUpItem
    property bool showsTeeUp: true
    default property alias content: body.data
    signal teeUp(string item)

    implicitHeight: Math.max(128, column.implicitHeight + 24 + (link.visible ? link.implicitHeight + 7 : 0))
    radius: 12
    color: DeepReadPalette.card
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.1)
    antialiasing: true

    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 7

        Text {
            objectName: "deepReadCardKicker"
            width: parent.width
            text: card.kicker.toUpperCase()
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: DeepReadPalette.mono
            font.pixelSize: 9
            font.weight: Font.DemiBold
            font.letterSpacing: 1.1
            color: DeepReadPalette.soft
        }
        Column {
            id: body
            width: parent.width
        }
    }

    DeepReadLinkButton {
        id: link
        objectName: "deepReadTeeUp"
        visible: card.showsTeeUp && card.teeUpText.length > 0
        x: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        text: card.teeUpText
        symbol: "arrow.right"
        onClicked: card.teeUp(card.teeUpItem)
    }
}
