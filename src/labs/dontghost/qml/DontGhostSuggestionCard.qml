import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One suggestion: who, which kind, why and how sure; opened, the recent messages and the reply
// field with its actions. The field starts from the cached reply text and hands every change to
// the controller; nothing here decides anything.
Rectangle {
    id: card
    objectName: "dontGhostCard_" + suggestionId
    property var pane: null
    property string suggestionId: ""
    property bool expanded: false
    signal toggle()
    readonly property var item: pane && pane.revision >= 0 ? pane.suggestion(suggestionId) : ({})
    readonly property bool owed: item.kind === "owedReply"
    implicitHeight: column.implicitHeight + 28
    radius: 18
    color: "#ffffff"
    border.color: hover.hovered ? Qt.rgba(0.55, 0.5, 1.0, 0.6) : Qt.rgba(0.5, 0.5, 0.6, 0.25)
    Accessible.role: Accessible.Grouping
    Accessible.name: (item.displayName || "") + ", " + (owed ? "owes reply" : "follow up")

    HoverHandler { id: hover }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 14
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "dontGhostCardName"
                text: card.item.displayName || ""
                textFormat: Text.PlainText
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "dontGhostKindBadge"
                text: card.owed ? "Owes reply" : "Follow up"
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: card.owed ? "#c0504d" : "#4a7bd0"
            }
            Label {
                objectName: "dontGhostConfidence"
                text: Math.round((card.item.confidence || 0) * 100) + "%"
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pixelSize: 10
            }
            ToolButton {
                objectName: "dontGhostToggle"
                text: card.expanded ? "\u25B4" : "\u25BE"
                Accessible.name: card.expanded ? "Close" : "Open"
                onClicked: card.toggle()
            }
        }
        Label {
            objectName: "dontGhostReason"
            Layout.fillWidth: true
            text: card.item.reason || ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            opacity: 0.8
        }
        Label {
            objectName: "dontGhostCardStatus"
            visible: text.length > 0
            Layout.fillWidth: true
            text: card.item.status || ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            opacity: 0.7
        }

        ColumnLayout {
            visible: card.expanded
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                model: card.expanded && card.item.messages ? card.item.messages.slice(-8) : []
                delegate: Label {
                    required property var modelData
                    Layout.fillWidth: true
                    horizontalAlignment: modelData.fromMe ? Text.AlignRight : Text.AlignLeft
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: modelData.body
                }
            }
        }

        TextArea {
            id: reply
            objectName: "dontGhostReplyField"
            Layout.fillWidth: true
            placeholderText: "Write a reply"
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            Component.onCompleted: text = card.item.draftText || ""
            onTextChanged: if (card.pane && text !== (card.item.draftText || "")) card.pane.updateDraftText(card.suggestionId, text)
        }
        RowLayout {
            spacing: 8
            visible: hover.hovered || reply.activeFocus || card.expanded
            objectName: "dontGhostActions"
            Button { objectName: "dontGhostSendNow"; text: "Send Now"; onClicked: card.pane.sendNow(card.suggestionId) }
            Button { objectName: "dontGhostStage"; text: "Stage reply"; onClicked: card.pane.queueReply(card.suggestionId) }
            Button { objectName: "dontGhostDismiss"; text: "Dismiss"; flat: true; onClicked: card.pane.dismiss(card.suggestionId) }
        }
    }
}
