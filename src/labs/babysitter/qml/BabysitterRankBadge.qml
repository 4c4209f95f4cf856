import QtQuick
import Zarvo.Design

// A number in a 24 pt teal circle.
Rectangle {
    property int value: 0
    width: 24
    height: 24
    radius: 12
    color: Qt.alpha(Appearance.palette.accentTeal, Appearance.dark ? 0.18 : 0.12)
    Text { anchors.centerIn: parent; text: String(parent.value); font: DS.font.monoMicro; color: Appearance.palette.accentTeal }
}
