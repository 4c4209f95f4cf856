import QtQuick
import Zarvo.Design
import Zarvo.WorkPersonal

// A decorative field of digits in the kit's mono type, one per cell, fixed by the host's hashes;
// unless static, each bobs gently (at most eight frames a second). Takes no input and is hidden
// from accessibility.
Canvas {
    id: field
    property bool dark: true
    property bool isStatic: false
    property real cell: 44
    property real t: 0
    clip: true
    Accessible.ignored: true
    enabled: false
    renderStrategy: Canvas.Cooperative
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onTChanged: requestPaint()

    Timer {
        interval: 125
        repeat: true
        running: !field.isStatic && field.visible
        onTriggered: field.t = Date.now() / 1000 - 978307200
    }

    // One hash per cell, row by row over rows and columns 0 to the count (inclusive), as the
    // host's model computes them for this size and seed.
    property var hashes: []
    // The kit's mono type as the canvas reads a font: the canvas takes whole sizes only, so the
    // size goes in pixels (the type's points at the screen's logical density), rounded.
    readonly property real logicalDpi: Screen.logicalPixelDensity > 0 ? Screen.logicalPixelDensity * 25.4 : 96
    readonly property string fontText: {
        const f = Lumon.mono
        const px = Math.max(1, Math.round(f.pointSize * logicalDpi / 72))
        return (f.bold ? "bold " : "") + px + "px \"" + f.family + "\""
    }
    onFontTextChanged: requestPaint()
    onHashesChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const cols = Math.floor(width / cell)
        const rows = Math.floor(height / cell)
        if (cols < 1 || rows < 1 || !(cell > 0))
            return
        const ink = Lumon.ink3(dark)
        ctx.fillStyle = Qt.rgba(ink.r, ink.g, ink.b, 0.32)
        ctx.font = field.fontText
        ctx.textAlign = "center"
        ctx.textBaseline = "middle"
        for (let r = 0; r <= rows; ++r) {
            for (let c = 0; c <= cols; ++c) {
                const h = hashes[r * (cols + 1) + c]
                if (h === undefined)
                    continue
                const jitter = isStatic ? 0 : Math.sin(0.9 * t + (h % 628) / 100) * 2.2
                ctx.fillText(String(h % 10), cell * 0.5 + cell * c, cell * 0.5 + cell * r + jitter)
            }
        }
    }
}
