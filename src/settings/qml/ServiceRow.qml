import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// A service row: the state dot, the state words and, while the service gave up, "Restart".
RowLayout {
    id: row
    property string words
    property string tone: "gray"
    property bool showRestart: false
    signal restartRequested()
    readonly property DSPalette pal: Appearance.palette

    width: parent ? parent.width : implicitWidth
    spacing: 8
    StatusDot { tone: row.tone; Layout.alignment: Qt.AlignVCenter }
    Text {
        objectName: "serviceWords"
        Layout.fillWidth: true
        text: row.words
        textFormat: Text.PlainText
        font: DS.font.caption
        color: row.pal.ink3
        wrapMode: Text.Wrap
    }
    DSButton {
        objectName: "serviceRestart"
        visible: row.showRestart
        text: "Restart"
        variant: "secondary"
        size: "small"
        onClicked: row.restartRequested()
    }
}
