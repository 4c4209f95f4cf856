import QtQuick
import QtQuick.Controls.Basic as Basic
import Zarvo.Design
import Zarvo.EQ

// The capsule button of the office look: `primary` on sage, `secondary` on paper with a line
// border. Lit (hovered or pressed) only while enabled; pressed it shrinks to 0.98; disabled it
// casts no shadow and fades to 0.45 (light) or 0.55 (dark).
Basic.Button {
    id: button
    property string variant: "primary"
    property string symbol: ""
    readonly property bool primary: variant === "primary"
    readonly property bool pressedNow: down && enabled
    readonly property bool lit: (hovered || down) && enabled

    hoverEnabled: true
    padding: 0
    implicitHeight: Math.max(30, contentRow.implicitHeight + 14)
    implicitWidth: contentRow.implicitWidth + 28
    scale: pressedNow ? 0.98 : 1
    opacity: enabled ? 1 : (Office.dark ? 0.55 : 0.45)
    Accessible.name: text
    Behavior on scale { enabled: !Office.reduceMotion; NumberAnimation { duration: 160; easing.type: Easing.OutQuad } }

    contentItem: Item {
        implicitWidth: contentRow.implicitWidth
        implicitHeight: contentRow.implicitHeight
        Row {
            id: contentRow
            anchors.centerIn: parent
            spacing: 6
            DSSymbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.symbol.length > 0
                symbol: button.symbol
                size: 11
                weight: Font.DemiBold
                color: label.color
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                font: Office.button
                elide: Text.ElideRight
                maximumLineCount: 1
                color: button.primary ? Office.tabSelectedText : Office.ink
            }
        }
    }
    background: Item {
        OfficeShadow {
            anchors.fill: parent
            radius: height / 2
            blur: button.primary ? (button.pressedNow ? 4 : 8) : (button.pressedNow ? 2 : 5)
            offsetY: button.pressedNow ? 1 : (button.primary ? 3 : 2)
            color: button.primary ? Qt.alpha(Office.sage, 0.35) : Qt.alpha(Office.cardShadow, Office.cardShadow.a * 0.6)
            visible: button.enabled
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            antialiasing: true
            color: button.primary ? (button.lit ? Office.sageDeep : Office.sage)
                                  : (button.lit ? Office.paperRaise : Office.paper)
            border.width: button.primary ? 0 : 1
            border.color: Office.line
        }
    }
}
