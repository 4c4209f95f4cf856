import QtQuick
import QtQuick.Controls.Basic as Basic
import Zarvo.EQ

// The text field of the EQ screen: plain text on paper in a rounded line border.
Basic.TextField {
    id: field
    property real minHeight: 0
    leftPadding: 11
    rightPadding: 11
    topPadding: 8
    bottomPadding: 8
    implicitHeight: Math.max(minHeight, contentHeight + 16)
    font: Office.label
    color: Office.ink
    placeholderTextColor: Office.ink3
    selectByMouse: true
    // Named by what it asks for, unless the field is given a name of its own.
    Accessible.name: placeholderText
    background: Rectangle {
        radius: 11
        color: Office.paper
        border.width: 1
        border.color: Office.line
        antialiasing: true
    }
}
