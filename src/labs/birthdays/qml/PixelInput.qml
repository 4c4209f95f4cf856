import QtQuick
import Zarvo.Design
import QtQuick.Controls.Basic
import Zarvo.Birthdays

// The text-field look of the Birthdays screen: no system bezel, the deep paper face and a
// 2-point border.
TextField {
    padding: 0
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    font: Pixel.label
    color: Pixel.colours(Appearance.dark).ink
    placeholderTextColor: Pixel.colours(Appearance.dark).ink3
    selectByMouse: true
    background: Rectangle {
        radius: 3
        color: Pixel.colours(Appearance.dark).paperDeep
        border.width: 2
        border.color: Pixel.colours(Appearance.dark).border
    }
}
