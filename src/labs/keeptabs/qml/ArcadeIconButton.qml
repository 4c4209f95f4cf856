import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.KeepTabs

// A symbol in a 24 by 24 frame that acts when pressed, with its tooltip.
Item {
    id: button
    property string symbol: ""
    property string tooltip: ""
    signal clicked()
    implicitWidth: 24
    implicitHeight: 24
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Accessible.onPressAction: button.clicked()
    ToolTip.visible: tooltip !== "" && area.containsMouse
    ToolTip.text: tooltip
    ToolTip.delay: 500
    Rectangle { anchors.fill: parent; radius: 4; color: area.pressed ? Qt.rgba(1, 1, 1, 0.10) : area.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : "transparent" }
    DSSymbol { anchors.centerIn: parent; symbol: button.symbol; size: 13; weight: Font.DemiBold; color: Arcade.text2 }
    MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: button.clicked() }
}
