import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarvo.Design

// The open conversation: header, transcript and inline composer. Draws `detail` only.
Item {
    id: root
    property QtObject detail
    readonly property var palette: Appearance.palette

    Component.onCompleted: if (detail) detail.appear()
    Component.onDestruction: if (detail) detail.disappear()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 12
            ColumnLayout {
                spacing: 2
                Text {
                    text: root.detail ? root.detail.title : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: root.palette.ink
                    font: DS.font.detailName
                }
                Text {
                    visible: text.length > 0
                    text: root.detail ? root.detail.subtitle : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: root.palette.ink3
                    font: DS.font.caption
                }
            }
            Item { Layout.fillWidth: true }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: root.palette.line }

        ListView {
            id: transcript
            objectName: "transcript"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 0
            model: root.detail ? root.detail.rows : null
            leftMargin: 28; rightMargin: 28; topMargin: 18; bottomMargin: 18
            header: Item {
                width: transcript.width - 56
                height: root.detail && root.detail.showsHistoryLoader ? 24 : 0
                Text {
                    anchors.centerIn: parent
                    visible: root.detail && root.detail.isLoadingOlderMessages
                    text: "Loading older messages…"
                    textFormat: Text.PlainText
                    color: root.palette.ink3
                    font: DS.font.caption
                }
            }
            onContentYChanged: {
                if (root.detail && root.detail.showsHistoryLoader && atYBeginning)
                    root.detail.loadOlderMessages()
                if (root.detail)
                    root.detail.setNearBottom(atYEnd)
            }
            onCountChanged: Qt.callLater(root.followRule)
            delegate: Item {
                id: row
                objectName: "transcriptRow"
                required property string rowID
                required property string kind
                required property string body
                required property bool fromMe
                required property string senderName
                required property string separator
                required property string statusText
                required property string draftID
                required property int topPadding
                width: transcript.width - 56
                height: column.implicitHeight + topPadding
                Column {
                    id: column
                    y: row.topPadding
                    width: parent.width
                    spacing: 3
                    Text {
                        visible: row.separator.length > 0
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: row.separator
                        textFormat: Text.PlainText
                        color: root.palette.ink3
                        font: DS.font.caption
                    }
                    Text {
                        visible: row.senderName.length > 0
                        text: row.senderName
                        textFormat: Text.PlainText
                        color: root.palette.ink3
                        font: DS.font.caption
                    }
                    Loader {
                        active: row.kind === "draft" && root.detail && root.detail.reviewHost !== null
                        width: parent.width
                        source: "qrc:/qt/qml/Zarvo/Review/qml/PendingMessageBubble.qml"
                        onLoaded: {
                            item.draftId = row.draftID
                            item.host = root.detail.reviewHost
                            item.bubbleMaxWidth = 390
                            item.sent.connect(function() { root.detail.loadMessages(0, false) })
                        }
                    }
                    Rectangle {
                        visible: !(row.kind === "draft" && root.detail && root.detail.reviewHost !== null)
                        anchors.right: row.fromMe ? parent.right : undefined
                        width: Math.min(390, bodyText.implicitWidth + 30)
                        height: bodyText.implicitHeight + 16
                        radius: 18
                        color: row.kind === "draft" ? root.palette.g130
                             : row.fromMe ? root.palette.accentTeal : root.palette.g100
                        Text {
                            id: bodyText
                            x: 13; y: 8
                            width: Math.min(360, implicitWidth)
                            text: row.body
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: row.fromMe && row.kind !== "draft" ? "white" : root.palette.ink
                            font: DS.font.bubbleBody
                        }
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: {
                                if (row.kind !== "message") return
                                reactionMenu.rowID = row.rowID
                                reactionMenu.items = root.detail.reactionMenu(row.rowID)
                                reactionMenu.popup()
                            }
                        }
                    }
                    Text {
                        visible: row.statusText.length > 0
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        text: row.statusText
                        textFormat: Text.PlainText
                        color: root.palette.ink3
                        font: DS.font.monoMicro
                    }
                }
            }

            Column {
                anchors.centerIn: parent
                visible: transcript.count === 0
                Text {
                    text: !root.detail ? "" : root.detail.loadPhase === "idle"
                          ? "No readable messages in this thread."
                          : root.detail.loadPhase === "reconnecting"
                            ? "Loading… WhatsApp may be reconnecting" : "Loading messages"
                    textFormat: Text.PlainText
                    color: root.palette.ink3
                    font: DS.font.caption
                }
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: root.palette.line }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            RowLayout {
                visible: root.detail && root.detail.composeAttachment.length > 0
                spacing: 6
                Text {
                    text: root.detail ? root.detail.composeAttachment.split("/").pop() : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: root.palette.ink
                    font: DS.font.settingsCaption
                }
                Button {
                    text: "×"
                    Accessible.name: "Remove attachment"
                    onClicked: root.detail.composeAttachment = ""
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Button {
                    text: "+"
                    ToolTip.text: "More message actions"
                    Accessible.name: "More message actions"
                    onClicked: actions.popup()
                    Menu {
                        id: actions
                        MenuItem { text: "Stage Draft"; enabled: root.detail && root.detail.allowsDrafting; onTriggered: root.detail.stageDraft() }
                    }
                }
                ScrollView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(106, Math.max(30, composer.implicitHeight))
                    TextArea {
                        id: composer
                        objectName: "composer"
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        placeholderText: "Message"
                        font: DS.font.bubbleBody
                        color: root.palette.ink
                        text: root.detail ? root.detail.composeBody : ""
                        onTextChanged: if (root.detail && root.detail.composeBody !== text) root.detail.composeBody = text
                        Keys.onPressed: function(event) {
                            if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter) return
                            if (composer.preeditText.length > 0) return
                            if (event.modifiers & Qt.ShiftModifier) return
                            event.accepted = true
                            root.detail.send()
                        }
                    }
                }
                Button {
                    objectName: "sendButton"
                    text: root.detail && root.detail.isSending ? "…" : "↑"
                    enabled: root.detail && !root.detail.isSending && !root.detail.bodyViewIsEmpty
                    ToolTip.text: "Send"
                    Accessible.name: "Send"
                    onClicked: root.detail.send()
                }
            }
            Text {
                visible: text.length > 0
                text: root.detail ? root.detail.composeError : ""
                textFormat: Text.PlainText
                color: root.palette.red
                font: DS.font.settingsCaption
            }
        }
    }

    Menu {
        id: reactionMenu
        property string rowID
        property var items: []
        Repeater {
            model: reactionMenu.items
            MenuItem {
                required property var modelData
                text: modelData.separator ? "" : (modelData.emoji.length > 0 ? modelData.emoji + "  " : "") + modelData.title
                enabled: modelData.enabled
                onTriggered: root.detail.triggerReaction(reactionMenu.rowID, modelData.id)
            }
        }
    }

    DropArea {
        id: drop
        anchors.fill: parent
        onDropped: function(event) {
            if (!event.hasUrls) return
            var urls = []
            for (var i = 0; i < event.urls.length; ++i) urls.push(event.urls[i].toString())
            root.detail.dropFiles(urls)
        }
    }
    Rectangle {
        visible: drop.containsDrag
        anchors.fill: parent
        anchors.margins: 12
        radius: 12
        color: "transparent"
        border.color: root.palette.accentTeal
        border.width: 1.5
        Text {
            anchors.centerIn: parent
            text: "Drop to attach"
            textFormat: Text.PlainText
            color: root.palette.ink
            font: DS.font.sectionTitle
        }
    }

    function followRule() {
        if (!detail) return
        var action = detail.takeScrollAction()
        if (action === "bottom") transcript.positionViewAtEnd()
        else if (action.length > 0) {
            var index = detail.rows.indexOf(action)
            if (index >= 0) transcript.positionViewAtIndex(index, ListView.Beginning)
        }
    }
}
