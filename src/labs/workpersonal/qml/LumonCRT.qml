import QtQuick
import Zarvo.WorkPersonal

// The cathode-ray treatment laid over a whole screen: faint scanlines, a soft dark shading that
// creeps in from the edges, and a thin mint rim of glass. Place it last, filling the screen; it
// takes no input and is hidden from accessibility.
Item {
    id: crt
    property bool dark: true
    // The shading is an 18 pt border inside the edge, blurred by 22 pt.
    readonly property real shadingWidth: 18
    readonly property real shadingBlur: 22
    readonly property real shadingStrength: dark ? 0.5 : 0.12
    enabled: false
    Accessible.ignored: true

    LumonScanlines {
        objectName: "lumonScanlines"
        anchors.fill: parent
        opacity: crt.dark ? 0.05 : 0.025
    }

    // The blurred border, drawn as rings whose darkness follows a Gaussian blur of the band:
    // at depth d inside the edge, Φ((w - d) / σ) - Φ(-d / σ) of the full strength.
    Canvas {
        id: shading
        objectName: "lumonEdgeShading"
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        Connections {
            target: crt
            function onDarkChanged() { shading.requestPaint() }
        }

        function erf(x) {
            // Abramowitz and Stegun 7.1.26, within 1.5e-7.
            const sign = x < 0 ? -1 : 1
            const ax = Math.abs(x)
            const t = 1 / (1 + 0.3275911 * ax)
            const y = 1 - ((((1.061405429 * t - 1.453152027) * t + 1.421413741) * t - 0.284496736) * t + 0.254829592) * t * Math.exp(-ax * ax)
            return sign * y
        }
        function phi(x) { return 0.5 * (1 + erf(x / Math.SQRT2)) }

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const sigma = crt.shadingBlur / 2
            const reach = Math.min(crt.shadingWidth + 3 * sigma, Math.min(width, height) / 2)
            ctx.lineWidth = 1
            for (let d = 0; d < reach; ++d) {
                const depth = d + 0.5
                const a = crt.shadingStrength * (phi((crt.shadingWidth - depth) / sigma) - phi(-depth / sigma))
                if (a <= 0.002)
                    continue
                ctx.strokeStyle = Qt.rgba(0, 0, 0, a)
                const r = Math.max(0, 4 - depth)
                ctx.beginPath()
                ctx.roundedRect(depth, depth, width - 2 * depth, height - 2 * depth, r, r)
                ctx.stroke()
            }
        }
    }

    Rectangle {
        objectName: "lumonGlassRim"
        anchors.fill: parent
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: Lumon.alpha(Lumon.mintText(crt.dark), 0.1)
    }
}
