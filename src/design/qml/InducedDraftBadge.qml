import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The amber caution shown with a draft made right after a message from an unknown number.
Rectangle {
    id: root
    readonly property bool dark: Appearance.dark

    implicitHeight: row.implicitHeight + 16
    implicitWidth: 320
    radius: 6
    color: dark ? Qt.rgba(0xE0 / 255, 0xA2 / 255, 0x3A / 255, 0.16) : Qt.rgba(0xB9 / 255, 0x79 / 255, 0x1B / 255, 0.22)
    border.width: 1
    border.color: Appearance.palette.amber
    Accessible.role: Accessible.StaticText
    Accessible.name: "Warning: draft induced by unknown contact. Hold to send takes 2 seconds."

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6
        DSSymbol {
            Layout.alignment: Qt.AlignVCenter
            symbol: "exclamationmark.triangle.fill"
            size: 13
            color: Appearance.palette.amber
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                Layout.fillWidth: true
                text: "Caution: draft induced by unknown contact"
                font: DS.font.settingsLabel
                color: Appearance.palette.ink
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: "This draft was created within 60 s of a message from a number that's not in your contacts. Hold to send takes 2 s instead of 1 s."
                font: DS.font.settingsCaption
                color: Appearance.palette.ink3
                wrapMode: Text.Wrap
            }
        }
    }
}
