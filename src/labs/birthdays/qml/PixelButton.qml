import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.Birthdays

// A pixel button: "primary" (yellow), "secondary" (paper) or "ghost" (no face until hovered).
// Pressed, a primary or secondary button moves onto its shadow; disabled, it is drawn at 0.45
// and ignores hover and presses. `symbol` shows before the text, or alone when `iconOnly`.
Button {
    id: button
    property string variant: "secondary"
    property bool iconOnly: false
    property string symbol: ""
    property string tooltip: ""
    readonly property bool ghost: variant === "ghost"
    readonly property bool hot: hovered && enabled
    readonly property bool down_: pressed && enabled
    readonly property color labelColor: variant === "primary" ? Pixel.colours(Appearance.dark).onYellowInk
        : variant === "secondary" ? Pixel.colours(Appearance.dark).ink : (hot ? Pixel.colours(Appearance.dark).ink : Pixel.colours(Appearance.dark).ink2)

    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    padding: iconOnly ? 0 : 0
    leftPadding: iconOnly ? 0 : 12
    rightPadding: iconOnly ? 0 : 12
    topPadding: iconOnly ? 0 : 6
    bottomPadding: iconOnly ? 0 : 6
    implicitWidth: iconOnly ? 30 : Math.max(28, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: iconOnly ? 30 : Math.max(28, implicitContentHeight + topPadding + bottomPadding)
    Accessible.name: text.length > 0 ? text : tooltip
    ToolTip.visible: tooltip.length > 0 && hovered
    ToolTip.text: tooltip
    ToolTip.delay: 600

    transform: Translate {
        x: button.down_ && !button.ghost ? 2.5 : 0
        y: button.down_ && !button.ghost ? 2.5 : 0
        Behavior on x { enabled: !Appearance.reduceMotion; NumberAnimation { duration: 80; easing.type: Easing.OutQuad } }
        Behavior on y { enabled: !Appearance.reduceMotion; NumberAnimation { duration: 80; easing.type: Easing.OutQuad } }
    }

    contentItem: Row {
        spacing: 6
        DSSymbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.symbol.length > 0
            symbol: button.symbol
            size: button.iconOnly ? 13 : 11
            weight: Font.Bold
            color: button.labelColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: !button.iconOnly && button.text.length > 0
            text: button.text
            textFormat: Text.PlainText
            font: Pixel.button
            color: button.labelColor
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    background: Item {
        Rectangle {
            visible: !button.ghost
            x: button.down_ ? 0 : 2.5
            y: button.down_ ? 0 : 2.5
            width: parent.width
            height: parent.height
            radius: 3
            color: Pixel.colours(Appearance.dark).shadow
        }
        Rectangle {
            anchors.fill: parent
            radius: 3
            visible: !button.ghost || button.hot
            color: button.ghost ? Qt.rgba(Pixel.colours(Appearance.dark).ink.r, Pixel.colours(Appearance.dark).ink.g, Pixel.colours(Appearance.dark).ink.b, 0.08)
                : button.variant === "primary" ? (button.hot ? Pixel.colours(Appearance.dark).yellowDeep : Pixel.colours(Appearance.dark).yellow)
                : (button.hot ? Pixel.colours(Appearance.dark).paperDeep : Pixel.colours(Appearance.dark).paper)
            border.width: button.ghost ? 0 : 2
            border.color: Pixel.colours(Appearance.dark).border
        }
    }
}
