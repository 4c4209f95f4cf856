import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// The "new message" picker, 420 by 480: the "To:" field, then the matching conversations and
// the address-book people without one. `model` is a MessagesComposePickerModel; `closed` is
// emitted by the close button and Escape (a pick is reported by the model alone).
Rectangle {
    id: picker
    objectName: "composePicker"

    property QtObject model
    readonly property DSPalette pal: Appearance.palette
    signal closed()

    implicitWidth: 420
    implicitHeight: 480
    color: pal.g100

    Component.onCompleted: field.forceActiveFocus()

    component SectionLabel: Text {
        leftPadding: 10
        rightPadding: 10
        topPadding: 10
        bottomPadding: 4
        textFormat: Text.PlainText
        font.family: DS.font.sectionLabel.family
        font.pointSize: DS.font.sectionLabel.pointSize
        font.weight: DS.font.sectionLabel.weight
        font.letterSpacing: 0.6
        color: picker.pal.ink3
    }

    component PickerRow: Item {
        id: rowItem
        required property var modelData
        readonly property var row: modelData
        signal activated()
        width: parent ? parent.width : 0
        implicitHeight: rowContent.implicitHeight + 16
        Accessible.role: Accessible.Button
        Accessible.name: row.title + (row.subtitle.length > 0 ? ", " + row.subtitle : "")
        Row {
            id: rowContent
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
            spacing: 10
            ContactAvatarView {
                anchors.verticalCenter: parent.verticalCenter
                handle: rowItem.row.handle
                title: rowItem.row.title
                isGroup: rowItem.row.isGroup
                platform: rowItem.row.platform === "WhatsApp" ? "whatsapp" : "imessage"
                size: 28
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: rowContent.width - 38
                spacing: 1
                Text {
                    width: parent.width
                    text: rowItem.row.title
                    textFormat: Text.PlainText
                    font: DS.font.rowTitle
                    color: picker.pal.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    visible: rowItem.row.subtitle.length > 0
                    text: rowItem.row.subtitle
                    textFormat: Text.PlainText
                    font: DS.font.settingsCaption
                    color: picker.pal.ink3
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
            }
        }
        MouseArea { anchors.fill: parent; onClicked: rowItem.activated() }
    }

    Column {
        anchors.fill: parent
        spacing: 0

        Item {
            width: parent.width
            height: Math.max(field.implicitHeight, closeButton.height) + 28
            Text {
                id: toLabel
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                text: "To:"
                textFormat: Text.PlainText
                font: DS.font.settingsLabel
                color: picker.pal.ink3
            }
            TextField {
                id: field
                objectName: "pickerField"
                anchors { left: toLabel.right; leftMargin: 8; right: closeButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                background: null
                padding: 0
                placeholderText: "Name, phone, or email"
                placeholderTextColor: picker.pal.ink3
                font: DS.font.detailName
                color: picker.pal.ink
                Accessible.name: "To"
                text: picker.model ? picker.model.query : ""
                onTextEdited: if (picker.model) picker.model.query = text
                Keys.onReturnPressed: if (picker.model) picker.model.submitFirstResult()
                Keys.onEnterPressed: if (picker.model) picker.model.submitFirstResult()
                Keys.onEscapePressed: picker.closed()
            }
            AbstractButton {
                id: closeButton
                objectName: "pickerClose"
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                width: 18
                height: 18
                Accessible.name: "Close compose"
                contentItem: DSSymbol { symbol: "xmark.circle.fill"; size: 14; color: picker.pal.ink3 }
                onClicked: picker.closed()
            }
        }

        Rectangle { width: parent.width; height: 1; color: picker.pal.line }

        ScrollView {
            width: parent.width
            height: picker.height - y
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AsNeeded
            Column {
                width: picker.width - 20
                x: 10
                topPadding: 10
                bottomPadding: 10
                spacing: 2
                SectionLabel {
                    visible: conversationRepeater.count > 0
                    text: "Conversations"
                }
                Repeater {
                    id: conversationRepeater
                    objectName: "pickerConversations"
                    model: picker.model ? picker.model.conversationRows : []
                    delegate: PickerRow {
                        objectName: "pickerConversation-" + row.id
                        onActivated: picker.model.pickConversation(row.id)
                    }
                }
                SectionLabel {
                    visible: contactRepeater.count > 0
                    text: "Contacts"
                }
                Repeater {
                    id: contactRepeater
                    objectName: "pickerContacts"
                    model: picker.model ? picker.model.contactRows : []
                    delegate: PickerRow {
                        objectName: "pickerContact-" + row.index
                        onActivated: picker.model.pickContact(row.index)
                    }
                }
                Text {
                    objectName: "pickerEmpty"
                    visible: picker.model !== null && picker.model.emptyText.length > 0
                    padding: 14
                    text: picker.model ? picker.model.emptyText : ""
                    textFormat: Text.PlainText
                    font: DS.font.settingsCaption
                    color: picker.pal.ink3
                }
            }
        }
    }
}
