import QtQuick
import Zarvo.WorkPersonal

// Plain text of the kit: a font, optional tracking and upper case. Never rich text.
Text {
    property font baseFont: Lumon.caption
    property real tracking: 0
    property bool upper: false
    property string value: ""
    text: upper ? value.toUpperCase() : value
    textFormat: Text.PlainText
    font.family: baseFont.family
    font.pointSize: baseFont.pointSize
    font.weight: baseFont.weight
    font.letterSpacing: tracking
    Accessible.name: value
}
