import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.Recap

// The recap's pill button: the caller's label on a capsule in the recap's ink with a faint white
// border and a soft shadow (deeper at rest, close while pressed). Pressed: 1 point lower;
// disabled: opacity 0.55.
Button {
    id: control
    // The label's look, set by the caller.
    property font labelFont: DS.systemFont(13.5, Font.Black)
    property color labelColor: "white"
    readonly property bool reduceMotion: Appearance.reduceMotion

    implicitHeight: 40
    padding: 0
    opacity: enabled ? 1 : 0.55
    Accessible.name: text

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.labelFont
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        transform: Translate { y: control.down ? 1 : 0 }
    }
    background: Item {
        transform: Translate { y: control.down ? 1 : 0 }
        // The shadow: black 0.35, radius 7, 4 down at rest; 0.15, radius 2, 1 down while pressed.
        Rectangle {
            id: shadow
            readonly property real spread: control.down ? 2 : 7
            x: -spread / 2
            y: (control.down ? 1 : 4) - spread / 2
            width: parent.width + spread
            height: parent.height + spread
            radius: height / 2
            color: Qt.rgba(0, 0, 0, control.down ? 0.15 : 0.35)
            opacity: 0.6
            Behavior on y { enabled: !control.reduceMotion; NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: KeldaraPalette.ink
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.18)
        }
    }
}
