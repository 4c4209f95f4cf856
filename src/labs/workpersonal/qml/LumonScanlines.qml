import QtQuick

// The scanlines of the kit's cathode-ray glass: 1 pt black bars across the whole width at
// y = 0, 3, 6, ... while y is within the height, painted by one canvas. Its user sets the
// strength through `opacity`. Takes no input and is hidden from accessibility.
Canvas {
    id: lines
    enabled: false
    Accessible.ignored: true
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = "black"
        for (let y = 0; y < height; y += 3)
            ctx.fillRect(0, y, width, 1)
    }
}
