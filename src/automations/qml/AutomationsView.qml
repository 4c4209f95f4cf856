import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design
import "AutomationTint.js" as Tint

// The console's Automations pane: the list of automations on the left, the editor of the
// selected (or a new) automation on the right. `model` is the pane's AutomationsPaneModel; this
// file only draws it and hands clicks back. `scheduling`, when given, says through its
// `schedulingPausedNotice` why automations do not run in this launch.
Rectangle {
    id: root
    objectName: "automationsView"
    property QtObject model
    property QtObject scheduling: null
    readonly property string pausedNotice: scheduling ? scheduling.schedulingPausedNotice : ""
    readonly property var pal: Appearance.palette
    color: pal.zarvoShellContent

    Component.onCompleted: if (model) model.shown()

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // --- List pane ---
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 320
            Layout.minimumWidth: 280
            Layout.maximumWidth: 380
            color: root.pal.zarvoShellRail

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    Layout.leftMargin: 18
                    Layout.rightMargin: 18
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Text { text: "Automations"; font: DS.font.threadListTitle; color: root.pal.zarvoShellInk }
                            Text {
                                Layout.fillWidth: true
                                text: "Recurring texts that create scheduled messages on your cadence."
                                font: DS.font.caption
                                color: root.pal.zarvoShellMuted
                                wrapMode: Text.Wrap
                            }
                        }
                        DSButton {
                            objectName: "newButton"
                            text: "New"; symbol: "plus"; variant: "primary"; size: "small"
                            onClicked: root.model.startNew()
                        }
                    }
                    Text {
                        objectName: "automationsPaused"
                        Layout.fillWidth: true
                        visible: root.pausedNotice.length > 0
                        text: root.pausedNotice
                        textFormat: Text.PlainText
                        font: DS.font.caption
                        color: root.pal.amber
                        wrapMode: Text.Wrap
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        DSSymbol { Layout.alignment: Qt.AlignTop; symbol: "checkmark.shield.fill"; size: 11; color: root.pal.ink3 }
                        Text {
                            Layout.fillWidth: true
                            text: "Each run stages an approved scheduled message, then the normal Messages queue handles sending, quiet hours, and failures."
                            font: DS.font.settingsCaption
                            color: root.pal.ink3
                            wrapMode: Text.Wrap
                        }
                    }
                    RowLayout {
                        visible: root.model && root.model.proposalLine !== ""
                        Layout.fillWidth: true
                        spacing: 6
                        DSSymbol { symbol: "hand.raised.fill"; size: 11; color: root.pal.amber }
                        Text {
                            objectName: "proposalLine"
                            Layout.fillWidth: true
                            text: root.model ? root.model.proposalLine : ""
                            font: DS.font.settingsCaption
                            color: root.pal.amber
                            wrapMode: Text.Wrap
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: root.pal.zarvoShellLine }

                ListView {
                    id: list
                    objectName: "automationList"
                    visible: root.model && !root.model.isEmpty
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    topMargin: 8
                    bottomMargin: 8
                    leftMargin: 8
                    rightMargin: 8
                    spacing: 2
                    model: root.model ? root.model.rows : []
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    delegate: AutomationRow {
                        id: rowItem
                        required property var modelData
                        objectName: "automationRow_" + modelData.id
                        row: modelData
                        width: list.width - 16
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.title
                        MouseArea {
                            anchors.fill: parent
                            acceptedButtons: Qt.LeftButton | Qt.RightButton
                            onClicked: function (mouse) {
                                if (mouse.button === Qt.RightButton)
                                    rowMenu.popup()
                                else
                                    root.model.select(rowItem.modelData.id)
                            }
                        }
                        Menu {
                            id: rowMenu
                            MenuItem {
                                text: rowItem.modelData.enabled ? "Pause" : "Resume"
                                onTriggered: root.model.setAutomationEnabled(rowItem.modelData.id, !rowItem.modelData.enabled)
                            }
                            MenuItem {
                                text: "Delete"
                                onTriggered: root.model.deleteAutomation(rowItem.modelData.id)
                            }
                        }
                    }
                }

                ColumnLayout {
                    objectName: "emptyState"
                    visible: root.model && root.model.isEmpty
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.margins: 22
                    spacing: 10
                    DSSymbol { symbol: "repeat.circle.fill"; size: 32; color: root.pal.accentTeal }
                    Text { text: "No automations yet"; font: DS.font.settingsLabel; color: root.pal.zarvoShellInk }
                    Text {
                        Layout.fillWidth: true
                        text: "Create a recurring text for a habit, reminder, or check-in. It will appear in Messages as a scheduled message before it sends."
                        color: root.pal.zarvoShellMuted
                        wrapMode: Text.Wrap
                    }
                    DSButton {
                        Layout.topMargin: 6
                        text: "Create Automation"; symbol: "plus"; variant: "primary"
                        onClicked: root.model.startNew()
                    }
                    Item { Layout.fillHeight: true }
                }

                ColumnLayout {
                    visible: root.model && root.model.lastError !== ""
                    Layout.fillWidth: true
                    spacing: 0
                    Rectangle { Layout.fillWidth: true; height: 1; color: root.pal.zarvoShellLine }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.margins: 12
                        spacing: 6
                        DSSymbol { Layout.alignment: Qt.AlignTop; symbol: "exclamationmark.triangle.fill"; size: 11; color: root.pal.amber }
                        Text {
                            objectName: "storeError"
                            Layout.fillWidth: true
                            text: root.model ? root.model.lastError : ""
                            font: DS.font.settingsCaption
                            color: root.pal.amber
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }

        // --- Editor pane ---
        ScrollView {
            id: editorScroll
            objectName: "editorScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 460
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                id: editor
                x: 28
                y: 28
                width: Math.min(760, editorScroll.availableWidth - 56)
                spacing: 22

                // Header.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Text {
                                objectName: "editorTitle"
                                text: root.model ? root.model.headerTitle : ""
                                font: DS.font.paneTitle
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                                color: root.pal.ink
                            }
                            Text {
                                text: "Set the recipient, message, transport, and cadence."
                                font: DS.font.caption
                                color: root.pal.ink3
                            }
                        }
                        StatusPill {
                            visible: root.model && root.model.isEditing
                            pill: root.model ? root.model.statusPill : ({})
                        }
                    }
                    RowLayout {
                        visible: root.model && root.model.proposalNotice !== ""
                        Layout.fillWidth: true
                        spacing: 6
                        DSSymbol { symbol: "hand.raised.fill"; size: 11; color: root.pal.amber }
                        Text {
                            objectName: "proposalNotice"
                            Layout.fillWidth: true
                            text: root.model ? root.model.proposalNotice : ""
                            font: DS.font.settingsCaption
                            color: root.pal.amber
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                        }
                    }
                    DSTextField {
                        objectName: "nameField"
                        Layout.fillWidth: true
                        placeholderText: "Automation name, optional"
                        text: root.model ? root.model.title : ""
                        onTextEdited: root.model.title = text
                    }
                }

                // Recipient.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    SectionTitle { title: "Recipient"; systemImage: "person.crop.circle" }
                    Rectangle {
                        objectName: "recipientPill"
                        visible: root.model && root.model.showsRecipientPill
                        Layout.fillWidth: true
                        implicitHeight: pillRow.implicitHeight + 20
                        radius: 8
                        color: Appearance.dark ? Qt.rgba(17 / 255, 185 / 255, 129 / 255, 0.16)
                                               : Qt.rgba(15 / 255, 157 / 255, 107 / 255, 0.18)
                        border.width: 1
                        border.color: root.pal.line
                        RowLayout {
                            id: pillRow
                            x: 10
                            y: 10
                            width: parent.width - 20
                            spacing: 8
                            DSSymbol { symbol: "checkmark.circle.fill"; color: root.pal.green }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 1
                                Text {
                                    objectName: "recipientFirstLine"
                                    text: root.model ? (root.model.recipientName !== "" ? root.model.recipientName
                                                                                        : root.model.recipientHandle) : ""
                                    font: DS.font.settingsLabel
                                    color: root.pal.ink
                                    textFormat: Text.PlainText
                                }
                                Text {
                                    visible: root.model && root.model.recipientName !== ""
                                    text: root.model ? root.model.recipientHandle : ""
                                    font: DS.font.monoMicro
                                    color: root.pal.ink3
                                    textFormat: Text.PlainText
                                }
                            }
                            DSButton {
                                objectName: "changeRecipient"
                                text: "Change"; variant: "ghost"; size: "small"
                                onClicked: root.model.changeRecipient()
                            }
                        }
                    }
                    DSTextField {
                        objectName: "contactSearch"
                        visible: root.model && !root.model.showsRecipientPill
                        Layout.fillWidth: true
                        placeholderText: "Search Contacts"
                        text: root.model ? root.model.recipientQuery : ""
                        onTextEdited: root.model.recipientQuery = text
                    }
                    Repeater {
                        model: root.model && !root.model.showsRecipientPill ? root.model.contactRows : []
                        delegate: DSCard {
                            id: contactCard
                            required property var modelData
                            objectName: "contact_" + modelData.index
                            fill: root.pal.zarvoShellCardStrong
                            radius: 8
                            Layout.fillWidth: true
                            implicitHeight: contactRow.implicitHeight + 16
                            RowLayout {
                                id: contactRow
                                x: 8
                                y: 8
                                width: parent.width - 16
                                spacing: 10
                                DSSymbol { Layout.preferredWidth: 18; symbol: "person"; color: root.pal.accentTeal }
                                Text {
                                    Layout.fillWidth: true
                                    text: contactCard.modelData.name
                                    font: DS.font.settingsLabel
                                    color: root.pal.ink
                                    textFormat: Text.PlainText
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.model.chooseContact(contactCard.modelData.index)
                            }
                        }
                    }
                    Text {
                        objectName: "searchHint"
                        visible: root.model && !root.model.showsRecipientPill && root.model.searchHint !== ""
                        text: root.model ? root.model.searchHint : ""
                        font: DS.font.settingsCaption
                        color: root.pal.ink3
                    }
                    DSSegmentedControl {
                        objectName: "platformControl"
                        Layout.fillWidth: true
                        options: ["imessage", "whatsapp"]
                        selection: root.model ? root.model.platform : "imessage"
                        label: function (option) { return option === "whatsapp" ? "WhatsApp" : "iMessage" }
                        icon: function (option) { return option === "whatsapp" ? "phone.bubble.left.fill" : "message.fill" }
                        onEdited: function (value) { root.model.platform = value }
                    }
                    RowLayout {
                        visible: root.model && root.model.showsRecipientWarning
                        Layout.fillWidth: true
                        spacing: 6
                        DSSymbol { symbol: "exclamationmark.triangle.fill"; size: 11; color: root.pal.amber }
                        Text {
                            objectName: "warningRecipient"
                            Layout.fillWidth: true
                            text: root.model ? root.model.recipientWarning : ""
                            font: DS.font.settingsCaption
                            color: root.pal.amber
                            wrapMode: Text.Wrap
                        }
                    }
                    RowLayout {
                        visible: root.model && root.model.showsWhatsAppOffWarning
                        Layout.fillWidth: true
                        spacing: 6
                        DSSymbol { symbol: "exclamationmark.triangle.fill"; size: 11; color: root.pal.amber }
                        Text {
                            objectName: "warningWhatsAppOff"
                            Layout.fillWidth: true
                            text: "Turn on WhatsApp in Settings before this automation can run."
                            font: DS.font.settingsCaption
                            color: root.pal.amber
                            wrapMode: Text.Wrap
                        }
                    }
                }

                // Message.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    SectionTitle { title: "Message"; systemImage: "text.bubble" }
                    DSTextArea {
                        objectName: "bodyField"
                        Accessible.name: "Message"
                        Layout.fillWidth: true
                        minHeight: 120
                        cornerRadius: 8
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        text: root.model ? root.model.bodyText : ""
                        onTextChanged: if (root.model && text !== root.model.bodyText) root.model.bodyText = text
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Message bodies for automations are stored locally because they are the content to send."
                        font: DS.font.settingsCaption
                        color: root.pal.ink3
                        wrapMode: Text.Wrap
                    }
                }

                // Cadence.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    SectionTitle { title: "Cadence"; systemImage: "calendar" }
                    RowLayout {
                        spacing: 12
                        DSStepperField {
                            objectName: "intervalStepper"
                            Layout.preferredWidth: 220
                            title: "Every"
                            from: 1
                            to: 52
                            value: root.model ? root.model.recurrenceInterval : 1
                            suffix: root.model ? root.model.cadenceUnitLabel : ""
                            onEdited: function (value) { root.model.recurrenceInterval = value }
                        }
                        DSSegmentedControl {
                            objectName: "cadenceControl"
                            Layout.fillWidth: true
                            options: ["daily", "weekly", "monthly", "quarterly", "yearly"]
                            selection: root.model ? (root.model.cadence === "biweekly" ? "weekly" : root.model.cadence) : "weekly"
                            label: function (option) {
                                return ({ daily: "Day", weekly: "Week", biweekly: "Week", monthly: "Month",
                                          quarterly: "Quarter", yearly: "Year" })[option]
                            }
                            onEdited: function (value) { root.model.cadence = value }
                        }
                    }
                    Row {
                        objectName: "weekdayPicker"
                        visible: root.model && root.model.showsWeekdays
                        spacing: 6
                        Repeater {
                            model: [1, 2, 3, 4, 5, 6, 7]
                            delegate: Rectangle {
                                id: chip
                                required property var modelData
                                readonly property bool chosen: root.model && root.model.selectedWeekdays.indexOf(modelData) >= 0
                                objectName: "weekday_" + modelData
                                width: 34
                                height: 26
                                radius: 2
                                color: chosen ? root.pal.accentTeal : root.pal.g160
                                Accessible.role: Accessible.CheckBox
                                Accessible.name: ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"][chip.modelData - 1]
                                Accessible.checkable: true
                                Accessible.checked: chip.chosen
                                Accessible.onPressAction: root.model.toggleWeekday(chip.modelData)
                                activeFocusOnTab: true
                                Keys.onSpacePressed: root.model.toggleWeekday(chip.modelData)
                                Keys.onReturnPressed: root.model.toggleWeekday(chip.modelData)
                                DSFocusRing { shown: chip.activeFocus; cornerRadius: 2 }
                                Text {
                                    id: label
                                    objectName: "weekdayLabel_" + chip.modelData
                                    anchors.centerIn: parent
                                    text: ["S", "M", "T", "W", "Th", "F", "S"][chip.modelData - 1]
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    // The dark scheme's accent is a light mint: white on it cannot be read.
                                    color: chip.chosen ? (Appearance.dark ? root.pal.g100 : "white") : root.pal.ink3
                                }
                                MouseArea { anchors.fill: parent; onClicked: root.model.toggleWeekday(chip.modelData) }
                            }
                        }
                    }
                    DSDateTimeField {
                        objectName: "firstSendField"
                        Layout.maximumWidth: 300
                        title: "First send"
                        selection: root.model ? root.model.nextRunAt : new Date()
                        onEdited: function (value) { root.model.nextRunAt = value }
                    }
                    Text {
                        objectName: "recurrenceSummary"
                        Layout.fillWidth: true
                        text: root.model ? root.model.recurrenceSummary : ""
                        font: DS.font.settingsCaption
                        color: root.pal.ink3
                        wrapMode: Text.Wrap
                    }
                }

                // Send policy.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    SectionTitle { title: "Send policy"; systemImage: "checkmark.shield" }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: policyRow.implicitHeight + 24
                        radius: 8
                        color: Qt.rgba(root.pal.accentTeal.r, root.pal.accentTeal.g, root.pal.accentTeal.b,
                                       Appearance.dark ? 0.18 : 0.12)
                        border.width: 1
                        border.color: root.pal.line
                        RowLayout {
                            id: policyRow
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 10
                            DSSymbol { Layout.alignment: Qt.AlignTop; symbol: "clock.badge.checkmark"; color: root.pal.accentTeal }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                Text { text: "Runs create approved scheduled messages"; font: DS.font.settingsLabel; color: root.pal.ink }
                                Text {
                                    Layout.fillWidth: true
                                    text: "Quiet Hours and stale-send protection still apply. If a send is held or fails, it stays visible in Messages."
                                    font: DS.font.settingsCaption
                                    color: root.pal.ink3
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }

                // Send history.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    SectionTitle { title: "Send history"; systemImage: "clock.arrow.circlepath" }
                    Text {
                        objectName: "historyEmpty"
                        visible: root.model && root.model.historyEmptyText !== ""
                        Layout.fillWidth: true
                        text: root.model ? root.model.historyEmptyText : ""
                        font: DS.font.settingsCaption
                        color: root.pal.ink3
                        wrapMode: Text.Wrap
                    }
                    Repeater {
                        model: root.model ? root.model.historyRows : []
                        delegate: Rectangle {
                            id: historyRow
                            required property var modelData
                            objectName: "historyRow"
                            Layout.fillWidth: true
                            implicitHeight: historyContent.implicitHeight + 20
                            radius: 8
                            color: root.pal.zarvoShellCardStrong
                            border.width: 1
                            border.color: root.pal.line
                            RowLayout {
                                id: historyContent
                                x: 10
                                y: 10
                                width: parent.width - 20
                                spacing: 10
                                DSSymbol {
                                    Layout.alignment: Qt.AlignTop
                                    Layout.preferredWidth: 18
                                    symbol: historyRow.modelData.symbol
                                    color: Tint.color(historyRow.modelData.tint, root.pal, DS)
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text { text: historyRow.modelData.label; font: DS.font.settingsLabel; color: root.pal.ink }
                                    Text { text: historyRow.modelData.dueLine; font: DS.font.monoMicro; color: root.pal.ink3 }
                                    Text {
                                        visible: historyRow.modelData.createdLine !== ""
                                        text: historyRow.modelData.createdLine
                                        font: DS.font.monoMicro
                                        color: root.pal.ink3
                                    }
                                }
                            }
                        }
                    }
                }

                // Actions.
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 28
                    spacing: 12
                    RowLayout {
                        visible: root.model && root.model.formError !== ""
                        spacing: 6
                        DSSymbol { symbol: "exclamationmark.triangle.fill"; size: 11; color: root.pal.amber }
                        Text {
                            objectName: "formError"
                            text: root.model ? root.model.formError : ""
                            font: DS.font.settingsCaption
                            color: root.pal.amber
                            textFormat: Text.PlainText
                        }
                    }
                    RowLayout {
                        DSButton {
                            objectName: "approveButton"
                            visible: root.model && root.model.approveTitle !== ""
                            text: root.model ? root.model.approveTitle : ""
                            variant: "primary"
                            enabled: root.model && root.model.canSave
                            onClicked: root.model.approve()
                        }
                        DSButton {
                            objectName: "saveButton"
                            text: root.model ? root.model.saveTitle : ""
                            variant: root.model && root.model.saveIsPrimary ? "primary" : "secondary"
                            enabled: root.model && root.model.canSave
                            onClicked: root.model.save()
                        }
                        DSButton {
                            objectName: "pauseButton"
                            visible: root.model && root.model.pauseTitle !== ""
                            text: root.model ? root.model.pauseTitle : ""
                            variant: "secondary"
                            enabled: root.model && root.model.pauseEnabled
                            onClicked: root.model.togglePause()
                        }
                        DSButton {
                            objectName: "deleteButton"
                            visible: root.model && root.model.isEditing
                            text: "Delete"
                            variant: "destructive"
                            onClicked: root.model.deleteSelected()
                        }
                    }
                }
            }
        }
    }
}
