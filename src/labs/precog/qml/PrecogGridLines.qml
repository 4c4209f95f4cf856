import QtQuick
import Zarvo.Precog

// The faint scan-line texture of a panel: horizontal lines from 8 points down every 7, vertical
// lines from 36 points across every 44, half a point wide. Takes no input.
Canvas {
    id: grid
    enabled: false
    Accessible.ignored: true
    renderStrategy: Canvas.Immediate
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.lineWidth = 0.5
        if (height > 8) {
            ctx.beginPath()
            for (let y = 8; y < height; y += 7) {
                ctx.moveTo(0, y)
                ctx.lineTo(width, y)
            }
            ctx.strokeStyle = Precog.scanline
            ctx.stroke()
        }
        if (width > 36) {
            ctx.beginPath()
            for (let x = 36; x < width; x += 44) {
                ctx.moveTo(x, 0)
                ctx.lineTo(x, height)
            }
            ctx.strokeStyle = Precog.gridline
            ctx.stroke()
        }
    }
}
