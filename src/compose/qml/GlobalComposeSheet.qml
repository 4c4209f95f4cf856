import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design

// The "Compose" sheet's content, 560 by 640: header, the recipient section, the message section
// once there is a recipient, and the footer. `model` is a GlobalComposeSheetModel; the presenter
// closes the sheet on the model's dismissRequested and calls disappeared() when it goes.
Rectangle {
    id: sheet
    objectName: "composeSheet"

    property QtObject model
    readonly property DSPalette pal: Appearance.palette

    implicitWidth: 560
    implicitHeight: 640
    color: pal.zarvoShellContent

    Component.onCompleted: if (model) model.appeared()
    Keys.onEscapePressed: if (model) model.close()

    component SectionTitle: Text {
        textFormat: Text.PlainText
        font: DS.systemFont(11, Font.DemiBold)
        color: sheet.pal.ink3
    }

    component RecipientRow: Rectangle {
        id: rowItem
        required property var modelData
        readonly property var row: modelData
        objectName: "recipientRow-" + row.id
        width: parent ? parent.width : 0
        implicitHeight: rowLayout.implicitHeight + 16
        radius: 8
        color: sheet.pal.g080
        border.width: 1
        border.color: sheet.pal.line
        Accessible.role: Accessible.Button
        Accessible.name: row.title + (row.subtitle.length ? ", " + row.subtitle : "")
        RowLayout {
            id: rowLayout
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
            spacing: 10
            DSSymbol { symbol: rowItem.row.symbol; size: 14; color: sheet.pal.accentTeal; Layout.preferredWidth: 18 }
            Column {
                spacing: 1
                Layout.fillWidth: true
                Text { text: rowItem.row.title; textFormat: Text.PlainText; font: DS.font.settingsLabel; color: sheet.pal.ink; elide: Text.ElideRight; width: parent.width }
                Text { visible: rowItem.row.subtitle.length > 0; text: rowItem.row.subtitle; textFormat: Text.PlainText; font: DS.font.caption; color: sheet.pal.ink3; elide: Text.ElideRight; width: parent.width }
            }
            PlatformBadge { visible: rowItem.row.platform.length > 0; platform: rowItem.row.platform || "imessage" }
        }
        MouseArea { anchors.fill: parent; onClicked: sheet.model.pick(rowItem.row.id) }
    }

    component RecipientSection: Column {
        id: section
        property string title
        property var rows: []
        spacing: 6
        width: parent ? parent.width : 0
        visible: rows.length > 0
        SectionTitle { text: section.title }
        Repeater {
            model: section.rows
            delegate: RecipientRow {}
        }
    }

    component RecipientPill: Rectangle {
        id: pill
        property var row: ({})
        property bool showsChange: true
        objectName: "recipientPill"
        width: parent ? parent.width : 0
        implicitHeight: pillLayout.implicitHeight + 20
        radius: 8
        color: Qt.alpha(sheet.pal.green, 0.10)
        RowLayout {
            id: pillLayout
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 10 }
            spacing: 8
            DSSymbol { symbol: "checkmark.circle.fill"; size: 14; color: sheet.pal.green }
            Column {
                spacing: 1
                Layout.fillWidth: true
                Text { objectName: "recipientPillTitle"; text: pill.row.title || ""; textFormat: Text.PlainText; font: DS.font.settingsLabel; color: sheet.pal.ink; elide: Text.ElideRight; width: parent.width }
                Text { visible: (pill.row.subtitle || "").length > 0; text: pill.row.subtitle || ""; textFormat: Text.PlainText; font: DS.font.caption; color: sheet.pal.ink3; elide: Text.ElideRight; width: parent.width }
            }
            PlatformBadge { platform: pill.row.effectivePlatform || "imessage" }
            DSButton {
                objectName: "changeRecipientButton"
                visible: pill.showsChange
                text: "Change"
                variant: "ghost"
                size: "small"
                onClicked: sheet.model.changeRecipient()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 18
            Column {
                spacing: 3
                Layout.fillWidth: true
                Text { text: "Compose"; textFormat: Text.PlainText; font: DS.font.settingsTitle; color: sheet.pal.ink }
                Text {
                    text: "Pick a recent thread, choose a contact, or type a phone/email."
                    textFormat: Text.PlainText; font: DS.font.settingsCaption; color: sheet.pal.ink3
                }
            }
            DSButton {
                objectName: "composeCloseButton"
                symbol: "xmark"
                iconOnly: true
                variant: "ghost"
                size: "small"
                ToolTip.text: "Close"; ToolTip.visible: hovered; ToolTip.delay: 1000
                Accessible.name: "Close"
                onClicked: sheet.model.close()
            }
        }
        DSHairline { Layout.fillWidth: true }

        ScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: availableWidth

            Column {
                width: scroller.availableWidth
                padding: 18
                spacing: 16

                // Recipient section.
                Column {
                    width: parent.width - 36
                    spacing: 10
                    Text { text: "Recipient"; textFormat: Text.PlainText; font: DS.font.settingsLabel; color: sheet.pal.ink }
                    RecipientPill {
                        visible: sheet.model && Object.keys(sheet.model.selectedRecipient).length > 0
                        row: sheet.model ? sheet.model.selectedRecipient : ({})
                    }
                    Column {
                        width: parent.width
                        spacing: 10
                        visible: sheet.model && Object.keys(sheet.model.selectedRecipient).length === 0
                        DSTextField {
                            objectName: "recipientSearchField"
                            width: parent.width
                            placeholderText: "Search contacts or type a phone/email"
                            text: sheet.model ? sheet.model.recipientQuery : ""
                            onTextEdited: sheet.model.recipientQuery = text
                            Accessible.name: "Recipient"
                        }
                        RecipientPill {
                            objectName: "manualRecipientPill"
                            visible: sheet.model && Object.keys(sheet.model.manualRecipient).length > 0
                            row: sheet.model ? sheet.model.manualRecipient : ({})
                            showsChange: false
                        }
                        Row {
                            objectName: "contactSearchIndicator"
                            visible: sheet.model && sheet.model.contactSearchVisible && sheet.model.contactRows.length === 0
                            spacing: 8
                            topPadding: 4; bottomPadding: 4
                            Accessible.name: "Searching contacts"
                            TranscriptSpinner { anchors.verticalCenter: parent.verticalCenter }
                            Text { text: "Searching contacts…"; textFormat: Text.PlainText; font: DS.font.caption; color: sheet.pal.ink3 }
                        }
                        RecipientSection { title: "Contacts"; rows: sheet.model ? sheet.model.contactRows : [] }
                        RecipientSection { title: "Open review threads"; rows: sheet.model ? sheet.model.activeRows : [] }
                        RecipientSection { title: "Recent iMessage threads"; rows: sheet.model ? sheet.model.recentIMessageRows : [] }
                        RecipientSection { title: "Recent WhatsApp threads"; rows: sheet.model ? sheet.model.recentWhatsAppRows : [] }
                    }
                }

                // Message section.
                Column {
                    objectName: "messageSection"
                    width: parent.width - 36
                    spacing: 10
                    visible: sheet.model && sheet.model.hasRecipient
                    Text { text: "Message"; textFormat: Text.PlainText; font: DS.font.settingsLabel; color: sheet.pal.ink }
                    DSSegmentedControl {
                        objectName: "composeModeControl"
                        width: 260
                        options: ["draft", "scheduled"]
                        selection: sheet.model ? sheet.model.composeMode : "draft"
                        label: o => o === "scheduled" ? "Scheduled" : "Draft"
                        icon: o => o === "scheduled" ? "clock" : "pencil"
                        onEdited: value => sheet.model.composeMode = value
                    }
                    Column {
                        spacing: 4
                        DSSegmentedControl {
                            objectName: "transportControl"
                            width: 260
                            enabled: sheet.model && !sheet.model.transportFixed
                            options: ["imessage", "whatsapp"]
                            selection: sheet.model ? sheet.model.effectivePlatform : "imessage"
                            label: o => o === "whatsapp" ? "WhatsApp" : "iMessage"
                            icon: o => o === "whatsapp" ? "phone.bubble.left.fill" : "message.fill"
                            onEdited: value => sheet.model.selectedPlatform = value
                        }
                        Text {
                            objectName: "transportHint"
                            visible: text.length > 0
                            text: sheet.model ? sheet.model.transportHint : ""
                            textFormat: Text.PlainText; font: DS.systemFont(10.5); color: sheet.pal.ink3
                        }
                    }
                    Row {
                        visible: sheet.model && sheet.model.isLoadingContext
                        spacing: 8
                        topPadding: 4; bottomPadding: 4
                        TranscriptSpinner { anchors.verticalCenter: parent.verticalCenter }
                        Text { text: "Loading recent conversation..."; textFormat: Text.PlainText; font: DS.font.caption; color: sheet.pal.ink3 }
                    }
                    Rectangle {
                        objectName: "conversationPreview"
                        visible: sheet.model && sheet.model.previewMessages.length > 0
                        width: parent.width
                        implicitHeight: previewColumn.implicitHeight + 20
                        radius: 8
                        color: sheet.pal.g080
                        border.width: 1
                        border.color: sheet.pal.line
                        Column {
                            id: previewColumn
                            x: 10; y: 10
                            width: parent.width - 20
                            spacing: 8
                            Row {
                                spacing: 5
                                DSSymbol { symbol: "text.bubble"; size: 11; color: sheet.pal.ink3 }
                                SectionTitle { text: "Recent conversation" }
                            }
                            Column {
                                width: parent.width
                                spacing: 6
                                Repeater {
                                    model: sheet.model ? sheet.model.previewMessages : []
                                    delegate: ContextBubbleView {
                                        required property var modelData
                                        width: parent.width
                                        message: modelData
                                        showSender: modelData.showSender
                                        platform: sheet.model.effectivePlatform
                                        showTimestamp: true
                                    }
                                }
                            }
                        }
                    }
                    Item {
                        width: parent.width
                        implicitHeight: 160
                        DSTextArea {
                            id: editor
                            objectName: "composeEditor"
                            anchors.fill: parent
                            font: DS.font.bubbleBody
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            text: sheet.model ? sheet.model.composeBody : ""
                            onTextChanged: if (sheet.model && text !== sheet.model.composeBody) sheet.model.composeBody = text
                            Accessible.name: "Message"
                        }
                        Text {
                            x: 12; y: 14
                            visible: editor.length === 0 && !editor.preeditText
                            text: "Write a draft..."
                            textFormat: Text.PlainText; font: DS.font.bubbleBody; color: sheet.pal.ink3
                        }
                    }
                    DSDateTimeField {
                        objectName: "sendAfterField"
                        visible: sheet.model && sheet.model.composeMode === "scheduled"
                        width: Math.min(280, parent.width)
                        title: "Send after"
                        selection: sheet.model ? sheet.model.composeDate : new Date()
                        onEdited: value => sheet.model.composeDate = value
                    }
                    Text {
                        objectName: "composeErrorLine"
                        visible: text.length > 0
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: sheet.model ? sheet.model.composeError : ""
                        textFormat: Text.PlainText; font: DS.font.caption; color: sheet.pal.red
                    }
                }
            }
        }

        DSHairline { Layout.fillWidth: true }
        // Footer.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 18
            Item { Layout.fillWidth: true }
            DSButton {
                objectName: "composeCancelButton"
                text: "Cancel"; variant: "secondary"
                onClicked: sheet.model.close()
            }
            DSButton {
                objectName: "stageDraftButton"
                text: sheet.model ? sheet.model.stageTitle : "Stage Draft"
                variant: "primary"
                enabled: sheet.model && sheet.model.canStage
                onClicked: sheet.model.stage()
            }
        }
    }
}
