import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.Babysitter

// The request side: the header, one banner (the error first), the new request form or the
// active request with its asks, and the roster statistics.
Flickable {
    id: pane
    property QtObject screen
    readonly property var pal: Appearance.palette
    readonly property QtObject partnerSearch: screen ? screen.partnerSearch : null

    objectName: "babysitterRequestPane"
    contentWidth: width
    contentHeight: column.implicitHeight + 36
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    component Muted: Text {
        topPadding: 4
        bottomPadding: 4
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: DS.font.settingsCaption
        color: pane.pal.ink3
    }

    Column {
        id: column
        x: 18
        y: 18
        width: pane.width - 36
        spacing: 14

        Column {
            spacing: 3
            Text { text: "New Request"; textFormat: Text.PlainText; font: DS.font.paneTitle; color: pane.pal.ink; Accessible.role: Accessible.Heading; Accessible.name: text }
            Text { objectName: "requestSubtitle"; text: pane.screen ? pane.screen.paneSubtitle : ""; textFormat: Text.PlainText; font: DS.font.settingsCaption; color: pane.pal.ink3 }
        }

        Rectangle {
            objectName: "statusBanner"
            visible: pane.screen ? pane.screen.bannerText !== "" : false
            width: parent.width
            height: visible ? bannerText.implicitHeight + 20 : 0
            radius: 8
            color: pane.pal.g080
            border.width: 1
            border.color: pane.pal.line
            DSSymbol {
                id: bannerGlyph
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                symbol: pane.screen && pane.screen.bannerIsError ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                size: 13
                color: pane.screen && pane.screen.bannerIsError ? pane.pal.amber : pane.pal.green
            }
            Text {
                id: bannerText
                objectName: "statusBannerText"
                anchors.left: bannerGlyph.right
                anchors.leftMargin: 8
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: pane.screen ? pane.screen.bannerText : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: DS.font.settingsCaption
                color: pane.pal.ink
            }
        }

        // The new request form.
        BabysitterPanel {
            objectName: "newRequestForm"
            visible: pane.screen ? !pane.screen.hasActiveRequest : false
            width: parent.width
            height: visible ? implicitHeight : 0
            Column {
                width: parent.width
                spacing: 10
                BabysitterSectionTitle { width: parent.width; text: "Details"; symbol: "calendar" }
                Row {
                    spacing: 8
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "Date"; textFormat: Text.PlainText; font: DS.font.settingsLabel; color: pane.pal.ink }
                    DSCompactDatePicker {
                        objectName: "requestDate"
                        showsTime: false
                        date: pane.screen ? pane.screen.startsAt : new Date()
                        onEdited: (value) => pane.screen.setRequestDate(value)
                    }
                }
                Row {
                    spacing: 8
                    DSMenuPicker {
                        objectName: "startPicker"
                        title: "Start"
                        options: pane.screen ? pane.screen.timeSlots.map(s => s.minutes) : []
                        selection: pane.screen ? pane.screen.startMinute : 0
                        label: function (m) { return pane.slotLabel(m) }
                        onEdited: (value) => pane.screen.startMinute = value
                    }
                    DSMenuPicker {
                        objectName: "endPicker"
                        title: "End"
                        options: pane.screen ? pane.screen.timeSlots.map(s => s.minutes) : []
                        selection: pane.screen ? pane.screen.endMinute : 0
                        label: function (m) { return pane.slotLabel(m) }
                        onEdited: (value) => pane.screen.endMinute = value
                    }
                    Text {
                        objectName: "nextDay"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: pane.screen ? pane.screen.endsNextDay : false
                        text: "next day"
                        font: DS.font.chip
                        color: pane.pal.ink3
                    }
                }
                DSTextArea {
                    objectName: "requestNote"
                    width: parent.width
                    placeholderText: "Optional note"
                    text: pane.screen ? pane.screen.requestNote : ""
                    onTextChanged: if (pane.screen && text !== pane.screen.requestNote) pane.screen.requestNote = text
                }
                BabysitterSectionTitle { width: parent.width; text: "Partner CC"; symbol: "person.2" }
                BabysitterContactPill {
                    objectName: "selectedPartner"
                    readonly property var partner: pane.screen ? pane.screen.selectedPartner : ({})
                    visible: partner.name !== undefined
                    width: parent.width
                    height: visible ? implicitHeight : 0
                    name: partner.name || ""
                    handle: partner.bestHandle || ""
                    clearable: true
                    onCleared: pane.screen.clearPartner()
                }
                Column {
                    visible: pane.screen ? pane.screen.selectedPartner.name === undefined : false
                    width: parent.width
                    spacing: 8
                    DSTextField {
                        objectName: "partnerSearchField"
                        width: parent.width
                        placeholderText: "Search partner contact"
                        text: pane.partnerSearch ? pane.partnerSearch.query : ""
                        onTextEdited: if (pane.partnerSearch) pane.partnerSearch.query = text
                    }
                    Repeater {
                        model: pane.partnerSearch ? pane.partnerSearch.matches : []
                        delegate: BabysitterContactResult {
                            required property var modelData
                            objectName: "partnerResult_" + modelData.id
                            visible: modelData.hasHandle
                            height: visible ? implicitHeight : 0
                            width: column.width - 28
                            name: modelData.name
                            handle: modelData.bestHandle
                            onActivated: pane.screen.choosePartner(modelData.id)
                        }
                    }
                }
                BabysitterSectionTitle { width: parent.width; text: "Rank Order"; symbol: "list.number" }
                Muted {
                    objectName: "noActiveSitters"
                    visible: pane.screen ? !pane.screen.hasActiveSitters : true
                    width: parent.width
                    text: "Add active babysitters to the roster first."
                }
                Repeater {
                    model: pane.screen ? pane.screen.requestOrder : []
                    delegate: Rectangle {
                        id: orderRow
                        required property var modelData
                        required property int index
                        objectName: "orderRow_" + modelData.id
                        width: column.width - 28
                        height: 40
                        radius: 8
                        color: pane.pal.g080
                        Row {
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            DSCheckbox {
                                objectName: "orderTick"
                                anchors.verticalCenter: parent.verticalCenter
                                isOn: orderRow.modelData.ticked
                                onEdited: (value) => pane.screen.setTicked(orderRow.modelData.id, value)
                                Accessible.name: orderRow.modelData.name
                            }
                            BabysitterRankBadge { anchors.verticalCenter: parent.verticalCenter; value: orderRow.index + 1 }
                            Text { anchors.verticalCenter: parent.verticalCenter; width: orderRow.width - 160; text: orderRow.modelData.name; textFormat: Text.PlainText; elide: Text.ElideRight; font: DS.font.settingsLabel; color: pane.pal.ink }
                            DSButton {
                                objectName: "orderUp"
                                iconOnly: true
                                symbol: "chevron.up"
                                text: "Move up"
                                size: "small"
                                variant: "ghost"
                                enabled: orderRow.index > 0
                                onClicked: pane.screen.moveRequestProfile(orderRow.modelData.id, -1)
                            }
                            DSButton {
                                objectName: "orderDown"
                                iconOnly: true
                                symbol: "chevron.down"
                                text: "Move down"
                                size: "small"
                                variant: "ghost"
                                enabled: orderRow.index + 1 < (pane.screen ? pane.screen.requestOrder.length : 0)
                                onClicked: pane.screen.moveRequestProfile(orderRow.modelData.id, 1)
                            }
                        }
                    }
                }
                DSButton {
                    objectName: "createRequest"
                    text: "Create Request"
                    symbol: "plus.circle.fill"
                    variant: "primary"
                    enabled: pane.screen ? pane.screen.canCreateRequest : false
                    onClicked: pane.screen.createRequest()
                }
            }
        }

        // The active request.
        BabysitterPanel {
            objectName: "activeRequestPanel"
            visible: pane.screen ? pane.screen.hasActiveRequest : false
            width: parent.width
            height: visible ? implicitHeight : 0
            Column {
                width: parent.width
                spacing: 10
                BabysitterSectionTitle { width: parent.width; text: "Current Request"; symbol: "figure.and.child.holdinghands" }
                Item {
                    width: parent.width
                    height: summary.implicitHeight
                    Column {
                        id: summary
                        spacing: 2
                        Text { objectName: "requestWindow"; text: pane.screen ? pane.screen.requestWindow : ""; textFormat: Text.PlainText; font: DS.font.settingsLabel; color: pane.pal.ink }
                        Text { objectName: "requestStatusLine"; text: pane.screen ? pane.screen.requestStatusLine : ""; textFormat: Text.PlainText; font: DS.font.settingsCaption; color: pane.pal.ink3 }
                    }
                    DSButton {
                        objectName: "cancelRequest"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Cancel"
                        size: "small"
                        onClicked: pane.screen.cancelRequest()
                    }
                }
                BabysitterContactPill {
                    objectName: "requestPartner"
                    readonly property var partner: pane.screen ? pane.screen.requestPartner : ({})
                    visible: partner.name !== undefined
                    width: parent.width
                    height: visible ? implicitHeight : 0
                    name: partner.name || ""
                    handle: partner.bestHandle || ""
                }
                Rectangle {
                    objectName: "currentSitter"
                    readonly property var sitter: pane.screen ? pane.screen.currentSitter : ({})
                    visible: sitter.name !== undefined
                    width: parent.width
                    height: visible ? 48 : 0
                    radius: 8
                    color: pane.pal.g080
                    BabysitterRankBadge { id: sitterBadge; x: 10; anchors.verticalCenter: parent.verticalCenter; value: parent.sitter.rank || 0 }
                    Column {
                        anchors.left: sitterBadge.right
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text { text: parent.parent.sitter.name || ""; textFormat: Text.PlainText; font: DS.font.rowTitle; color: pane.pal.ink }
                        Text { text: parent.parent.sitter.handle || ""; textFormat: Text.PlainText; font: DS.font.monoMicro; color: pane.pal.ink3 }
                    }
                    DSButton {
                        objectName: "stageAsk"
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Stage Ask"
                        variant: "primary"
                        size: "small"
                        enabled: pane.screen ? pane.screen.stageAskEnabled : false
                        onClicked: pane.screen.stageAsk()
                    }
                }
                Muted {
                    objectName: "noAsks"
                    visible: pane.screen ? pane.screen.outreaches.length === 0 : true
                    width: parent.width
                    text: "No asks staged yet."
                }
                Repeater {
                    model: pane.screen ? pane.screen.outreaches : []
                    delegate: Rectangle {
                        id: ask
                        required property var modelData
                        objectName: "outreach_" + modelData.id
                        width: column.width - 28
                        height: askColumn.implicitHeight + 20
                        radius: 8
                        color: pane.pal.g080
                        border.width: 1
                        border.color: pane.pal.line
                        Column {
                            id: askColumn
                            x: 10
                            y: 10
                            width: parent.width - 20
                            spacing: 8
                            Item {
                                width: parent.width
                                height: askName.implicitHeight
                                Text { id: askName; text: ask.modelData.name; textFormat: Text.PlainText; font: DS.font.settingsLabel; color: pane.pal.ink }
                                Text { objectName: "askStatus"; anchors.right: parent.right; text: ask.modelData.status; textFormat: Text.PlainText; font: DS.font.chip; color: pane.pal.ink3 }
                            }
                            Row {
                                visible: ask.modelData.open
                                spacing: 8
                                DSButton { objectName: "askYes"; text: "Yes"; size: "small"; onClicked: pane.screen.mark(ask.modelData.id, "accepted") }
                                DSButton { objectName: "askNo"; text: "No"; size: "small"; onClicked: pane.screen.mark(ask.modelData.id, "declined") }
                                DSButton { objectName: "askTimeout"; text: "Timeout"; size: "small"; onClicked: pane.screen.mark(ask.modelData.id, "timed_out") }
                            }
                            Row {
                                visible: ask.modelData.open
                                spacing: 8
                                DSTextField {
                                    objectName: "replyField"
                                    width: askColumn.width - classify.width - 8
                                    placeholderText: "Paste reply to classify"
                                    text: pane.screen ? pane.screen.replyText : ""
                                    onTextEdited: pane.screen.replyText = text
                                }
                                DSButton { id: classify; objectName: "askClassify"; text: "Classify"; size: "small"; onClicked: pane.screen.classifyReply(ask.modelData.id) }
                            }
                        }
                    }
                }
            }
        }

        BabysitterPanel {
            objectName: "statsPanel"
            width: parent.width
            Column {
                width: parent.width
                spacing: 10
                BabysitterSectionTitle { width: parent.width; text: "Roster Stats"; symbol: "chart.bar" }
                Muted {
                    visible: pane.screen ? pane.screen.stats.length === 0 : true
                    width: parent.width
                    text: "Stats will appear after Babysitter stages asks."
                }
                Repeater {
                    model: pane.screen ? pane.screen.stats : []
                    delegate: Item {
                        id: statRow
                        required property var modelData
                        objectName: "statRow_" + modelData.id
                        width: column.width - 28
                        height: Math.max(nameBlock.implicitHeight, 30) + 12
                        Column {
                            id: nameBlock
                            y: 6
                            spacing: 3
                            Text { text: statRow.modelData.name; textFormat: Text.PlainText; font: DS.font.settingsLabel; color: pane.pal.ink }
                            Text { text: statRow.modelData.tags; textFormat: Text.PlainText; font: DS.font.settingsCaption; color: pane.pal.ink3 }
                        }
                        Row {
                            anchors.right: parent.right
                            y: 6
                            Repeater {
                                model: [ { value: statRow.modelData.asks, label: "asks" },
                                         { value: statRow.modelData.accept, label: "accept" },
                                         { value: statRow.modelData.typical, label: "typical" } ]
                                delegate: Column {
                                    required property var modelData
                                    width: 58
                                    spacing: 2
                                    Text { objectName: "statValue"; anchors.right: parent.right; text: modelData.value; font: DS.font.monoValue; color: pane.pal.ink }
                                    Text { anchors.right: parent.right; text: modelData.label; font: DS.font.monoMicro; color: pane.pal.ink3 }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    function slotLabel(minutes) {
        const slots = screen ? screen.timeSlots : []
        for (let i = 0; i < slots.length; ++i)
            if (slots[i].minutes === minutes)
                return slots[i].label
        return ""
    }
}
