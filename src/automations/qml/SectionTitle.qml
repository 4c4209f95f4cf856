import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The heading of an editor section: a symbol and its title.
RowLayout {
    id: root
    property string title
    property string systemImage
    spacing: 6
    DSSymbol { symbol: root.systemImage; size: 13; color: Appearance.palette.ink }
    Text {
        text: root.title
        font: DS.font.settingsLabel
        color: Appearance.palette.ink
        textFormat: Text.PlainText
    }
}
