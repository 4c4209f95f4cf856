import QtQuick
import Zarvo.Design

// One Contacts result: the add symbol, the name over the handle; pressing it runs `activated`.
Rectangle {
    id: result
    property string name: ""
    property string handle: ""
    signal activated()
    implicitHeight: column.implicitHeight + 16
    radius: 8
    color: area.containsMouse ? Appearance.palette.g130 : Appearance.palette.g080
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: result.activated()
    DSSymbol { id: glyph; x: 8; anchors.verticalCenter: parent.verticalCenter; symbol: "person.crop.circle.badge.plus"; size: 14; color: Appearance.palette.accentTeal }
    Column {
        id: column
        anchors.left: glyph.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text { width: parent.width; text: result.name; textFormat: Text.PlainText; elide: Text.ElideRight; font: DS.font.settingsLabel; color: Appearance.palette.ink }
        Text { width: parent.width; text: result.handle; textFormat: Text.PlainText; elide: Text.ElideRight; font: DS.font.monoMicro; color: Appearance.palette.ink3 }
    }
    MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: result.activated() }
}
