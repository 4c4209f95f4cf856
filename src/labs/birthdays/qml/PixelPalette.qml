import QtQuick

// The colours of the pixel kit for one scheme. `Pixel.colours(Appearance.dark)` gives the one of
// the window an item is shown in; the two objects never change their scheme, so every colour here
// is worked out once.
QtObject {
    property bool dark: false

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
    // The yellow wash laid on paper, opaque: the face of a washed card, so that the card's hard
    // shadow does not show through it.
    readonly property color yellowWashOnPaper: Qt.tint(paper, yellowWash)
    // The cream of the cake's top.
    readonly property color cream: dark ? "#F1EFE6" : "#FFFDF6"

    // The palette of the avatar tint and the chip tones, by index: yellow, blue, orange.
    function tint(index) { return index === 1 ? blueWash : index === 2 ? orangeWash : yellowWash }
}
