import QtQuick
import Zarvo.Design
import Zarvo.KeepTabs

// One person on the play field: a 16 by 16 outline in the status colour and dash inside a 28 by
// 28 hover square; a due person gets a faint halo and pulses with `phase`. Hovered, it grows to
// 1.3 and shows its label on a chip above. The caller places its centre; it has no timer (the
// phase moves with the game clock).
Item {
    id: markerView
    property var marker: ({})
    property real phase: 0
    readonly property string status: marker.status || "unknown"
    readonly property color statusColor: Arcade.statusColor(status)
    readonly property bool hovered: hover.hovered
    // 0 to 1 as the pointer comes in, eased over 0.12 s.
    property real hoverAmount: hovered ? 1 : 0
    Behavior on hoverAmount { NumberAnimation { duration: 120; easing.type: Easing.InOutQuad } }
    width: 28
    height: 28

    HoverHandler { id: hover }

    Item {
        id: figure
        objectName: "markerFigure"
        anchors.fill: parent
        readonly property real pulse: ArcadeGeometry.markerScale(false, markerView.status, markerView.phase)
        scale: pulse + (1.3 - pulse) * markerView.hoverAmount
        ArcadeMarkerShape {
            anchors.centerIn: parent
            width: 16
            height: 16
            kind: markerView.marker.shape || 0
            color: markerView.statusColor
            dashed: ArcadeGeometry.statusDashed(markerView.status)
        }
        Rectangle {
            objectName: "dueHalo"
            visible: markerView.status === "due"
            anchors.centerIn: parent
            width: 24
            height: 24
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(Arcade.coral.r, Arcade.coral.g, Arcade.coral.b, 0.26)
        }
    }

    Rectangle {
        objectName: "markerLabel"
        z: 1
        visible: opacity > 0
        opacity: markerView.hoverAmount
        anchors.horizontalCenter: parent.horizontalCenter
        // Its top at the square's top, moved up by 16.
        y: -16
        width: chipText.implicitWidth + 14
        height: chipText.implicitHeight + 8
        radius: height / 2
        color: Qt.rgba(Arcade.background.r, Arcade.background.g, Arcade.background.b, 0.92)
        border.width: 1
        border.color: Qt.rgba(markerView.statusColor.r, markerView.statusColor.g, markerView.statusColor.b,
                              markerView.statusColor.a * 0.55)
        Text {
            id: chipText
            objectName: "markerLabelText"
            anchors.centerIn: parent
            text: markerView.marker.label || ""
            textFormat: Text.PlainText
            font: DS.font.monoMicro
            color: markerView.status === "unknown" ? Arcade.text3 : Arcade.text2
        }
    }
}
