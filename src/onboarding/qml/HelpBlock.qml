import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The help under a flagged row: a text and a row of buttons, indented under the row's label.
ColumnLayout {
    id: help
    property string text
    default property alias buttons: buttonRow.data
    readonly property var pal: Appearance.palette

    Layout.fillWidth: true
    Layout.leftMargin: 32
    Layout.topMargin: 4
    spacing: 8

    Text {
        objectName: "helpText"
        Layout.fillWidth: true
        visible: help.text.length > 0
        text: help.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: DS.font.settingsCaption
        color: help.pal.ink3
    }
    RowLayout {
        id: buttonRow
        spacing: 8
    }
}
