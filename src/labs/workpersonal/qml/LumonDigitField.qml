import QtQuick
import Zarvo.Design
import Zarvo.WorkPersonal

// A decorative field of digits, one per cell, fixed by the host's hashes; unless static, each bobs
// gently (at most eight frames a second). Takes no input and is hidden from accessibility.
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
        ctx.font = "10px monospace"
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
