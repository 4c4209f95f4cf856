import QtQuick
import Zarvo.DeepRead

// A card's secondary line: hidden when empty, at most three lines.
Text {
    visible: text.length > 0
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    maximumLineCount: 3
    elide: Text.ElideRight
    font.pixelSize: 11
    font.weight: Font.Medium
    color: DeepReadPalette.soft
}
