import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Permissions

// The Drafts page: conversations with drafts waiting for review, and the selected one's drafts.
Rectangle {
    id: root
    property QtObject model
    // The service attention card and, below it, the address-book card of the conversation column.
    property QtObject attentionBanner: null
    property QtObject contactsBanner: null
    readonly property var pal: Appearance.palette
    readonly property var detail: model ? model.detail : ({})
    color: pal.zarvoShellContent

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 348
            Layout.minimumWidth: 300
            Layout.maximumWidth: 380
            color: root.pal.zarvoShellRail
            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                RowLayout {
                    Layout.margins: 24
                    Layout.topMargin: 28
                    ColumnLayout {
                        spacing: 4
                        Text { text: "Drafts"; font: DS.font.paneTitle; color: root.pal.zarvoShellInk }
                        Text {
                            Layout.fillWidth: true
                            text: "Review staged drafts by conversation. Scheduled messages live in Scheduled."
                            wrapMode: Text.Wrap
                            font: DS.font.caption
                            color: root.pal.zarvoShellMuted
                        }
                    }
                    Item { Layout.fillWidth: true }
                    DSButton {
                        objectName: "composeButton"
                        Layout.alignment: Qt.AlignTop
                        iconOnly: true
                        symbol: "square.and.pencil"
                        text: "Compose"
                        variant: "secondary"
                        size: "regular"
                        ToolTip.visible: hovered
                        ToolTip.text: "Compose"
                        onClicked: root.model.compose()
                    }
                }
                RowLayout {
                    objectName: "refreshErrorLine"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.bottomMargin: 8
                    spacing: 6
                    visible: root.model !== null && root.model.refreshError.length > 0
                    DSSymbol { symbol: "exclamationmark.triangle.fill"; size: 11; color: root.pal.red; Layout.alignment: Qt.AlignTop }
                    Text {
                        Layout.fillWidth: true
                        text: root.model ? root.model.refreshError : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: DS.font.settingsCaption
                        color: root.pal.red
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.pal.zarvoShellLine }
                ListView {
                    id: list
                    objectName: "threadList"
                    visible: count > 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 2
                    model: root.model ? root.model.threadRows : null
                    header: Text {
                        text: "CONVERSATIONS"
                        font: DS.font.groupLabel
                        color: root.pal.ink3
                        leftPadding: 20
                        topPadding: 12
                        bottomPadding: 6
                    }
                    delegate: Rectangle {
                        objectName: "draftThreadRow"
                        required property var modelData
                        width: ListView.view.width - 20
                        x: 10
                        implicitHeight: 54
                        radius: 8
                        color: modelData.selected ? root.pal.zarvoShellSelectedStrong
                             : rowHover.hovered ? root.pal.zarvoShellHover : "transparent"
                        border.color: modelData.selected ? root.pal.line : "transparent"
                        Accessible.role: Accessible.ListItem
                        Accessible.name: modelData.accessibleName
                        Accessible.selected: modelData.selected
                        HoverHandler { id: rowHover }
                        TapHandler { onTapped: root.model.select(modelData.id) }
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 11
                            Rectangle {
                                implicitWidth: 34; implicitHeight: 34; radius: 8
                                color: root.pal.g200
                                border.color: modelData.whatsApp ? Qt.rgba(root.pal.green.r, root.pal.green.g, root.pal.green.b, 0.18) : root.pal.line2
                                Text {
                                    anchors.centerIn: parent
                                    text: modelData.monogram
                                    textFormat: Text.PlainText
                                    font: DS.font.monoValue
                                    color: modelData.whatsApp ? root.pal.green : root.pal.ink2
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 3
                                Text { Layout.fillWidth: true; text: modelData.displayName; textFormat: Text.PlainText; elide: Text.ElideRight; font: DS.font.rowTitle; color: root.pal.ink }
                                Text { Layout.fillWidth: true; visible: text.length > 0; text: modelData.subtitle; textFormat: Text.PlainText; elide: Text.ElideMiddle; font: DS.font.monoValue; color: root.pal.ink3 }
                            }
                            // Count chips (waiting and sent), drawn here until a shared chip lands.
                            Text { visible: modelData.draftCount > 0; text: "✎ " + modelData.draftCount; font: DS.font.pill; color: root.pal.accentTeal }
                            Text { visible: modelData.sentCount > 0; text: "✓ " + modelData.sentCount; font: DS.font.pill; color: root.pal.green }
                        }
                    }
                }
                DraftsEmptyState {
                    objectName: "listEmptyState"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.margins: 24
                    visible: list.count === 0
                    onCompose: root.model.compose()
                }
            }
        }
        Rectangle { Layout.fillHeight: true; implicitWidth: 1; color: root.pal.zarvoShellLine }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            RowLayout {
                Layout.margins: 14
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                visible: root.detail.displayName !== undefined
                spacing: 12
                DSSymbol {
                    Layout.preferredWidth: 28
                    symbol: root.detail.whatsApp ? "phone.bubble.left.fill" : "message.fill"
                    size: 18
                    weight: Font.DemiBold
                    color: root.detail.whatsApp ? root.pal.green : DS.blue
                }
                ColumnLayout {
                    spacing: 2
                    Text { text: root.detail.displayName || ""; textFormat: Text.PlainText; font: DS.font.detailName; color: root.pal.ink }
                    Text { visible: text.length > 0; text: root.detail.subtitle || ""; textFormat: Text.PlainText; font: DS.font.monoValue; color: root.pal.ink3 }
                }
                Item { Layout.fillWidth: true }
                Rectangle {
                    objectName: "threadCountPill"
                    implicitWidth: pillText.implicitWidth + 16
                    implicitHeight: pillText.implicitHeight + 8
                    radius: height / 2
                    color: root.pal.g080
                    border.color: root.pal.line
                    Text {
                        id: pillText
                        anchors.centerIn: parent
                        text: (root.detail.threadLabel || "").toUpperCase()
                        font.family: DS.font.pill.family
                        font.pointSize: DS.font.pill.pointSize
                        font.weight: DS.font.pill.weight
                        font.letterSpacing: 0.6
                        color: root.pal.ink2
                    }
                }
            }
            DaemonAttentionCard {
                objectName: "draftsAttentionBanner"
                Layout.fillWidth: true
                Layout.topMargin: root.detail.displayName !== undefined ? 0 : 14
                banner: root.attentionBanner
            }
            ContactsPermissionCard {
                objectName: "draftsContactsBanner"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: shown ? 8 : 0
                Layout.topMargin: shown && !(root.attentionBanner && root.attentionBanner.shown)
                                  && root.detail.displayName === undefined ? 14 : 0
                banner: root.contactsBanner
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.pal.zarvoShellLine }
            DraftsEmptyState {
                objectName: "detailEmptyState"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 28
                visible: root.detail.displayName === undefined
                onCompose: root.model.compose()
            }
            ListView {
                id: transcript
                visible: root.detail.displayName !== undefined
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 10
                leftMargin: 28
                rightMargin: 28
                topMargin: 18
                bottomMargin: 18
                model: root.detail.pendingDraftIds || []
                onCountChanged: Qt.callLater(() => transcript.positionViewAtEnd())
                header: ColumnLayout {
                    width: transcript.width - 56
                    spacing: 7
                    RowLayout {
                        objectName: "contextEmptyLine"
                        visible: (root.detail.contextEmptyReason || "").length > 0
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        Layout.bottomMargin: 8
                        spacing: 8
                        DSSymbol { symbol: "text.bubble"; size: 12; color: root.pal.ink3 }
                        Text {
                            Layout.fillWidth: true
                            text: root.detail.contextEmptyReason || ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: DS.font.caption
                            color: root.pal.ink3
                        }
                    }
                    // The messages the drafts carry as context, as transcript bubbles.
                    ColumnLayout {
                        objectName: "contextBlock"
                        visible: (root.detail.context || []).length > 0
                        Layout.fillWidth: true
                        spacing: 7
                        Repeater {
                            model: root.detail.context || []
                            ContextBubbleView {
                                required property var modelData
                                objectName: "contextBubble"
                                Layout.fillWidth: true
                                message: modelData
                                showSender: modelData.showSender === true
                                platform: root.detail.platform || "imessage"
                                showTimestamp: true
                                embeddedMediaPreviews: false
                            }
                        }
                    }
                    Repeater {
                        model: root.detail.sent || []
                        Text {
                            required property var modelData
                            Layout.alignment: Qt.AlignRight
                            text: modelData
                            textFormat: Text.PlainText
                            font: DS.font.bubbleBody
                            color: root.pal.ink2
                        }
                    }
                    Text {
                        visible: root.detail.showDivider === true
                        Layout.alignment: Qt.AlignHCenter
                        text: "PENDING MESSAGES"
                        font: DS.font.groupLabel
                        color: root.pal.ink3
                    }
                }
                delegate: PendingMessageBubble {
                    required property string modelData
                    width: transcript.width - 56
                    draftId: modelData
                    host: root.model ? root.model.host : null
                    bubbleMaxWidth: 390
                }
            }
        }
    }

    // The compose sheet, from its own module, over the whole page.
    Loader {
        anchors.fill: parent
        z: 10
        Component.onCompleted: if (root.model && root.model.composePresenter)
            setSource("qrc:/qt/qml/Zarvo/Compose/qml/ComposeSheetOverlay.qml", { "presenter": root.model.composePresenter })
    }
}
