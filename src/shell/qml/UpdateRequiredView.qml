import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Shell

// The whole-pane screen shown while this version is too old to keep sending. The reason may come
// from the control manifest and is shown as plain text only.
Rectangle {
    id: root
    property ControlManifestController control
    property bool dark: palette.window.hslLightness < 0.5

    color: colors.g100

    ManifestColors {
        id: colors
        dark: root.dark
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, Math.max(0, root.width - 80))
        spacing: 18

        Text {
            objectName: "updateIcon"
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: "\u2B07"
            color: colors.amber
            font.pixelSize: 52
        }

        Text {
            objectName: "updateTitle"
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: "Update required"
            color: colors.ink
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }

        Text {
            objectName: "updateReason"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            Layout.preferredWidth: Math.min(420, implicitWidth)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.control ? root.control.updateReasonText : ""
            color: colors.ink2
            font.pixelSize: 13
        }

        Button {
            objectName: "updateCheckButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Check for update"
            leftPadding: 18
            rightPadding: 18
            topPadding: 8
            bottomPadding: 8
            font.pixelSize: 13
            font.weight: Font.DemiBold
            palette.button: colors.accentTeal
            palette.buttonText: "#ffffff"
            onClicked: if (root.control) root.control.checkForUpdate()
        }
    }
}
