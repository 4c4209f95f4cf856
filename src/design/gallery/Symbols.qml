import QtQuick
import Zarvo.Design

// Every symbol of the catalogue with its name.
GalleryPage {
    id: page
    GalleryLabel { text: "SYMBOLS" }
    Grid {
        columns: 10
        spacing: 6
        Repeater {
            model: DS.symbolNames
            delegate: Column {
                required property string modelData
                width: 84
                spacing: 2
                DSSymbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: parent.modelData
                    size: 20
                    weight: Font.Normal
                    color: Appearance.palette.ink
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: parent.modelData
                    elide: Text.ElideMiddle
                    textFormat: Text.PlainText
                    font: DS.font.sidebarFoot
                    color: Appearance.palette.ink3
                }
            }
        }
    }
}
