import QtQuick
import Zarvo.Design
import Zarvo.KeepTabs

// The arcade form of the Messages database access card: no space at all unless the gate says the
// database is not readable by this account; then it sits `gate.spacing` below what is above it.
// It asks the gate to probe once when first shown.
Item {
    id: root
    // A FullDiskAccessGate, or a stand-in with the same properties.
    property QtObject gate: null
    readonly property bool shown: gate !== null && gate.cardShown === true

    objectName: "arcadeAccessCard"
    visible: shown
    implicitHeight: shown ? gate.spacing + card.height : 0

    property QtObject probedGate: null
    function probeOnce() {
        if (gate && gate !== probedGate && typeof gate.probe === "function") {
            probedGate = gate
            gate.probe()
        }
    }
    onGateChanged: probeOnce()
    Component.onCompleted: probeOnce()

    Rectangle {
        id: card
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: column.implicitHeight + 28
        radius: 8
        color: Arcade.panel
        border.width: 1
        border.color: Arcade.amber
        Accessible.role: Accessible.StaticText
        Accessible.name: root.gate ? root.gate.accessibleLabel : ""
        Column {
            id: column
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 6
            Row {
                spacing: 8
                DSSymbol { anchors.verticalCenter: parent.verticalCenter; symbol: "lock.shield"; size: 14; color: Arcade.amber }
                Text {
                    objectName: "accessTitle"
                    text: root.gate ? root.gate.title : ""
                    textFormat: Text.PlainText
                    font: DS.font.settingsLabel
                    color: Arcade.text
                }
            }
            Text {
                objectName: "accessExplanation"
                width: parent.width
                text: root.gate ? root.gate.explanation : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: DS.font.settingsCaption
                color: Arcade.text2
            }
        }
    }
}
