import QtQuick
import Zarvo.DeepRead
import Zarvo.Design

// A capsule button: prominent ones filled with the accent, the others a faint glass pill.
Item {
    id: root
    property string text
    property string symbol
    property bool prominent: false
    property string accessibleName: text
    signal clicked()

    readonly property bool pressed: area.pressed
    readonly property color ink: prominent ? DeepReadPalette.pillInk : DeepReadPalette.paper

    implicitWidth: row.implicitWidth + 26
    implicitHeight: 28
    opacity: !enabled ? 0.45 : (pressed ? 0.9 : 1)

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: if (root.enabled) root.clicked()

    Item {
        id: face
        width: parent.width
        height: parent.height
        y: root.pressed ? 1 : 0
        Behavior on y {
            enabled: !Appearance.reduceMotion
            NumberAnimation { duration: 100; easing.type: Easing.OutQuad }
        }

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: root.prominent ? DeepReadPalette.accent : Qt.rgba(1, 1, 1, 0.1)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, root.prominent ? 0 : 0.22)
            antialiasing: true
        }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            DSSymbol {
                visible: root.symbol.length > 0
                anchors.verticalCenter: parent.verticalCenter
                symbol: root.symbol
                size: 11
                weight: Font.Black
                color: root.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                textFormat: Text.PlainText
                maximumLineCount: 1
                font.pixelSize: 11
                font.weight: Font.Black
                color: root.ink
            }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.enabled
        onClicked: root.clicked()
    }
}
