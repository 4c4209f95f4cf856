import QtQuick
import Zarvo.Design

// A chosen contact: the name over the handle, with a clear button only when `clearable`.
Rectangle {
    id: pill
    property string name: ""
    property string handle: ""
    property bool clearable: false
    signal cleared()
    implicitHeight: column.implicitHeight + 16
    radius: 8
    color: Appearance.palette.g080
    DSSymbol { id: glyph; x: 8; anchors.verticalCenter: parent.verticalCenter; symbol: "person.2.fill"; size: 14; color: Appearance.palette.accentTeal }
    Column {
        id: column
        anchors.left: glyph.right
        anchors.leftMargin: 8
        anchors.right: clear.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text { objectName: "pillName"; width: parent.width; text: pill.name; textFormat: Text.PlainText; elide: Text.ElideRight; font: DS.font.settingsLabel; color: Appearance.palette.ink }
        Text { width: parent.width; text: pill.handle; textFormat: Text.PlainText; elide: Text.ElideRight; font: DS.font.monoMicro; color: Appearance.palette.ink3 }
    }
    Item {
        id: clear
        objectName: "pillClear"
        visible: pill.clearable
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? 16 : 0
        height: 16
        Accessible.role: Accessible.Button
        Accessible.name: "Clear"
        DSSymbol { anchors.centerIn: parent; symbol: "xmark.circle.fill"; size: 13; color: Appearance.palette.ink3 }
        MouseArea { anchors.fill: parent; onClicked: pill.cleared() }
    }
}
