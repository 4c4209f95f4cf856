import QtQuick
import Zarvo.KeepTabs

// A 20 by 20 outlined glyph in the colour of a marker status, in one of six outlines.
Canvas {
    id: glyph
    property string status: "unknown"
    property int shape: 0
    property color color: Arcade.statusColor(status)
    width: 20
    height: 20
    renderStrategy: Canvas.Immediate
    onStatusChanged: requestPaint()
    onShapeChanged: requestPaint()
    onColorChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = color
        ctx.lineWidth = 1.4
        const c = width / 2, r = width / 2 - 2
        ctx.beginPath()
        const kind = ((shape % 6) + 6) % 6
        if (kind === 0) {
            ctx.arc(c, c, r, 0, Math.PI * 2)
        } else {
            const corners = [3, 4, 5, 6, 8][kind - 1]
            for (let k = 0; k < corners; ++k) {
                const a = -Math.PI / 2 + k * 2 * Math.PI / corners
                const x = c + r * Math.cos(a), y = c + r * Math.sin(a)
                if (k === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y)
            }
            ctx.closePath()
        }
        ctx.stroke()
        ctx.beginPath()
        ctx.arc(c, c, 2, 0, Math.PI * 2)
        ctx.fillStyle = color
        ctx.fill()
    }
}
