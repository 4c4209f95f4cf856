import QtQuick
import Zarvo.Design
import Zarvo.KeepTabs

// One marker of the play field: a 16 by 16 figure whose outline follows the marker's shape and
// whose colour its status ("due" pulses with the phase); its label shows while hovered. The
// caller places its centre.
Item {
    id: markerView
    property var marker: ({})
    property real phase: 0
    readonly property string status: marker.status || "unknown"
    readonly property bool hovered: hover.hovered
    width: 16
    height: 16

    ArcadeStatusGlyph {
        anchors.centerIn: parent
        width: 16
        height: 16
        status: markerView.status
        shape: markerView.marker.shape || 0
        opacity: markerView.status === "due" ? 0.6 + 0.4 * (0.5 + 0.5 * Math.sin(markerView.phase * 4)) : 1
    }
    HoverHandler { id: hover }
    Text {
        objectName: "markerLabel"
        visible: markerView.hovered
        anchors.top: parent.bottom
        anchors.topMargin: 3
        anchors.horizontalCenter: parent.horizontalCenter
        text: markerView.marker.label || ""
        textFormat: Text.PlainText
        font: DS.font.monoMicro
        color: Arcade.text2
    }
}
