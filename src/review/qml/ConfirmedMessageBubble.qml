import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarvo.Design

// A staged draft that has been sent: its text in an outgoing bubble of its platform, and under it
// a check mark with when it went. Draws `sent`, a map from the Drafts page's detail (id, body,
// sentLabel, absoluteSent, accessibleName, whatsApp); keeps no state and never calls out.
Item {
    id: root
    property var sent: ({})
    property real bubbleMaxWidth: 390
    readonly property var pal: Appearance.palette
    readonly property bool wa: sent.whatsApp === true

    implicitHeight: column.implicitHeight + 4
    Accessible.role: Accessible.StaticText
    Accessible.name: sent.accessibleName || ""

    ColumnLayout {
        id: column
        anchors { right: parent.right; top: parent.top; topMargin: 2 }
        width: Math.min(parent.width, root.bubbleMaxWidth)
        spacing: 5

        Item {
            objectName: "confirmedBubble"
            Layout.alignment: Qt.AlignRight
            implicitWidth: Math.min(body.implicitWidth + 30, root.bubbleMaxWidth)
            implicitHeight: body.height + 16
            DSBubbleShape {
                anchors.fill: parent
                tail: "outgoing"
                radius: 18
                // WhatsApp's fill is one colour: a gradient from it to itself.
                gradientTop: root.wa ? root.pal.waOutBg : DS.imsgBlueTop
                gradientBottom: root.wa ? root.pal.waOutBg : DS.imsgBlueBottom
            }
            Text {
                id: body
                objectName: "confirmedBody"
                x: 13
                y: 8
                width: Math.min(implicitWidth, root.bubbleMaxWidth - 30)
                text: root.sent.body || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font: DS.font.bubbleBody
                color: root.wa ? root.pal.waOutText : DS.imsgOutText
                Accessible.ignored: true
            }
        }
        Row {
            objectName: "confirmedMeta"
            Layout.alignment: Qt.AlignRight
            spacing: 5
            ToolTip.visible: metaHover.hovered && (root.sent.absoluteSent || "").length > 0
            ToolTip.text: root.sent.absoluteSent || ""
            HoverHandler { id: metaHover }
            DSSymbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "checkmark.circle.fill"
                size: 10
                color: root.pal.green
            }
            Text {
                objectName: "confirmedSentLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: root.sent.sentLabel || ""
                textFormat: Text.PlainText
                font: DS.font.monoMicro
                color: root.pal.ink3
            }
            WhatsAppTicks {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.wa
                color: root.pal.waTick
            }
            PlatformBadge {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.wa
                platform: "whatsapp"
            }
        }
    }
}
