import QtQuick
import QtQuick.Shapes
import Zarvo.EQ

// The small potted plant: five sage leaves turning about one point above a tapered pot. With
// `sways` it rocks between -1.6 and +1.6 degrees, 3.8 s a swing; under Reduce Motion it rests
// at -1.6 degrees; it rests there too while it is not on screen.
Item {
    id: plant
    property real size: 48
    property bool sways: false
    readonly property bool swaying: sways && !Office.reduceMotion
    // Shown in a window that is up: a hidden pane, or a closed or minimised window, stops the
    // sway so an idle console costs nothing.
    readonly property bool onScreen: visible && Window.window !== null
        && Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
    width: size
    height: size * 1.05
    Accessible.ignored: true

    transform: Rotation {
        origin.x: plant.width / 2
        origin.y: plant.height
        angle: plant.sways ? sway.value : 0
    }
    QtObject {
        id: sway
        property real value: -1.6
    }
    readonly property bool moving: swayAnimation.running
    SequentialAnimation {
        id: swayAnimation
        running: plant.swaying && plant.onScreen
        loops: Animation.Infinite
        NumberAnimation { target: sway; property: "value"; from: -1.6; to: 1.6; duration: 3800; easing.type: Easing.InOutQuad }
        NumberAnimation { target: sway; property: "value"; from: 1.6; to: -1.6; duration: 3800; easing.type: Easing.InOutQuad }
        onRunningChanged: if (!running) sway.value = -1.6
    }

    // Leaves, pivoting at the bottom centre of their stack.
    Item {
        id: leaves
        width: plant.size
        height: plant.size * 0.7
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: plant.size * 0.3
        Repeater {
            model: [
                { h: 0.52, o: 0.78, r: -44 }, { h: 0.52, o: 0.78, r: 44 },
                { h: 0.62, o: 0.9, r: -22 }, { h: 0.62, o: 0.9, r: 22 },
                { h: 0.7, o: 1.0, r: 0 }
            ]
            delegate: Rectangle {
                required property var modelData
                width: plant.size * 0.17
                height: plant.size * modelData.h
                radius: width / 2
                x: (leaves.width - width) / 2
                y: leaves.height - height
                color: Office.sage
                opacity: modelData.o
                antialiasing: true
                transform: Rotation { origin.x: width / 2; origin.y: height; angle: modelData.r }
            }
        }
    }

    Column {
        id: pot
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        spacing: 0
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: plant.size * 0.58
            height: plant.size * 0.09
            radius: plant.size * 0.04
            color: Office.potRim
        }
        Shape {
            id: body
            anchors.horizontalCenter: parent.horizontalCenter
            width: plant.size * 0.5
            height: plant.size * 0.3
            readonly property real inset: width * 0.14
            readonly property real curve: height * 0.22
            ShapePath {
                strokeWidth: -1
                fillColor: Office.pot
                startX: 0; startY: 0
                PathLine { x: body.width; y: 0 }
                PathLine { x: body.width - body.inset; y: body.height - body.curve }
                PathQuad { x: body.width - body.inset - body.curve; y: body.height; controlX: body.width - body.inset; controlY: body.height }
                PathLine { x: body.inset + body.curve; y: body.height }
                PathQuad { x: body.inset; y: body.height - body.curve; controlX: body.inset; controlY: body.height }
                PathLine { x: 0; y: 0 }
            }
        }
    }
}
