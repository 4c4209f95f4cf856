import QtQuick
import Zarvo.Design
import Zarvo.KeepTabs

// The arcade form of the Messages database access card ("ALLOW MESSAGE ACCESS"): no space at all
// unless the gate says the database is not readable by this account; then it sits
// `gate.spacing` below what is above it.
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
        height: column.implicitHeight + 24
        radius: 8
        color: Arcade.panel
        border.width: 1
        border.color: Qt.rgba(Arcade.amber.r, Arcade.amber.g, Arcade.amber.b, 0.45)
        // One element for assistive technologies: the label says it all.
        Accessible.role: Accessible.StaticText
        Accessible.name: root.gate ? root.gate.accessibleLabel : ""
        Column {
            id: column
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            Row {
                spacing: 8
                ArcadeStatusGlyph { anchors.verticalCenter: parent.verticalCenter; status: "candidate"; shape: 4 }
                Text {
                    objectName: "accessTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "ALLOW MESSAGE ACCESS"
                    textFormat: Text.PlainText
                    font.family: DS.font.sectionLabel.family
                    font.pointSize: DS.font.sectionLabel.pointSize
                    font.weight: DS.font.sectionLabel.weight
                    font.letterSpacing: 1.1
                    color: Arcade.amber
                    Accessible.ignored: true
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
                Accessible.ignored: true
            }
            // Only where the desktop has a settings page that grants the access.
            ArcadeButton {
                objectName: "accessSettingsButton"
                visible: root.gate !== null && (root.gate.settingsButtonText || "").length > 0
                variant: "secondary"
                size: "small"
                text: root.gate ? (root.gate.settingsButtonText || "") : ""
            }
        }
    }
}
