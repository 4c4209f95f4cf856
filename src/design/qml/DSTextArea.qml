import QtQuick
import QtQuick.Templates as T
import Zarvo.Design

// A multi-line text editor on the house input surface, at least `minHeight` high when given
// (growing fields use 58).
T.TextArea {
    id: control
    property real cornerRadius: 6
    property real minHeight: 0

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding, 160)
    implicitHeight: Math.max(minHeight, contentHeight + topPadding + bottomPadding)
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    font: DS.font.settingsLabel
    color: Appearance.palette.ink
    placeholderTextColor: Appearance.palette.ink3
    // Named by what it asks for, unless the field is given a name of its own.
    Accessible.name: placeholderText
    selectionColor: Qt.alpha(Appearance.palette.accentTeal, 0.3)
    selectedTextColor: Appearance.palette.ink
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText

    Text {
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        visible: !control.length && !control.preeditText
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    background: DSInputSurface {
        cornerRadius: control.cornerRadius
    }
}
