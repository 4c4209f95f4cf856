import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The Messages database access card a pane places under one of its views. It takes no space
// unless the gate says the database is not readable by this account; then it sits `spacing`
// below the view above it. It asks the gate to probe once when it is first shown.
Item {
    id: root
    // A FullDiskAccessGate, or a stand-in with the same properties.
    property QtObject gate: null
    readonly property var pal: Appearance.palette
    readonly property bool shown: gate !== null && gate.cardShown

    objectName: "permissionGateCard"
    visible: shown
    implicitHeight: shown ? gate.spacing + card.implicitHeight : 0
    implicitWidth: card.implicitWidth

    // The gate probed for this view; a gate is probed once when the view first shows it.
    property QtObject probedGate: null
    function probeOnce() {
        if (gate && gate !== probedGate && typeof gate.probe === "function") {
            probedGate = gate
            gate.probe()
        }
    }
    onGateChanged: probeOnce()
    Component.onCompleted: probeOnce()

    DSCard {
        id: card
        fill: root.pal.g130
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        implicitHeight: column.implicitHeight + 24

        Accessible.role: Accessible.StaticText
        Accessible.name: root.gate ? root.gate.accessibleLabel : ""

        ColumnLayout {
            id: column
            x: 12
            y: 12
            width: card.width - 24
            spacing: 6

            RowLayout {
                spacing: 6
                DSSymbol {
                    symbol: "lock.shield"
                    color: root.pal.accentTeal
                    Accessible.ignored: true
                }
                Text {
                    objectName: "gateTitle"
                    Layout.fillWidth: true
                    text: root.gate ? root.gate.title : ""
                    textFormat: Text.PlainText
                    font: DS.font.settingsLabel
                    color: root.pal.ink
                    Accessible.ignored: true
                }
            }
            Text {
                objectName: "gateExplanation"
                Layout.fillWidth: true
                text: root.gate ? root.gate.explanation : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: DS.font.settingsCaption
                color: root.pal.ink3
                Accessible.ignored: true
            }
            DSButton {
                objectName: "gateSettingsButton"
                visible: root.gate !== null && root.gate.settingsButtonText.length > 0
                variant: "primary"
                size: "small"
                text: root.gate ? root.gate.settingsButtonText : ""
            }
        }
    }
}
