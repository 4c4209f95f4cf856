import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// One status line of the install check: the badge and the label, read out as one element.
// `row` is { label, passing, accessibleLabel }.
RowLayout {
    id: line
    property var row: ({})
    readonly property var pal: Appearance.palette

    spacing: 10
    Accessible.role: Accessible.StaticText
    Accessible.name: row.accessibleLabel || ""

    StatusBadge {
        passing: line.row.passing
    }
    Text {
        objectName: "checkLabel"
        Layout.fillWidth: true
        text: line.row.label || ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: DS.font.settingsLabel
        color: line.pal.ink
        Accessible.ignored: true
    }
}
