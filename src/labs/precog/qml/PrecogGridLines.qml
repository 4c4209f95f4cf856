import QtQuick
import Zarvo.Precog

// The faint scan-line texture of a panel: horizontal lines from 8 points down every 7, vertical
// lines from 36 points across every 44, half a point wide, in the scan-line and grid-line tints.
// Each set is one period tiled over the panel, so a panel of any size draws without painting of
// its own: a canvas of the panel's size, painted again whenever the size changed, held the window
// for tens of milliseconds per panel as a report came in. Takes no input.
Item {
    id: grid
    enabled: false
    Accessible.ignored: true

    Image {
        objectName: "scanlines"
        // The tile's line is 1 point down: the first lands on 8.
        y: 7
        width: grid.width
        height: Math.max(0, grid.height - y)
        visible: grid.height > 8
        fillMode: Image.Tile
        // Tiles start at the top left corner (they are centred by default).
        horizontalAlignment: Image.AlignLeft
        verticalAlignment: Image.AlignTop
        source: "PrecogScanlineTile.svg"
        opacity: Precog.scanline.a
    }
    Image {
        objectName: "gridColumns"
        // The tile's line is 1 point in: the first lands on 36.
        x: 35
        width: Math.max(0, grid.width - x)
        height: grid.height
        visible: grid.width > 36
        fillMode: Image.Tile
        horizontalAlignment: Image.AlignLeft
        verticalAlignment: Image.AlignTop
        source: "PrecogGridColumnTile.svg"
        opacity: Precog.gridline.a
    }
}
