import QtQuick
import Zarvo.Design
import Zarvo.Birthdays

// The calendar-page tile of an approved birthday: the month band over the day. Hidden from
// accessibility; the card's summary speaks the date.
Rectangle {
    id: tile
    property string month: "\u2014"
    property string day: "?"
    property bool highlighted: false
    width: 58
    implicitHeight: band.height + dayBand.height
    color: "transparent"
    Accessible.ignored: true
    Column {
        width: parent.width
        Rectangle {
            id: band
            width: parent.width
            height: monthText.implicitHeight + 6
            color: tile.highlighted ? Pixel.colours(Appearance.dark).yellowDeep : Pixel.colours(Appearance.dark).yellow
            Text {
                id: monthText
                anchors.centerIn: parent
                text: tile.month
                textFormat: Text.PlainText
                font: Pixel.chip
                color: Qt.rgba(21 / 255, 21 / 255, 21 / 255, 1)
            }
        }
        Rectangle {
            id: dayBand
            width: parent.width
            height: dayText.implicitHeight + 8
            color: Pixel.colours(Appearance.dark).paperDeep
            Text {
                id: dayText
                anchors.centerIn: parent
                text: tile.day
                textFormat: Text.PlainText
                font: Pixel.heroDay
                color: Pixel.colours(Appearance.dark).ink
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 2
        border.color: Pixel.colours(Appearance.dark).border
    }
}
