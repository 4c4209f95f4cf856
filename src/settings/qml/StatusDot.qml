import QtQuick
import Zarvo.Design

// The 8 pt dot beside a service state: "green", "orange", "red" or "gray".
Rectangle {
    property string tone: "gray"
    readonly property DSPalette pal: Appearance.palette
    width: 8
    height: 8
    radius: 4
    antialiasing: true
    color: tone === "green" ? pal.green : tone === "orange" ? pal.amber : tone === "red" ? pal.red : pal.ink4
}
