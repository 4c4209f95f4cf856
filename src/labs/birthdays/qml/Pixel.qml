pragma Singleton
import QtQuick
import Zarvo.Design

// The flat pixel-art palette and type of the Birthday Texts tool: flat colours, monospaced type,
// 3-point corners with a 2-point border and a hard, unblurred shadow. Colours follow only whether
// the appearance is dark.
QtObject {
    readonly property bool dark: Appearance.dark

    readonly property color yellow: "#F9BD2B"
    readonly property color yellowDeep: "#F1A82C"
    readonly property color orange: "#F54E00"
    readonly property color blue: "#1D4AFF"
    readonly property color onYellowInk: "#151515"

    readonly property color canvas: dark ? "#17181D" : "#EEEFE9"
    readonly property color paper: dark ? "#22242C" : "#F7F6F1"
    readonly property color paperDeep: dark ? "#1B1D24" : "#FFFEFA"
    readonly property color ink: dark ? "#EEEFE9" : "#151515"
    readonly property color ink2: dark ? "#BFC2CC" : "#40413B"
    readonly property color ink3: dark ? "#8E919D" : "#6B6C63"
    readonly property color border: dark ? "#4A4E5C" : "#151515"
    readonly property color orangeText: dark ? "#FF7A3D" : "#D94500"
    readonly property color shadow: dark ? Qt.rgba(0, 0, 0, 0.85) : "#151515"
    readonly property color yellowWash: Qt.rgba(249 / 255, 189 / 255, 43 / 255, dark ? 0.24 : 0.34)
    readonly property color blueWash: Qt.rgba(29 / 255, 74 / 255, 1, dark ? 0.28 : 0.12)
    readonly property color orangeWash: Qt.rgba(245 / 255, 78 / 255, 0, dark ? 0.26 : 0.13)
    readonly property color blueText: dark ? "#8EA2FF" : "#1D4AFF"

    readonly property font title: DS.systemFont(25, Font.Black, true)
    readonly property font sectionTitle: DS.systemFont(15, Font.Bold, true)
    readonly property font heroDay: DS.systemFont(21, Font.Black, true)
    readonly property font heroTurns: DS.systemFont(16, Font.Black, true)
    readonly property font name: DS.systemFont(13.5, Font.Bold, true)
    readonly property font label: DS.systemFont(12.5, Font.DemiBold, true)
    readonly property font button: DS.systemFont(11.5, Font.Bold, true)
    readonly property font chip: DS.systemFont(10, Font.Bold, true)
    readonly property font micro: DS.systemFont(10, Font.DemiBold, true)
    readonly property font microHeavy: DS.systemFont(10, Font.Black, true)
    readonly property font microRegular: DS.systemFont(10, Font.Normal, true)
    readonly property font caption: DS.systemFont(11.5, Font.Normal)
    readonly property font settingsCaption: DS.systemFont(11, Font.Normal)

    // The palette of the avatar tint and the chip tones, by index: yellow, blue, orange.
    function tint(index) { return index === 1 ? blueWash : index === 2 ? orangeWash : yellowWash }
}
