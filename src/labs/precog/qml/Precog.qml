pragma Singleton
import QtQuick
import Zarvo.Design

// The fixed look of the analytics dashboard: a dark telemetry console. None of these follow the
// desktop's light or dark appearance.
QtObject {
    readonly property color cyan: Qt.rgba(89 / 255, 224 / 255, 255 / 255, 1)
    readonly property color ice: Qt.rgba(169 / 255, 214 / 255, 255 / 255, 1)
    readonly property color violet: Qt.rgba(167 / 255, 139 / 255, 250 / 255, 1)
    readonly property color amber: Qt.rgba(232 / 255, 180 / 255, 90 / 255, 1)
    readonly property color red: Qt.rgba(255 / 255, 107 / 255, 99 / 255, 1)
    readonly property color dimData: Qt.rgba(143 / 255, 166 / 255, 186 / 255, 1)
    readonly property color textPrimary: Qt.rgba(234 / 255, 244 / 255, 255 / 255, 1)
    readonly property color textSecondary: Qt.rgba(159 / 255, 182 / 255, 201 / 255, 1)
    readonly property color textTertiary: Qt.rgba(102 / 255, 128 / 255, 155 / 255, 1)
    readonly property color headerInk: Qt.rgba(127 / 255, 174 / 255, 203 / 255, 1)
    readonly property color panelTop: Qt.rgba(0.078, 0.110, 0.157, 0.96)
    readonly property color panelBottom: Qt.rgba(0.039, 0.063, 0.102, 0.97)
    readonly property color scanline: Qt.rgba(89 / 255, 224 / 255, 255 / 255, 0.045)
    readonly property color gridline: Qt.rgba(89 / 255, 224 / 255, 255 / 255, 0.035)
    readonly property color track: Qt.rgba(1, 1, 1, 0.08)
    readonly property color trackEdge: Qt.rgba(1, 1, 1, 0.05)

    // A token by its name ("cyan", "violet", ...), for tints the models name.
    function tint(name) {
        switch (name) {
        case "ice": return ice
        case "violet": return violet
        case "amber": return amber
        case "red": return red
        case "dimData": return dimData
        default: return cyan
        }
    }
    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    // Type: the system font at fixed sizes; the figures with digits of equal width.
    readonly property font telemetry: DS.systemFont(10.5, Font.DemiBold)
    readonly property font micro: DS.systemFont(9.5, Font.Medium)
    readonly property font statSmall: DS.systemFont(22, Font.Bold, true)
    readonly property font statBig: DS.systemFont(28, Font.Bold, true)
    readonly property font statHuge: DS.systemFont(42, Font.Bold, true)
    readonly property font caption2: DS.systemFont(10)
    readonly property font caption: DS.systemFont(11)
    // The font with a letter spacing of its own.
    function tracked(f, spacing) {
        let copy = Qt.font({ family: f.family, weight: f.weight, letterSpacing: spacing })
        if (f.pixelSize > 0)
            copy.pixelSize = f.pixelSize
        else
            copy.pointSize = f.pointSize
        return copy
    }
    function system(points, weight) { return DS.systemFont(points, weight === undefined ? Font.Normal : weight) }
}
