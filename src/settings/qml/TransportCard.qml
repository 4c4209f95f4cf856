import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The card of one messaging transport: its mark, title and enable switch in the header, the
// content only while the transport is on, the whole card faded while it is off.
Rectangle {
    id: card
    property string platform: "imessage" // or "whatsapp"
    property string title
    property bool transportEnabled: false
    signal enabledEdited(bool value)
    default property alias content: body.data
    readonly property DSPalette pal: Appearance.palette

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight + 28
    radius: 12
    antialiasing: true
    color: pal.g130
    border.width: 1
    border.color: pal.line
    opacity: transportEnabled ? 1 : 0.6

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 12

        RowLayout {
            width: parent.width
            spacing: 10
            DSSymbol {
                symbol: card.platform === "whatsapp" ? "circle.fill" : "message.fill"
                color: card.platform === "whatsapp" ? card.pal.green : card.pal.blue
            }
            Text {
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                font: DS.font.settingsLabel
                color: card.pal.ink
                elide: Text.ElideRight
            }
            DSSwitch {
                objectName: "transportSwitch:" + card.platform
                label: card.title
                isOn: card.transportEnabled
                onEdited: value => card.enabledEdited(value)
            }
        }

        Column {
            id: body
            objectName: "transportContent:" + card.platform
            width: parent.width
            spacing: 12
            visible: card.transportEnabled
            height: visible ? implicitHeight : 0
        }
    }
}
