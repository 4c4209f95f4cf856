import QtQuick
import Zarvo.WorkPersonal

// The kit's mark: two rings around three bars.
Item {
    property bool dark: false
    implicitWidth: 44
    implicitHeight: 44
    Accessible.ignored: true
    Rectangle { anchors.fill: parent; radius: width / 2; color: "transparent"; border.width: 1.25; border.color: Lumon.ink(parent.dark) }
    Rectangle {
        anchors.fill: parent; anchors.margins: 4; radius: width / 2; color: "transparent"
        border.width: 0.75; border.color: Lumon.alpha(Lumon.ink(parent.dark), 0.5)
    }
    Column {
        anchors.centerIn: parent
        spacing: 3.5
        Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: 16; height: 1.5; radius: 0.75; color: Lumon.mintText(parent.parent.dark) }
        Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: 24; height: 1.5; radius: 0.75; color: Lumon.alpha(Lumon.ink(parent.parent.dark), 0.75) }
        Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: 16; height: 1.5; radius: 0.75; color: Lumon.mintText(parent.parent.dark) }
    }
}
