import QtQuick
import Zarvo.Design
import "AutomationTint.js" as Tint

// The compact state badge of one automation: `pill` is { label, tint } from the model.
Rectangle {
    id: root
    objectName: "statusPill"
    property var pill: ({})
    readonly property color tint: Tint.color(pill.tint, Appearance.palette, DS)
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
    Text {
        id: label
        anchors.centerIn: parent
        text: root.pill.label || ""
        font: DS.font.chip
        color: root.tint
        textFormat: Text.PlainText
    }
}
