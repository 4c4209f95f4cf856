import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// One settings row: a title, an optional wrapping subtitle and a switch at the trailing edge.
// Only the switch follows `switchEnabled`; `edited` carries the value the user asked for.
RowLayout {
    id: row
    property string title
    property string subtitle
    property bool isOn: false
    property bool switchEnabled: true
    signal edited(bool value)
    readonly property DSPalette pal: Appearance.palette

    width: parent ? parent.width : implicitWidth
    Layout.fillWidth: true
    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            font: DS.font.settingsLabel
            color: row.pal.ink
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "switchRowSubtitle"
            Layout.fillWidth: true
            visible: row.subtitle.length > 0
            text: row.subtitle
            textFormat: Text.PlainText
            font: DS.font.settingsCaption
            color: row.pal.ink3
            wrapMode: Text.Wrap
        }
    }

    DSSwitch {
        objectName: "switch:" + row.title
        Layout.alignment: Qt.AlignVCenter
        label: row.title
        isOn: row.isOn
        enabled: row.switchEnabled
        onEdited: value => row.edited(value)
    }
}
