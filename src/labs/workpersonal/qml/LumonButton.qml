import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.WorkPersonal

// The kit's button: primary (mint), secondary (paper) or ghost (clear), regular or small; an
// optional symbol before the upper-cased title. Disabled buttons fade and never look pressed.
Button {
    id: button
    property bool dark: false
    property string variant: "primary"
    property bool small: false
    property string symbol: ""
    readonly property bool hot: enabled && hovered
    readonly property bool pressedNow: enabled && down
    readonly property color foreground: variant === "primary"
        ? (dark ? Lumon.inkOnMint : "#C9EFE3")
        : variant === "secondary" ? Lumon.ink(dark) : (hot ? Lumon.ink(dark) : Lumon.ink2(dark))
    implicitHeight: small ? 24 : 28
    leftPadding: small ? 10 : 13
    rightPadding: small ? 10 : 13
    topPadding: 0
    bottomPadding: 0
    opacity: enabled ? 1 : 0.45
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.name: text

    contentItem: Row {
        spacing: 6
        DSSymbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.symbol.length > 0
            symbol: button.symbol
            size: 10
            weight: Font.Medium
            color: button.foreground
        }
        LumonText {
            anchors.verticalCenter: parent.verticalCenter
            baseFont: button.small ? Lumon.buttonSmall : Lumon.button
            upper: true
            value: button.text
            color: button.foreground
        }
    }
    background: Rectangle {
        radius: 2
        color: {
            if (button.variant === "primary") {
                if (button.pressedNow) return button.dark ? "#6FC9B1" : "#092630"
                if (button.hot) return button.dark ? "#9FE7D2" : "#0D323C"
                return button.dark ? "#8FE0CB" : "#103B47"
            }
            if (button.variant === "secondary")
                return (button.pressedNow || button.hot) ? Lumon.well(button.dark) : Lumon.paperDeep(button.dark)
            if (button.pressedNow) return Lumon.alpha(Lumon.ink(button.dark), 0.10)
            if (button.hot) return Lumon.alpha(Lumon.ink(button.dark), 0.06)
            return "transparent"
        }
        border.width: button.variant === "ghost" ? 0 : 1
        border.color: button.variant === "primary"
            ? (button.dark ? Qt.rgba(143 / 255, 224 / 255, 203 / 255, 0.9) : "#103B47")
            : Lumon.line(button.dark)
        Behavior on color { enabled: !Appearance.reduceMotion; ColorAnimation { duration: 100; easing.type: Easing.OutQuad } }
        Rectangle {
            visible: button.variant !== "ghost"
            anchors.fill: parent
            anchors.margins: 2
            radius: 1
            color: "transparent"
            border.width: 0.75
            border.color: button.variant === "primary"
                ? (button.dark ? Lumon.alpha(Lumon.inkOnMint, 0.3) : Qt.rgba(201 / 255, 239 / 255, 227 / 255, 0.35))
                : Lumon.alpha(Lumon.line(button.dark), 0.45)
        }
    }
}
