import QtQuick
import Zarvo.Design

// A small caption on a gallery page.
Text {
    textFormat: Text.PlainText
    font: DS.font.groupLabel
    color: Appearance.palette.ink3
}
