import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// One row of the Status card as the section describes it: its mark, label and value; read out
// as one element.
RowLayout {
    id: row
    property var row: ({})
    readonly property DSPalette pal: Appearance.palette

    function tone(name) {
        return name === "green" ? pal.green : name === "red" ? pal.red : pal.ink3
    }

    width: parent ? parent.width : implicitWidth
    Layout.fillWidth: true
    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: row.row.accessibleLabel || ""

    DSSymbol {
        Layout.alignment: Qt.AlignVCenter
        symbol: row.row.symbol || ""
        size: 11
        color: row.tone(row.row.color)
        Accessible.ignored: true
    }
    Text {
        objectName: "statusLabel"
        Layout.fillWidth: row.row.kind === "check"
        text: row.row.label || ""
        textFormat: Text.PlainText
        font: DS.font.settingsCaption
        color: row.pal.ink
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "statusValue"
        visible: row.row.kind !== "check"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
        text: row.row.value || ""
        textFormat: Text.PlainText
        font: DS.font.monoValue
        color: row.tone(row.row.valueColor)
        wrapMode: Text.Wrap
    }
}
