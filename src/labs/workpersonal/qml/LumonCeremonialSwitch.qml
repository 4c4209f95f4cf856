import QtQuick
import QtQuick.Controls.Basic
import Zarvo.WorkPersonal

// An eyebrow, a switch and a stamp that follows it, in a small panel. Flipping the switch only
// reports the new value (`toggled`); the host decides what follows.
LumonPanel {
    id: root
    property string eyebrow: ""
    property string toggleLabel: ""
    property bool isOn: false
    property string stampOn: ""
    property string stampOff: ""
    signal toggled(bool value)
    implicitWidth: column.implicitWidth + 28
    implicitHeight: column.implicitHeight + 20

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 7
        LumonText {
            anchors.horizontalCenter: parent.horizontalCenter
            baseFont: Lumon.eyebrow; tracking: 2.6; upper: true
            value: root.eyebrow
            color: Lumon.mintText(root.dark)
        }
        Switch {
            id: toggle
            objectName: root.objectName + "Toggle"
            anchors.horizontalCenter: parent.horizontalCenter
            checked: root.isOn
            text: root.toggleLabel
            Accessible.name: root.toggleLabel
            onToggled: root.toggled(checked)
            contentItem: LumonText {
                leftPadding: toggle.indicator.width + toggle.spacing
                verticalAlignment: Text.AlignVCenter
                baseFont: Lumon.label
                value: root.toggleLabel
                color: Lumon.ink(root.dark)
            }
            indicator: Rectangle {
                implicitWidth: 32; implicitHeight: 18
                x: toggle.leftPadding
                y: parent.height / 2 - height / 2
                radius: 9
                color: toggle.checked ? Lumon.mintDeep : Lumon.well(root.dark)
                border.color: Lumon.line(root.dark)
                Rectangle {
                    x: toggle.checked ? parent.width - width - 2 : 2
                    y: 2; width: 14; height: 14; radius: 7
                    color: toggle.checked ? Lumon.inkOnMint : Lumon.ink2(root.dark)
                }
            }
        }
        LumonStamp {
            anchors.horizontalCenter: parent.horizontalCenter
            dark: root.dark
            text: root.isOn ? root.stampOn : root.stampOff
            active: root.isOn
        }
    }
}
