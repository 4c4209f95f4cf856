import QtQuick
import Zarvo.Design
import Zarvo.Birthdays

// The cake on a yellow-washed pixel card, 6 points of padding around it.
Item {
    implicitWidth: cake.implicitWidth + 12
    implicitHeight: cake.implicitHeight + 12
    Accessible.ignored: true
    PixelCardBackground {
        anchors.fill: parent
        fill: Pixel.colours(Appearance.dark).yellowWashOnPaper
    }
    PixelCake {
        id: cake
        x: 6
        y: 6
        cell: 3
    }
}
