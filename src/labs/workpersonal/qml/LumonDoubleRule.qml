import QtQuick
import Zarvo.WorkPersonal

// Two full-width hairlines, the second fainter.
Column {
    property bool dark: false
    spacing: 2
    Accessible.ignored: true
    Rectangle { width: parent.width; height: 1; color: Lumon.line(parent.dark) }
    Rectangle { width: parent.width; height: 1; color: Lumon.alpha(Lumon.line(parent.dark), 0.6) }
}
