import QtQuick
import Zarvo.Design
import Zarvo.Birthdays

// The square badge of a person row: initials on a tint chosen by the name, or a symbol on plain
// paper. Never a photo.
Rectangle {
    id: avatar
    property string initials: "?"
    property int tint: 0
    property string systemImage: ""
    width: 34
    height: 34
    color: systemImage.length > 0 ? Pixel.colours(Appearance.dark).paperDeep : Pixel.colours(Appearance.dark).tint(tint)
    border.width: 2
    border.color: Pixel.colours(Appearance.dark).border
    Accessible.ignored: true
    DSSymbol {
        anchors.centerIn: parent
        visible: avatar.systemImage.length > 0
        symbol: avatar.systemImage
        size: 13
        weight: Font.DemiBold
        color: Pixel.colours(Appearance.dark).ink2
    }
    Text {
        anchors.centerIn: parent
        visible: avatar.systemImage.length === 0
        text: avatar.initials
        textFormat: Text.PlainText
        font: Pixel.chip
        color: Pixel.colours(Appearance.dark).ink
    }
}
