import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A plain page that names the screen that will live here.
Page {
    id: page
    property string heading
    property string detail

    background: Rectangle { color: "#f5f5f7" }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 12

        Label {
            objectName: "placeholderHeading"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.heading
            textFormat: Text.PlainText
            font.pixelSize: 26
            font.bold: true
            color: "#1d1d1f"
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "placeholderDetail"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.detail
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: "#6e6e73"
            wrapMode: Text.Wrap
        }
    }
}
