import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// A small glyph button beside the rail's Settings row.
Item {
    id: button
    property string symbol
    property color tint
    property string help
    property string accessibleName
    signal clicked()

    width: 24
    height: 24
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: button.clicked()
    activeFocusOnTab: visible
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Keys.onSpacePressed: button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: area.containsMouse ? Appearance.palette.zarvoShellHover : "transparent"
    }
    DSSymbol {
        anchors.centerIn: parent
        symbol: button.symbol
        size: 15
        weight: Font.Medium
        color: button.tint
        opacity: area.pressed ? 0.82 : 1
    }
    DSFocusRing {
        shown: button.activeFocus
        cornerRadius: 6
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    ToolTip.visible: area.containsMouse
    ToolTip.delay: 600
    ToolTip.text: help
}
