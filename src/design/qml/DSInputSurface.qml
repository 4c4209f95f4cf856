import QtQuick
import Zarvo.Design

// The house input surface behind a text field or editor: `g050` with a 1 pt `lineStrong` edge.
Rectangle {
    property real cornerRadius: 6
    radius: cornerRadius
    color: Appearance.palette.g050
    border.color: Appearance.palette.lineStrong
    border.width: 1
    antialiasing: true
}
