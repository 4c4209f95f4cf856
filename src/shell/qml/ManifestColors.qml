import QtQuick

// Colours of the remote-control views, light and dark, until the shared design tokens exist.
QtObject {
    property bool dark: false

    readonly property color accentTeal: dark ? "#3cc7bd" : "#138f87"
    readonly property color amber: dark ? Qt.rgba(224 / 255, 162 / 255, 58 / 255, 1) : Qt.rgba(185 / 255, 121 / 255, 27 / 255, 1)
    readonly property color red: "#d93b3b"
    readonly property color ink: dark ? "#f2f2f4" : "#1b1b1f"
    readonly property color ink2: dark ? "#c2c2c8" : "#4a4a52"
    readonly property color ink3: dark ? "#8d8d96" : "#7c7c85"
    readonly property color g100: dark ? "#1e1e22" : "#f3f3f5"

    function levelColor(level) {
        if (level === "warning")
            return amber
        if (level === "critical")
            return red
        return accentTeal
    }

    function withAlpha(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    function levelFill(level) {
        if (level === "warning")
            return dark ? Qt.rgba(224 / 255, 162 / 255, 58 / 255, 0.16) : Qt.rgba(185 / 255, 121 / 255, 27 / 255, 0.22)
        if (level === "critical")
            return withAlpha(red, dark ? 0.22 : 0.14)
        return withAlpha(accentTeal, dark ? 0.18 : 0.12)
    }

    function levelTitle(level) {
        if (level === "warning")
            return "Warning"
        if (level === "critical")
            return "Critical"
        return "Notice"
    }

    // Stand-ins for the system symbols of the three levels.
    function levelGlyph(level) {
        if (level === "warning")
            return "\u26A0"
        if (level === "critical")
            return "\u26D4"
        return "\u24D8"
    }
}
