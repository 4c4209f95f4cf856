import QtQuick
import Zarvo.WorkPersonal

// A rubber-stamp status: mint while active, muted otherwise.
Item {
    id: stamp
    property bool dark: false
    property string text: ""
    property bool active: false
    readonly property color tone: active ? Lumon.mintText(dark) : Lumon.ink3(dark)
    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 6
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    LumonText {
        id: label
        anchors.centerIn: parent
        baseFont: Lumon.micro; tracking: 1.6; upper: true
        value: stamp.text
        color: stamp.tone
    }
    Rectangle {
        anchors.fill: parent; radius: 1.5; color: "transparent"
        border.width: 1; border.color: Lumon.alpha(stamp.tone, 0.65)
    }
}
