import QtQuick
import Zarvo.Design

// "SMS" or "RCS" for conversations that do not travel as iMessage; nothing, and no space, else.
Rectangle {
    id: root
    property var serviceName
    readonly property string label: TranscriptWidgets.serviceLabel(serviceName)
    readonly property bool dark: Appearance.dark

    visible: label.length > 0
    implicitWidth: visible ? text.implicitWidth + 10 : 0
    implicitHeight: visible ? text.implicitHeight + 4 : 0
    radius: height / 2
    color: dark ? Qt.rgba(0x11 / 255, 0xB9 / 255, 0x81 / 255, 0.16) : Qt.rgba(0x0F / 255, 0x9D / 255, 0x6B / 255, 0.18)
    Accessible.role: Accessible.StaticText
    Accessible.name: label + " conversation"

    Text {
        id: text
        anchors.centerIn: parent
        text: root.label
        font: DS.systemFont(9, Font.Bold)
        color: Appearance.palette.green
    }
}
