import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// One switch row of the first-run window: a symbol, a title over a caption, and a switch, on a
// rounded card. `edited` carries the switch's new value.
DSCard {
    id: row
    property string symbol
    property string title
    property string subtitle
    property bool isOn: false
    property bool switchEnabled: true
    property string switchName: ""
    signal edited(bool value)
    readonly property var pal: Appearance.palette

    fill: pal.g080
    implicitHeight: layout.implicitHeight + 20

    RowLayout {
        id: layout
        x: 10
        y: 10
        width: row.width - 20
        spacing: 12
        Item {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 20
            Layout.alignment: Qt.AlignTop
            DSSymbol {
                anchors.centerIn: parent
                symbol: row.symbol
                size: 18
                color: row.pal.accentTeal
                Accessible.ignored: true
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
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
                Layout.fillWidth: true
                text: row.subtitle
                textFormat: Text.PlainText
                font: DS.font.settingsCaption
                color: row.pal.ink3
                wrapMode: Text.Wrap
            }
        }
        DSSwitch {
            objectName: row.switchName
            Layout.alignment: Qt.AlignTop
            label: row.title
            isOn: row.isOn
            enabled: row.switchEnabled
            onEdited: (value) => row.edited(value)
        }
    }
}
