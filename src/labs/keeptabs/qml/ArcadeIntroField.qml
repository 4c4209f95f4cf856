import QtQuick
import Zarvo.KeepTabs

// The faint drawing behind the intro: a dashed orbit, two rocks and a ship, placed by fractions
// of the size while the rocks and the ship keep their sizes in points.
Canvas {
    id: field
    renderStrategy: Canvas.Immediate
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    function rock(ctx, cx, cy, base, start, shift) {
        ctx.beginPath()
        for (let k = 0; k < 8; ++k) {
            const a = start + k * Math.PI / 4
            const d = base * (0.76 + 0.13 * ((k + shift) % 3))
            const x = cx + d * Math.cos(a), y = cy + d * Math.sin(a)
            if (k === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y)
        }
        ctx.closePath()
        ctx.stroke()
    }

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const w = width, h = height
        ctx.strokeStyle = Arcade.vectorFaint
        ctx.lineWidth = 1
        ctx.setLineDash([6, 9])
        ctx.beginPath()
        ctx.ellipse(0.38 * w, 0.14 * h, 0.62 * w, 0.46 * h)
        ctx.stroke()
        ctx.setLineDash([])
        ctx.strokeStyle = Arcade.vectorDim
        ctx.lineWidth = 1.1
        rock(ctx, 0.76 * w, 0.24 * h, 28, 0.4, 2)
        rock(ctx, 0.89 * w, 0.66 * h, 19, 0.8, 1)
        const x = 0.62 * w, y = 0.48 * h
        ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.88 * 0.68)
        ctx.lineWidth = 1.4
        ctx.beginPath()
        ctx.moveTo(x + 30, y)
        ctx.lineTo(x - 18, y - 18)
        ctx.lineTo(x - 7, y)
        ctx.lineTo(x - 18, y + 18)
        ctx.closePath()
        ctx.stroke()
    }
}
