pragma Singleton
import QtQuick
import Zarvo.Design

// The flat pixel-art palette and type of the Birthday Texts tool: flat colours, monospaced type,
// 3-point corners with a 2-point border and a hard, unblurred shadow. Colours follow only whether
// the appearance of the item's window is dark; a singleton sees no window, so an item looks its
// colours up through `colours` with its own `Appearance.dark`.
QtObject {
    // The two schemes' colours; an item takes the one of its window: Pixel.colours(Appearance.dark).
    readonly property PixelPalette light: PixelPalette { dark: false }
    readonly property PixelPalette night: PixelPalette { dark: true }
    function colours(dark) { return dark ? night : light }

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
}
