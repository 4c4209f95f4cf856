import QtQuick
import QtQuick.Templates as T
import Zarvo.Design

// A one-line text field on the house input surface: 10 pt side padding, 8 pt top and bottom, as
// high as its text plus 16.
T.TextField {
    id: control
    property real cornerRadius: 6

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding, 120)
    implicitHeight: contentHeight + topPadding + bottomPadding
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    font: DS.font.settingsLabel
    color: Appearance.palette.ink
    placeholderTextColor: Appearance.palette.ink3
    selectionColor: Qt.alpha(Appearance.palette.accentTeal, 0.3)
    selectedTextColor: Appearance.palette.ink
    verticalAlignment: TextInput.AlignVCenter
    // Named by what it asks for, unless the field is given a name of its own.
    Accessible.name: placeholderText

    Text {
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height - control.topPadding - control.bottomPadding
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        visible: !control.length && !control.preeditText
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    background: DSInputSurface {
        cornerRadius: control.cornerRadius
    }
}
