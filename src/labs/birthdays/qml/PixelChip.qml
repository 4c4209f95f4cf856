import QtQuick
import Zarvo.Birthdays

// A small tone chip: "yellow", "blue", "orange" or "neutral". It reads as its text.
Rectangle {
    id: chip
    property string text
    property string tone: "neutral"
    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 6
    radius: 2
    color: tone === "yellow" ? Pixel.yellowWash : tone === "blue" ? Pixel.blueWash
        : tone === "orange" ? Pixel.orangeWash : Pixel.paperDeep
    border.width: 1.5
    border.color: Qt.rgba(Pixel.border.r, Pixel.border.g, Pixel.border.b, 0.75)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        font: Pixel.chip
        color: chip.tone === "yellow" ? Pixel.ink : chip.tone === "blue" ? Pixel.blueText
            : chip.tone === "orange" ? Pixel.orangeText : Pixel.ink2
    }
}
