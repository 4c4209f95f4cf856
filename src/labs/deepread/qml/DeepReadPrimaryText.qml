import QtQuick
import Zarvo.DeepRead

// A card's primary line in the serif italic: it shrinks to 85 % before it is cut. On one line the
// text fits its width; on several, the largest whole size down to 85 % whose lines all fit is
// used (found with an unseen copy laid out at each size), and below that it is cut.
Text {
    id: root
    property real pointSize: 13
    property int lines: 2
    readonly property int minimumSize: Math.floor(pointSize * 0.85)
    property int fittedSize: pointSize
    textFormat: Text.PlainText
    wrapMode: lines > 1 ? Text.Wrap : Text.NoWrap
    maximumLineCount: lines
    elide: Text.ElideRight
    fontSizeMode: lines === 1 ? Text.HorizontalFit : Text.FixedSize
    minimumPixelSize: minimumSize
    font.family: DeepReadPalette.serif
    font.italic: true
    font.pixelSize: lines > 1 ? fittedSize : pointSize
    color: DeepReadPalette.paper

    function fit() {
        if (lines <= 1)
            return
        // Set here, not bound: a binding may not have caught up when this runs.
        probe.width = width
        probe.text = text
        let size = Math.floor(pointSize)
        for (; size > minimumSize; --size) {
            probe.font.pixelSize = size
            probe.forceLayout()
            if (!probe.truncated)
                break
        }
        fittedSize = size
    }
    onTextChanged: fit()
    onWidthChanged: fit()
    onLinesChanged: fit()
    onPointSizeChanged: fit()
    Component.onCompleted: fit()

    Text {
        id: probe
        visible: false
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: root.lines
        elide: Text.ElideRight
        font.family: root.font.family
        font.italic: true
    }
}
