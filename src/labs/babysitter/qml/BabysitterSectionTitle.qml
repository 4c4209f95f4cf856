import QtQuick
import Zarvo.Design

// A section heading: the symbol in teal, the title, then a rule to the end of the row.
Item {
    id: title
    property string text: ""
    property string symbol: ""
    implicitHeight: Math.max(label.implicitHeight, 14)
    DSSymbol { id: glyph; anchors.verticalCenter: parent.verticalCenter; symbol: title.symbol; size: 12; color: Appearance.palette.accentTeal }
    Text {
        id: label
        anchors.left: glyph.right
        anchors.leftMargin: 7
        anchors.verticalCenter: parent.verticalCenter
        text: title.text
        textFormat: Text.PlainText
        font: DS.font.groupLabel
        color: Appearance.palette.ink3
    }
    Rectangle {
        anchors.left: label.right
        anchors.leftMargin: 7
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: Appearance.palette.line
    }
}
