import QtQuick
import QtQuick.Templates as T
import Zarvo.Design

// A bare on/off switch of 38 × 22 that a caller places beside its own text; `label` is its
// accessible name. Bind `isOn` and store the new value in `onEdited`. Every change of `isOn`
// slides the knob, whoever made it. A screen with a fixed look of its own may give the palette
// and the colour of the track while on.
T.AbstractButton {
    id: root

    property string label
    property bool isOn: false
    signal edited(bool value)

    property DSPalette pal: Appearance.palette
    property color onTint: pal.g260

    implicitWidth: 38
    implicitHeight: 22
    width: 38
    height: 22
    padding: 0
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.55

    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    // Value and hint folded into one description: "on; Toggles <label>" or "off; Disabled".
    Accessible.description: (isOn ? "on" : "off") + "; " + (enabled ? "Toggles " + label : "Disabled")
    Accessible.selected: isOn
    Accessible.checkable: true
    Accessible.checked: isOn
    // A screen reader's Toggle and Press edit the value as a click does; the button's own
    // accessible toggle would only flip `checked`, which follows the value and springs back.
    Accessible.onToggleAction: if (enabled) clicked()
    Accessible.onPressAction: if (enabled) clicked()

    onClicked: edited(!isOn)
    DSFocusRing { shown: root.visualFocus; cornerRadius: 11 }
    // Checkable as a control too: once assistive technology is active, a control's role and
    // checked state are taken from the control itself, over its Accessible values. Its own toggle
    // is put back to follow the value, which only the owner changes.
    checkable: true
    checked: isOn
    onCheckedChanged: if (checked !== isOn) checked = Qt.binding(() => root.isOn)

    background: Rectangle {
        objectName: "switchTrack"
        radius: 11
        antialiasing: true
        color: root.isOn ? root.onTint : root.pal.g200
        border.width: 1
        border.color: root.isOn ? root.pal.lineStrong : root.pal.line2
        Behavior on color {
            enabled: !Appearance.reduceMotion
            ColorAnimation { duration: 150; easing.type: Easing.InOutQuad }
        }
        Behavior on border.color {
            enabled: !Appearance.reduceMotion
            ColorAnimation { duration: 150; easing.type: Easing.InOutQuad }
        }
    }

    contentItem: Item {
        Rectangle {
            id: knob
            objectName: "switchKnob"
            width: 16
            height: 16
            radius: 8
            antialiasing: true
            y: 3
            x: root.isOn ? 38 - 22 + 3 : 3
            color: root.isOn ? root.pal.ink : root.pal.ink2
            Behavior on x {
                enabled: !Appearance.reduceMotion
                NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
            }
            Behavior on color {
                enabled: !Appearance.reduceMotion
                ColorAnimation { duration: 150; easing.type: Easing.InOutQuad }
            }
        }
    }
}
