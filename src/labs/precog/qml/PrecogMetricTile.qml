import QtQuick
import QtQuick.Layouts
import Zarvo.Precog

// A headline tile: the icon with a sparkline, the figure, and the upper-cased title, on the dark
// surface without corner marks.
Item {
    id: tile
    property string title: ""
    property string value: ""
    property string icon: ""
    property color tint: Precog.cyan
    implicitWidth: 180
    implicitHeight: column.implicitHeight + 32

    PrecogPanelBackground { anchors.fill: parent; accent: Precog.cyan; radius: 9; brackets: false }
    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: tile.width - 32
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            PrecogGlyph { name: tile.icon; tint: tile.tint; size: 10 }
            Item { Layout.fillWidth: true }
            PrecogSparkline { tint: tile.tint; Layout.preferredWidth: 34; Layout.preferredHeight: 10 }
        }
        PrecogText {
            objectName: "metricTileValue"
            Layout.fillWidth: true
            text: tile.value
            font: Precog.statSmall
            color: Precog.textPrimary
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: Precog.statSmall.pointSize > 0 ? Precog.statSmall.pointSize * 0.75 : 8
            minimumPixelSize: Precog.statSmall.pixelSize > 0 ? Precog.statSmall.pixelSize * 0.75 : 8
        }
        PrecogText {
            text: tile.title.toUpperCase()
            font: Precog.tracked(Precog.micro, 0.9)
            color: Precog.textTertiary
            Accessible.name: tile.title
        }
    }
}
