import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// The flag of a prioritised conversation, coloured by level (1 urgent, 2 high, 3 elevated).
Item {
    id: chip
    property int level: 1
    property string reason: ""
    readonly property var palette: Appearance.palette

    implicitWidth: flag.implicitWidth
    implicitHeight: 18
    Accessible.role: Accessible.StaticText
    Accessible.name: ChipText.priorityAccessibleName(level)
    ToolTip.visible: hover.hovered
    ToolTip.text: ChipText.priorityHelp(level, reason)

    HoverHandler { id: hover }
    DSSymbol {
        id: flag
        anchors.centerIn: parent
        symbol: "flag.fill"
        size: 10
        weight: Font.DemiBold
        color: chip.level === 1 ? chip.palette.amber : chip.level === 2 ? chip.palette.accentTeal : chip.palette.ink3
    }
}
