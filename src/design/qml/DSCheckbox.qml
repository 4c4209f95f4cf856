import QtQuick
import QtQuick.Templates as T
import Zarvo.Design

// An on/off setting with a title and an optional explanation. The whole row is the press area.
// Bind `isOn` to your value and store the new value in `onEdited`. A disabled checkbox
// (`enabled: false`) is dimmed to 0.55 and ignores presses.
T.AbstractButton {
    id: root

    property string title
    property string subtitle
    property bool isOn: false
    signal edited(bool value)

    readonly property DSPalette pal: Appearance.palette
    property bool animateNextChange: false

    implicitWidth: box.width + 9 + Math.max(titleText.implicitWidth, subtitleText.visible ? subtitleText.implicitWidth : 0)
    implicitHeight: Math.max(box.height + 1, column.implicitHeight)
    padding: 0
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.55

    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.description: isOn ? "On" : "Off"
    Accessible.checkable: true
    Accessible.checked: isOn
    // A screen reader's Toggle and Press edit the value as a click does.
    Accessible.onToggleAction: if (enabled) clicked()
    Accessible.onPressAction: if (enabled) clicked()

    DSFocusRing { shown: root.visualFocus; cornerRadius: 4 }
    onClicked: {
        animateNextChange = true
        edited(!isOn)
    }
    // Checkable as a control too: once assistive technology is active, a control's role and
    // checked state are taken from the control itself, over its Accessible values. Its own toggle
    // is put back to follow the value, which only the owner changes.
    checkable: true
    checked: isOn
    onCheckedChanged: if (checked !== isOn) checked = Qt.binding(() => root.isOn)

    background: Item {}

    contentItem: Item {
        Rectangle {
            id: box
            objectName: "checkboxBox"
            y: 1
            width: 16
            height: 16
            radius: 4
            antialiasing: true
            color: root.isOn ? root.pal.accentTeal : root.pal.g050
            border.width: 1
            border.color: root.isOn ? root.pal.accentTeal : root.pal.lineStrong
            Behavior on color {
                enabled: root.animateNextChange && !Appearance.reduceMotion
                ColorAnimation { duration: 140; easing.type: Easing.InOutQuad; onFinished: root.animateNextChange = false }
            }
            DSSymbol {
                anchors.centerIn: parent
                symbol: "checkmark"
                size: 9
                weight: Font.Bold
                color: "#FFFFFF"
                opacity: root.isOn ? 1 : 0
                Behavior on opacity {
                    enabled: root.animateNextChange && !Appearance.reduceMotion
                    NumberAnimation { duration: 140; easing.type: Easing.InOutQuad }
                }
            }
        }
        Column {
            id: column
            x: box.width + 9
            width: Math.max(0, root.width - x)
            spacing: 2
            Text {
                id: titleText
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                font: DS.font.settingsLabel
                color: root.pal.ink
                wrapMode: Text.Wrap
            }
            Text {
                id: subtitleText
                visible: root.subtitle.length > 0
                width: parent.width
                text: root.subtitle
                textFormat: Text.PlainText
                font: DS.font.settingsCaption
                color: root.pal.ink3
                wrapMode: Text.Wrap
            }
        }
    }
}
