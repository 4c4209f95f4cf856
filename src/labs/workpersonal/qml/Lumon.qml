pragma Singleton
import QtQuick
import Zarvo.Design

// The Work/Personal screens' office-terminal palette and type. Colours are functions of the
// colour scheme (the sorter is always dark, the other screens follow the appearance); the two
// mint colours and the fonts are fixed.
QtObject {
    function canvas(dark) { return dark ? Qt.rgba(6 / 255, 22 / 255, 27 / 255, 1) : Qt.rgba(239 / 255, 243 / 255, 240 / 255, 1) }
    function paper(dark) { return dark ? Qt.rgba(11 / 255, 33 / 255, 40 / 255, 1) : Qt.rgba(250 / 255, 251 / 255, 248 / 255, 1) }
    function paperDeep(dark) { return dark ? Qt.rgba(8 / 255, 27 / 255, 33 / 255, 1) : Qt.rgba(1, 1, 1, 1) }
    function well(dark) { return dark ? Qt.rgba(15 / 255, 42 / 255, 51 / 255, 1) : Qt.rgba(240 / 255, 244 / 255, 241 / 255, 1) }
    function line(dark) { return dark ? Qt.rgba(159 / 255, 231 / 255, 210 / 255, 0.22) : Qt.rgba(18 / 255, 42 / 255, 51 / 255, 0.30) }
    function ink(dark) { return dark ? Qt.rgba(217 / 255, 242 / 255, 233 / 255, 1) : Qt.rgba(18 / 255, 42 / 255, 51 / 255, 1) }
    function ink2(dark) { return dark ? Qt.rgba(169 / 255, 200 / 255, 191 / 255, 1) : Qt.rgba(57 / 255, 86 / 255, 95 / 255, 1) }
    function ink3(dark) { return dark ? Qt.rgba(127 / 255, 160 / 255, 152 / 255, 1) : Qt.rgba(92 / 255, 117 / 255, 124 / 255, 1) }
    function mintText(dark) { return dark ? Qt.rgba(159 / 255, 231 / 255, 210 / 255, 1) : Qt.rgba(24 / 255, 112 / 255, 92 / 255, 1) }
    function azure(dark) { return dark ? Qt.rgba(143 / 255, 201 / 255, 226 / 255, 1) : Qt.rgba(32 / 255, 95 / 255, 126 / 255, 1) }
    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, c.a * a) }

    readonly property color mintDeep: Qt.rgba(79 / 255, 182 / 255, 154 / 255, 1)
    readonly property color inkOnMint: Qt.rgba(6 / 255, 35 / 255, 28 / 255, 1)

    readonly property font display: DS.systemFont(19, Font.Light)
    readonly property font formTitle: DS.systemFont(12.5, Font.Normal)
    readonly property font eyebrow: DS.systemFont(9, Font.Medium)
    readonly property font name: DS.systemFont(13, Font.Medium)
    readonly property font label: DS.systemFont(12.5, Font.Normal)
    readonly property font caption: DS.systemFont(11.5, Font.Normal)
    readonly property font button: DS.systemFont(10.5, Font.Medium)
    readonly property font buttonSmall: DS.systemFont(10, Font.Medium)
    readonly property font micro: DS.systemFont(9, Font.Medium)
    readonly property font mono: DS.systemFont(10.5, Font.Normal, true)
    readonly property font keycap: DS.systemFont(12, Font.Medium, true)
}
