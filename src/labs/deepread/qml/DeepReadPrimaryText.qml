import QtQuick
import Zarvo.DeepRead

// A card's primary line in the serif italic: it shrinks to 85 % before it is cut.
Text {
    property real pointSize: 13
    property int lines: 2
    textFormat: Text.PlainText
    wrapMode: lines > 1 ? Text.Wrap : Text.NoWrap
    maximumLineCount: lines
    elide: Text.ElideRight
    fontSizeMode: lines === 1 ? Text.HorizontalFit : Text.FixedSize
    minimumPixelSize: Math.floor(pointSize * 0.85)
    font.family: DeepReadPalette.serif
    font.italic: true
    font.pixelSize: pointSize
    color: DeepReadPalette.paper
}
