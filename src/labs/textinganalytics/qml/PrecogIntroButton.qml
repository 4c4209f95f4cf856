import QtQuick
import QtQuick.Templates as T
import Zarvo.Design
import Zarvo.Precog

// A button of the analytics intro: `prominent` fills it with cyan and near-black text; otherwise
// a faint surface with the secondary text. Pressing moves it 1 point down at 0.92 opacity, eased
// over 0.1 s unless reduce motion is on.
T.Button {
    id: control
    property bool prominent: false
    readonly property bool reduceMotion: Appearance.reduceMotion

    implicitWidth: label.implicitWidth + 32
    implicitHeight: 32
    focusPolicy: Qt.StrongFocus

    contentItem: Text {
        id: label
        text: control.text
        textFormat: Text.PlainText
        font: Precog.tracked(DS.systemFont(12, Font.Bold), 0.4)
        color: control.prominent ? Qt.rgba(0.02, 0.07, 0.10, 1) : Precog.textSecondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Item {
        Rectangle {
            // The glow under a prominent button.
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: 8
            visible: control.prominent
            color: Precog.alpha(Precog.cyan, control.down ? 0.2 : 0.45)
            opacity: 0.5
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: control.prominent ? Precog.cyan : Qt.rgba(1, 1, 1, 0.05)
            border.width: 1
            border.color: control.prominent ? "transparent" : Precog.track
        }
    }
    transform: Translate { y: control.down ? 1 : 0 }
    opacity: control.down ? 0.92 : 1
    Behavior on opacity {
        enabled: !control.reduceMotion
        NumberAnimation { duration: 100; easing.type: Easing.OutQuad }
    }
}
