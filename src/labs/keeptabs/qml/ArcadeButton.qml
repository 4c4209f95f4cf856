import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.KeepTabs

// The Keep Tabs button. "primary": dark text on a teal fill; "secondary": vector text, clear,
// filled with the control colour while the pointer is over it. Both have an accent border and a
// corner radius of 6, come "regular" or "small", show at 0.72 while pressed and at 0.46 when
// disabled.
Item {
    id: button
    property string text: ""
    property string symbol: ""
    property string variant: "secondary"
    property string size: "regular"
    property string tooltip: ""
    property bool isDefault: false
    readonly property bool small: size === "small"
    readonly property bool primary: variant === "primary"
    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: area.pressed
    readonly property color accent: primary ? Arcade.teal : Arcade.vector
    signal clicked()

    implicitWidth: row.implicitWidth + 2 * (small ? 11 : 15)
    implicitHeight: Math.max(small ? 24 : 30, row.implicitHeight + 2 * (small ? 5 : 7))
    opacity: pressed ? 0.72 : enabled ? 1 : 0.46
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()
    ToolTip.visible: tooltip !== "" && area.containsMouse
    ToolTip.text: tooltip
    ToolTip.delay: 500

    // The colour at a fraction of its own opacity.
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, c.a * a) }

    Rectangle {
        objectName: "buttonBackground"
        anchors.fill: parent
        radius: 6
        color: button.primary ? button.withAlpha(Arcade.teal, button.enabled ? 0.96 : 0.34)
                              : (button.hovered ? Arcade.control : "transparent")
        border.width: 1
        border.color: button.withAlpha(button.accent, button.enabled ? 0.78 : 0.28)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Image {
            visible: button.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: button.small ? 10.5 : 12
            height: width
            sourceSize: Qt.size(Math.ceil(width * 2), Math.ceil(height * 2))
            source: button.symbol !== "" ? DS.symbol(button.symbol, label.color) : ""
        }
        Text {
            id: label
            objectName: "buttonLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font: button.small ? DS.font.button : DS.systemFont(13, Font.DemiBold)
            color: button.primary ? Arcade.background : Arcade.vector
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
