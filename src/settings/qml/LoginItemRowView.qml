import QtQuick
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Settings

// "Open at Login" over the login-item controller (an autostart entry of the desktop); the note
// under it follows the entry's status, read at every redraw.
Rectangle {
    id: root
    required property var loginItem
    readonly property DSPalette pal: Appearance.palette
    readonly property string note: {
        root.loginItem.isEnabled // redraw with every change of the controller
        return SettingsWording.loginItemNote(root.loginItem.serviceStatus())
    }

    implicitWidth: column.implicitWidth + 24
    implicitHeight: column.implicitHeight + 24
    radius: 8
    color: Qt.alpha(pal.zarvoShellControl, 0.5)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        LabeledSwitchRow {
            objectName: "openAtLogin"
            title: "Open at Login"
            isOn: root.loginItem.isEnabled
            onEdited: (value) => root.loginItem.setEnabled(value)
        }
        Text {
            objectName: "loginItemNote"
            Layout.fillWidth: true
            visible: root.note.length > 0
            text: root.note
            font.pixelSize: 10
            color: root.pal.amber
            wrapMode: Text.Wrap
        }
    }
}
