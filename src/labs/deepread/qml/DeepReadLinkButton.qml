import QtQuick
import Zarvo.DeepRead
import Zarvo.Design

// A plain text link in the accent colour, with an optional symbol after (or before) its text.
Item {
    id: root
    property string text
    property string symbol
    property bool symbolFirst: false
    property string accessibleName: text
    signal clicked()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    opacity: enabled ? 1 : 0.45

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: if (root.enabled) root.clicked()

    Row {
        id: row
        spacing: 4
        layoutDirection: root.symbolFirst ? Qt.RightToLeft : Qt.LeftToRight
        opacity: area.pressed ? 0.7 : 1
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: Font.Black
            color: DeepReadPalette.accent
        }
        DSSymbol {
            visible: root.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            symbol: root.symbol
            size: 10
            weight: Font.Black
            color: DeepReadPalette.accent
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.enabled
        onClicked: root.clicked()
    }
}
