import QtQuick
import Zarvo.Precog

// Four open L-shaped marks 5 points in from the corners, arms 9 points long, in `accent` at 0.4.
Canvas {
    id: brackets
    property color accent: Precog.cyan
    enabled: false
    Accessible.ignored: true
    renderStrategy: Canvas.Immediate
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onAccentChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const w = width, h = height
        ctx.lineWidth = 1
        ctx.lineCap = "butt"
        ctx.lineJoin = "miter"
        ctx.miterLimit = 10
        ctx.strokeStyle = Precog.alpha(accent, 0.4)
        ctx.beginPath()
        ctx.moveTo(5, 14); ctx.lineTo(5, 5); ctx.lineTo(14, 5)
        ctx.moveTo(w - 14, 5); ctx.lineTo(w - 5, 5); ctx.lineTo(w - 5, 14)
        ctx.moveTo(w - 5, h - 14); ctx.lineTo(w - 5, h - 5); ctx.lineTo(w - 14, h - 5)
        ctx.moveTo(14, h - 5); ctx.lineTo(5, h - 5); ctx.lineTo(5, h - 14)
        ctx.stroke()
    }
}
