import QtQuick
import Zarvo.Design
import Zarvo.WorkPersonal

// A monogram disc `size` points across.
Item {
    id: badge
    property bool dark: false
    property string text: ""
    property color tint: Lumon.ink2(dark)
    property real size: 34
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true
    Rectangle { anchors.fill: parent; radius: width / 2; color: Lumon.well(badge.dark); border.width: 1; border.color: Lumon.line(badge.dark) }
    Rectangle {
        anchors.fill: parent; anchors.margins: 2.5; radius: width / 2; color: "transparent"
        border.width: 0.75; border.color: Lumon.alpha(Lumon.line(badge.dark), 0.5)
    }
    LumonText {
        anchors.centerIn: parent
        baseFont: DS.systemFont(badge.size * 0.32, Font.Medium, true)
        value: badge.text
        color: badge.tint
    }
}
