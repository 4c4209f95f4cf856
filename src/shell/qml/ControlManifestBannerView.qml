import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Shell

// The maker's notice, a full-width strip under the console's top bar. Takes no space without a
// banner. The banner text comes from outside and is shown as plain text only.
Item {
    id: root
    property ControlManifestController control
    property bool dark: palette.window.hslLightness < 0.5

    readonly property bool shown: control !== null && control.hasBanner
    readonly property string level: shown ? control.bannerLevel : "info"

    visible: shown
    implicitHeight: shown ? row.implicitHeight + 20 : 0
    height: implicitHeight

    ManifestColors {
        id: colors
        dark: root.dark
    }

    Rectangle {
        objectName: "bannerFill"
        anchors.fill: parent
        color: colors.levelFill(root.level)
    }

    Rectangle {
        objectName: "bannerRule"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: colors.withAlpha(colors.levelColor(root.level), root.level === "critical" ? 0.45 : 0.25)
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        spacing: 10

        Accessible.role: Accessible.AlertMessage
        Accessible.name: title.text + ". " + body.text

        Text {
            objectName: "bannerIcon"
            Layout.preferredWidth: 20
            Layout.alignment: Qt.AlignTop
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: colors.levelGlyph(root.level)
            color: colors.levelColor(root.level)
            font.pixelSize: 15
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4

            Text {
                id: title
                objectName: "bannerTitle"
                textFormat: Text.PlainText
                text: colors.levelTitle(root.level)
                color: colors.ink
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }

            Text {
                id: body
                objectName: "bannerText"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: root.shown ? root.control.bannerText : ""
                color: colors.ink2
                font.pixelSize: 12
            }

            Text {
                objectName: "bannerLearnMore"
                visible: root.shown && root.control.bannerLinkUrl !== ""
                textFormat: Text.PlainText
                text: "Learn more"
                color: colors.levelColor(root.level)
                font.pixelSize: 13
                font.underline: learnMoreHover.hovered

                HoverHandler {
                    id: learnMoreHover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: root.control.openBannerLink()
                }
                Accessible.role: Accessible.Link
                Accessible.name: text
                Accessible.onPressAction: root.control.openBannerLink()
            }
        }

        Button {
            objectName: "bannerDismiss"
            visible: root.shown && root.control.bannerDismissible
            Layout.alignment: Qt.AlignTop
            flat: true
            padding: 2
            text: "\u2715"
            font.pixelSize: 11
            font.bold: true
            background: null
            contentItem: Text {
                textFormat: Text.PlainText
                text: parent.text
                font: parent.font
                color: colors.ink3
            }
            Accessible.name: "Dismiss"
            onClicked: root.control.dismissBanner()
        }
    }
}
