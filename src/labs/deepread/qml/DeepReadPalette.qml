pragma Singleton
import QtQuick

// The Deep Read panel's own colours: always dark, the same in either appearance.
QtObject {
    readonly property color bg: Qt.rgba(0.07, 0.025, 0.055, 1)
    readonly property color card: Qt.rgba(0.115, 0.05, 0.095, 1)
    readonly property color paper: Qt.rgba(1.0, 0.93, 0.88, 1)
    readonly property color soft: Qt.rgba(1.0, 0.93, 0.88, 0.55)
    readonly property color accent: Qt.rgba(1.0, 0.55, 0.35, 1)
    // The ink of a prominent pill.
    readonly property color pillInk: Qt.rgba(0.1, 0.04, 0.08, 1)
    readonly property string serif: "DejaVu Serif"
    readonly property string mono: "DejaVu Sans Mono"
}
