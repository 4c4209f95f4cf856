import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// A small capsule that switches one list setting: a symbol (struck through while `slashed`),
// an optional title, filled while on. The value is read as "On" or "Off".
AbstractButton {
    id: chip

    property string symbol
    property string title: ""
    property bool on: false
    property bool slashed: false
    property string label
    property string tooltip
    readonly property DSPalette pal: Appearance.palette

    hoverEnabled: true
    implicitHeight: 24
    implicitWidth: content.implicitWidth + 16
    Accessible.name: label
    Accessible.description: on ? "On" : "Off"
    ToolTip.text: tooltip
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.delay: 600

    background: Rectangle {
        radius: height / 2
        color: chip.on ? Qt.alpha(chip.pal.accentTeal, Appearance.dark ? 0.22 : 0.14)
                       : chip.hovered ? chip.pal.g130 : chip.pal.g100
        border.width: 1
        border.color: chip.on ? Qt.alpha(chip.pal.accentTeal, 0.45) : chip.pal.line2
    }
    contentItem: Item {
        implicitWidth: content.implicitWidth
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 4
            Item {
                width: glyph.width
                height: glyph.height
                anchors.verticalCenter: parent.verticalCenter
                DSSymbol {
                    id: glyph
                    symbol: chip.symbol
                    size: 11
                    color: chip.on ? chip.pal.accentTeal : chip.pal.ink2
                }
                Rectangle {
                    visible: chip.slashed
                    anchors.centerIn: parent
                    width: glyph.width * 1.2
                    height: 1.5
                    rotation: -45
                    color: chip.on ? chip.pal.accentTeal : chip.pal.ink2
                }
            }
            Text {
                visible: chip.title.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: chip.title
                textFormat: Text.PlainText
                font: DS.font.caption
                color: chip.on ? chip.pal.accentTeal : chip.pal.ink2
            }
        }
    }
}
