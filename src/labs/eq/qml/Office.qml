pragma Singleton
import QtQuick
import Zarvo.Design

// The warm office look of the reflection reports: paper, walnut, sage and ink colours (a dark
// and a light value each, following the appearance), serif headings and the type of the kit.
QtObject {
    // A singleton sees no window, so it cannot read its appearance: the EQ pane and its intro
    // card bind this to the appearance of the window they are shown in.
    property bool dark: false
    readonly property bool reduceMotion: Appearance.reduceMotion

    readonly property color walnut: dark ? "#C99C71" : "#7A5A40"
    readonly property color paper: dark ? "#382D20" : "#FCF8EF"
    readonly property color line: dark ? Qt.rgba(1, 1, 1, 0.16) : "#E3D8C4"
    readonly property color ink: dark ? "#F6EEE0" : "#383026"
    readonly property color ink2: dark ? "#DCCFB9" : "#5C5244"
    readonly property color ink3: dark ? "#B5A68E" : "#857867"
    readonly property color bookPaper: dark ? "#231B12" : "#F4EDDF"
    readonly property color canvasTop: dark ? "#1B140C" : "#F7F1E6"
    readonly property color canvasBottom: dark ? "#130E08" : "#F1E8D8"
    readonly property color lampGlow: dark ? Qt.rgba(0xE2 / 255, 0xB3 / 255, 0x6B / 255, 0.10)
                                           : Qt.rgba(0xDF / 255, 0xAE / 255, 0x63 / 255, 0.16)
    readonly property color sage: dark ? "#A9C49C" : "#5F7D5B"
    readonly property color sageDeep: dark ? "#C2D8B6" : "#4A6647"
    readonly property color tabSelectedText: dark ? "#1B2317" : "#FBF7ED"
    readonly property color paperDeep: dark ? "#2E251A" : "#F2EADA"
    readonly property color paperRaise: dark ? "#44382A" : "#F2EADA"
    readonly property color cardShadow: dark ? Qt.rgba(0, 0, 0, 0.5) : Qt.rgba(0xB9 / 255, 0x9B / 255, 0x62 / 255, 0.2)
    readonly property color padPaper: dark ? "#42371F" : "#FBF2CC"
    readonly property color padRule: dark ? Qt.rgba(0x6B / 255, 0x5B / 255, 0x34 / 255, 0.8)
                                          : Qt.rgba(0xD9 / 255, 0xC4 / 255, 0x8E / 255, 0.55)
    readonly property color padMargin: dark ? Qt.rgba(0x9C / 255, 0x66 / 255, 0x5C / 255, 0.75)
                                            : Qt.rgba(0xD8 / 255, 0x9A / 255, 0x93 / 255, 0.7)
    readonly property color pot: dark ? "#96573C" : "#B0694B"
    readonly property color potRim: dark ? "#7C4731" : "#9A593E"
    // The selection wash and its border on sage.
    readonly property color sageWash: Qt.alpha(sage, dark ? 0.26 : 0.13)
    readonly property color sageBorder: Qt.alpha(sage, dark ? 0.6 : 0.4)
    readonly property color amber: Appearance.palette.amber

    // The colour `t` of the way (0 to 1) from `from` to `to`, channel by channel; a state change
    // that animates moves `t` and the colours follow it, while a change of scheme applies at once.
    function mix(from, to, t) {
        const k = Math.max(0, Math.min(1, t))
        return Qt.rgba(from.r + (to.r - from.r) * k, from.g + (to.g - from.g) * k,
            from.b + (to.b - from.b) * k, from.a + (to.a - from.a) * k)
    }

    function serif(points, weight, italic) {
        const base = DS.systemFont(points, weight)
        return Qt.font({ family: "DejaVu Serif", pointSize: base.pointSize, weight: weight, italic: italic })
    }

    readonly property font title: serif(27, Font.DemiBold, false)
    readonly property font sectionSerif: serif(16, Font.Medium, true)
    readonly property font bookLabel: DS.systemFont(10, Font.DemiBold)
    readonly property font label: DS.systemFont(13, Font.Medium)
    readonly property font rowTitle: DS.systemFont(13, Font.DemiBold)
    readonly property font body: DS.systemFont(12.5, Font.Normal)
    readonly property font caption: DS.systemFont(11.5, Font.Normal)
    readonly property font chip: DS.systemFont(10.5, Font.DemiBold)
    readonly property font micro: DS.systemFont(10, Font.Medium)
    readonly property font button: DS.systemFont(12.5, Font.DemiBold)
    readonly property font reportBody: DS.systemFont(13, Font.Normal)
}
