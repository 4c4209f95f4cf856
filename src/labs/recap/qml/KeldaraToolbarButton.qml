import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// A toolbar button of the recap: heavy 11-point label on one line, 28 high, a rounded rectangle
// (radius 8) in white with black text when `prominent`, else near-black with white text and a
// faint white border. Pressed: 1 point lower at opacity 0.92; disabled: opacity 0.45. With a
// `symbol`, the symbol stands before the title on the same line.
Button {
    id: control
    property bool prominent: false
    property string symbol: ""
    readonly property bool reduceMotion: Appearance.reduceMotion

    implicitHeight: 28
    implicitWidth: content.implicitWidth + 2 * (prominent ? 14 : 12)
    padding: 0
    leftPadding: prominent ? 14 : 12
    rightPadding: leftPadding
    opacity: !enabled ? 0.45 : (down ? 0.92 : 1)
    hoverEnabled: true
    Accessible.name: text

    contentItem: Item {
        id: content
        readonly property real symbolSpace: control.symbol !== "" ? 16 : 0
        implicitWidth: symbolSpace + label.implicitWidth
        implicitHeight: Math.max(label.implicitHeight, 11)
        transform: Translate { y: control.down ? 1 : 0 }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            DSSymbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.symbol !== ""
                symbol: control.symbol
                size: 11
                color: label.color
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, content.width - content.symbolSpace))
                text: control.text
                textFormat: Text.PlainText
                font: DS.systemFont(11, Font.Black)
                color: control.prominent ? "black" : "white"
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: control.prominent ? "white" : Qt.rgba(0.063, 0.063, 0.075, 1)
        border.width: 1.5
        border.color: Qt.rgba(1, 1, 1, control.prominent ? 0 : 0.32)
        transform: Translate { y: control.down ? 1 : 0 }
    }
    Behavior on opacity {
        enabled: !control.reduceMotion
        NumberAnimation { duration: 100; easing.type: Easing.OutQuad }
    }
}
