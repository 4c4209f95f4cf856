import QtQuick
import QtQuick.Templates as T
import Zarvo.Design
import Zarvo.DontGhost

// The Casper capsule button: "primary", "secondary" or "ghost", regular or compact, with an
// optional catalogue symbol before its title. Disabled it fades to 0.45, ignores hover and loses
// its shadow; pressed it shrinks a little, at once when the desktop asks for reduced motion.
T.Button {
    id: button
    property string variant: "secondary"
    property bool compact: false
    property string symbol: ""
    readonly property bool dark: Appearance.dark
    readonly property bool hovering: hovered && enabled
    readonly property color foreground: Casper.buttonForeground(variant, dark, hovered, enabled)

    implicitWidth: Math.ceil(row.implicitWidth + (compact ? 20 : 28))
    implicitHeight: Math.max(compact ? 24 : 30, Math.ceil(row.implicitHeight + (compact ? 10 : 14)))
    font: compact ? Casper.buttonSmall : Casper.button
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    scale: pressed && enabled ? 0.97 : 1
    Behavior on scale { enabled: !Appearance.reduceMotion; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    Accessible.name: text

    background: Item {
        Rectangle {
            objectName: "casperButtonShadow"
            visible: button.variant !== "ghost"
            width: parent.width
            height: parent.height
            y: button.variant === "primary" ? 3 : 2
            radius: height / 2
            color: Casper.buttonShadow(button.variant, button.dark, button.enabled)
        }
        Rectangle {
            objectName: "casperButtonFill"
            anchors.fill: parent
            radius: height / 2
            color: Casper.buttonFill(button.variant, button.dark, button.hovered, button.enabled)
            border.width: Casper.buttonHasBorder(button.variant) ? 1 : 0
            border.color: Casper.border(button.dark)
        }
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: button.compact ? 4 : 6
            DSSymbol {
                visible: button.symbol.length > 0
                anchors.verticalCenter: parent.verticalCenter
                symbol: button.symbol
                size: button.compact ? 9.5 : 11
                weight: Font.Bold
                color: button.foreground
            }
            Text {
                objectName: "casperButtonTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                font: button.font
                color: button.foreground
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
