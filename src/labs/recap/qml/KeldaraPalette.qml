pragma Singleton
import QtQuick
import Zarvo.Design

// The recap's fixed warm colours and type. They do not follow the light or dark appearance.
QtObject {
    readonly property color ink: Qt.rgba(0.10, 0.04, 0.08, 1)
    readonly property color panel: Qt.rgba(0.11, 0.05, 0.09, 1)
    readonly property color soft: Qt.rgba(0.23, 0.06, 0.13, 0.78)
    // The three evenly spaced colours of the recap's gradient, top centre to bottom trailing corner.
    readonly property color gradientStart: Qt.rgba(1.0, 0.70, 0.48, 1)
    readonly property color gradientMiddle: Qt.rgba(1.0, 0.37, 0.23, 1)
    readonly property color gradientEnd: Qt.rgba(0.70, 0.11, 0.30, 1)
    readonly property string serifFamily: "DejaVu Serif"

    function serif(points, italic) {
        const base = DS.systemFont(points, Font.Normal)
        return Qt.font({ family: serifFamily, pointSize: base.pointSize, weight: Font.Normal, italic: italic })
    }
    // The monospaced labels, letter-spaced by `tracking` points.
    function mono(points, weight, tracking) {
        const base = DS.systemFont(points, weight, true)
        return Qt.font({ family: base.family, pointSize: base.pointSize, weight: weight,
            letterSpacing: tracking, capitalization: Font.AllUppercase })
    }
    function sans(points, weight) { return DS.systemFont(points, weight) }
}
