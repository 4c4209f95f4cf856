import QtQuick
import QtQuick.Controls.Basic

ApplicationWindow {
    id: root
    objectName: "mainWindow"
    title: "Zarvo"
    width: 1240
    height: 820
    visible: true

    Label {
        objectName: "placeholderConsole"
        anchors.centerIn: parent
        text: "Zarvo console"
        textFormat: Text.PlainText
    }
}
