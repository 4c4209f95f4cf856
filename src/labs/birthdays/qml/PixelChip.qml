import QtQuick
import Zarvo.Design
import Zarvo.Birthdays

// A small tone chip: "yellow", "blue", "orange" or "neutral". It reads as its text.
Rectangle {
    id: chip
    property string text
    property string tone: "neutral"
    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 6
    radius: 2
    color: tone === "yellow" ? Pixel.colours(Appearance.dark).yellowWash : tone === "blue" ? Pixel.colours(Appearance.dark).blueWash
        : tone === "orange" ? Pixel.colours(Appearance.dark).orangeWash : Pixel.colours(Appearance.dark).paperDeep
    border.width: 1.5
    border.color: Qt.rgba(Pixel.colours(Appearance.dark).border.r, Pixel.colours(Appearance.dark).border.g, Pixel.colours(Appearance.dark).border.b, 0.75)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        font: Pixel.chip
        color: chip.tone === "yellow" ? Pixel.colours(Appearance.dark).ink : chip.tone === "blue" ? Pixel.colours(Appearance.dark).blueText
            : chip.tone === "orange" ? Pixel.colours(Appearance.dark).orangeText : Pixel.colours(Appearance.dark).ink2
    }
}
