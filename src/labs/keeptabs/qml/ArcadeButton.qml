import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.KeepTabs

// The Keep Tabs button: a rounded rectangle of radius 6, "primary" (teal fill, dark label) or
// "secondary" (outlined), "regular" or "small", dimmed when disabled, reacting to hover and press.
Item {
    id: button
    property string text: ""
    property string symbol: ""
    property string variant: "secondary"
    property string size: "regular"
    property string tooltip: ""
    property bool isDefault: false
    readonly property bool small: size === "small"
    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: area.pressed
    signal clicked()

    implicitWidth: row.implicitWidth + (small ? 20 : 28)
    implicitHeight: small ? 26 : 32
    opacity: enabled ? 1 : 0.42
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()
    ToolTip.visible: tooltip !== "" && area.containsMouse
    ToolTip.text: tooltip
    ToolTip.delay: 500

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: button.variant === "primary"
               ? (button.pressed ? Qt.darker(Arcade.teal, 1.2) : button.hovered ? Qt.lighter(Arcade.teal, 1.08) : Arcade.teal)
               : (button.pressed ? Qt.rgba(1, 1, 1, 0.10) : button.hovered ? Qt.rgba(1, 1, 1, 0.06) : Arcade.control)
        border.width: button.variant === "primary" ? 0 : 1
        border.color: Arcade.vectorDim
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Image {
            visible: button.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: button.small ? 11 : 13
            height: width
            sourceSize: Qt.size(width * 2, height * 2)
            source: button.symbol !== "" ? DS.symbol(button.symbol, label.color) : ""
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font: DS.systemFont(button.small ? 11 : 13, Font.DemiBold)
            color: button.variant === "primary" ? Arcade.background : Arcade.text
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
