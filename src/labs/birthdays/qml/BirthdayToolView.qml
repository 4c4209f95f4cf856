import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.Permissions
import Zarvo.Birthdays

// The Birthday Texts screen: the header, the window and mode pickers with refresh, the content
// that follows the birthday list (inboxes or the calendar), and the manual add. `model` is the
// BirthdayToolModel; it decides the loads and does the hand-offs. `accessGate` is the Messages
// database access gate whose card stands above the header.
Rectangle {
    id: view
    objectName: "birthdayToolView"
    property QtObject model
    property QtObject accessGate: null
    readonly property color detailBackground: Pixel.colours(Appearance.dark).canvas
    color: Pixel.colours(Appearance.dark).canvas

    // Each build of the screen starts its own state afresh, then shows it.
    Component.onCompleted: {
        if (!model)
            return
        model.screenBuilt()
        model.appeared()
    }

    component SectionHeader: Column {
        property string eyebrow
        property string title
        property string subtitle
        width: parent ? parent.width : 0
        spacing: 5
        PixelChip {
            text: parent.eyebrow
            tone: parent.eyebrow === "APPROVED" ? "yellow" : parent.eyebrow === "REVIEW" ? "blue"
                : parent.eyebrow === "MISSING DATES" ? "orange" : "neutral"
        }
        Text {
            text: parent.title
            textFormat: Text.PlainText
            font: Pixel.sectionTitle
            color: Pixel.colours(Appearance.dark).ink
        }
        Text {
            visible: parent.subtitle.length > 0
            width: parent.width
            text: parent.subtitle
            textFormat: Text.PlainText
            font: Pixel.settingsCaption
            color: Pixel.colours(Appearance.dark).ink3
            wrapMode: Text.Wrap
        }
    }

    component Banner: Item {
        default property alias content: inner.data
        property color fill: Pixel.colours(Appearance.dark).paper
        property real inset: 14
        width: parent ? parent.width : 0
        implicitHeight: inner.implicitHeight + 2 * inset
        PixelCardBackground { anchors.fill: parent; fill: parent.fill }
        Column {
            id: inner
            x: parent.inset
            y: parent.inset
            width: parent.width - 2 * parent.inset
            spacing: 8
        }
    }

    Flickable {
        id: scroller
        objectName: "birthdayScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: page
            x: 24
            y: 24
            width: Math.min(820, scroller.width - 48)
            spacing: 20

            // Header, with the access card 14 pt above it while the database cannot be read.
            Column {
                width: parent.width
                spacing: 14
                PermissionGateCard {
                    objectName: "birthdayAccessCard"
                    width: parent.width
                    gate: view.accessGate
                }
                Row {
                    objectName: "birthdayHeader"
                    width: parent.width
                    spacing: 14
                    PixelCakeBadge { anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        width: parent.width - 14 - 48 - 12
                        spacing: 6
                        Text {
                            text: "Birthday Texts"
                            textFormat: Text.PlainText
                            font: Pixel.title
                            color: Pixel.colours(Appearance.dark).ink
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        PixelSprinkleRule {}
                        Text {
                            width: parent.width
                            text: "A small list of people you'd actually text. Suggestions stay in review until you approve them, and nothing sends on its own."
                            textFormat: Text.PlainText
                            font: Pixel.caption
                            color: Pixel.colours(Appearance.dark).ink3
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            // Control bar
            Row {
                spacing: 10
                PixelSegmented {
                    objectName: "birthdayWindowPicker"
                    width: 360
                    options: [{ label: "Next 30 days" }, { label: "Next 90 days" }, { label: "All year" }]
                    selection: view.model ? view.model.windowChoice : 0
                    onActivated: (index) => view.model.windowChoice = index
                }
                PixelSegmented {
                    objectName: "birthdayModePicker"
                    width: 220
                    options: [{ label: "List", symbol: "list.bullet" }, { label: "Calendar", symbol: "calendar" }]
                    selection: view.model ? view.model.viewMode : 0
                    onActivated: (index) => view.model.viewMode = index
                }
                BusyIndicator {
                    objectName: "birthdayLoadingIndicator"
                    visible: view.model && view.model.state === "loading"
                    running: visible
                    width: 30
                    height: 30
                }
                PixelButton {
                    objectName: "birthdayRefresh"
                    visible: !view.model || view.model.state !== "loading"
                    variant: "secondary"
                    iconOnly: true
                    symbol: "arrow.clockwise"
                    tooltip: "Refresh (re-read Contacts and recompute suggestions)"
                    Accessible.name: "Refresh birthdays: re-read Contacts and recompute suggestions"
                    onClicked: view.model.refreshAll()
                }
            }

            // Content
            Row {
                objectName: "birthdayLoadingRow"
                visible: view.model && view.model.state === "loading"
                topPadding: 8
                spacing: 8
                BusyIndicator { running: parent.visible; width: 18; height: 18 }
                Text {
                    text: "Loading your birthdays\u2026"
                    textFormat: Text.PlainText
                    font: Pixel.label
                    color: Pixel.colours(Appearance.dark).ink3
                }
            }

            Banner {
                objectName: "birthdayErrorCard"
                visible: view.model && view.model.state === "failed"
                fill: Pixel.colours(Appearance.dark).yellowWashOnPaper
                Row {
                    width: parent.width
                    spacing: 8
                    DSSymbol { symbol: "exclamationmark.triangle.fill"; color: Pixel.colours(Appearance.dark).orangeText; size: 12 }
                    Text {
                        objectName: "birthdayErrorText"
                        width: parent.width - 30
                        text: view.model ? view.model.failureMessage : ""
                        textFormat: Text.PlainText
                        font: Pixel.settingsCaption
                        color: Pixel.colours(Appearance.dark).ink2
                        wrapMode: Text.Wrap
                    }
                }
            }

            Column {
                id: loaded
                objectName: "birthdayLoadedList"
                visible: view.model && view.model.state === "loaded"
                width: parent.width
                spacing: 20
                readonly property var approvedRows: view.model ? view.model.approved : []
                readonly property var suggestionRows: view.model ? view.model.suggestions : []
                readonly property var otherRows: view.model ? view.model.otherUpcoming : []
                readonly property var dismissedRows: view.model ? view.model.dismissed : []
                readonly property var gapRows: view.model ? view.model.visibleGaps : []
                readonly property bool listMode: !view.model || view.model.viewMode === 0

                Banner {
                    objectName: "birthdaySignalsBanner"
                    visible: view.model && !view.model.signalsAvailable
                    fill: Pixel.colours(Appearance.dark).yellowWashOnPaper
                    Row {
                        width: parent.width
                        spacing: 10
                        DSSymbol { symbol: "info.circle.fill"; size: 14; color: Pixel.colours(Appearance.dark).orangeText }
                        Text {
                            width: parent.width - 30
                            text: BirthdayTexts.historyUnavailable
                            textFormat: Text.PlainText
                            font: Pixel.settingsCaption
                            color: Pixel.colours(Appearance.dark).ink2
                            wrapMode: Text.Wrap
                        }
                    }
                }

                // Calendar
                Item {
                    objectName: "birthdayCalendar"
                    visible: !loaded.listMode
                    width: parent.width
                    implicitHeight: calendarColumn.implicitHeight + 32
                    PixelCardBackground { anchors.fill: parent }
                    Column {
                        id: calendarColumn
                        x: 16
                        y: 16
                        width: Math.min(480, parent.width - 32)
                        spacing: 12
                        Item {
                            width: parent.width
                            height: 30
                            PixelButton {
                                objectName: "calendarPrevious"
                                iconOnly: true
                                symbol: "chevron.left"
                                Accessible.name: "Previous month"
                                onClicked: view.model.monthOffset = view.model.monthOffset - 1
                            }
                            Text {
                                objectName: "calendarTitle"
                                anchors.centerIn: parent
                                text: view.model ? view.model.monthTitle : ""
                                textFormat: Text.PlainText
                                font: Pixel.sectionTitle
                                color: Pixel.colours(Appearance.dark).ink
                            }
                            PixelButton {
                                objectName: "calendarNext"
                                anchors.right: parent.right
                                iconOnly: true
                                symbol: "chevron.right"
                                Accessible.name: "Next month"
                                onClicked: view.model.monthOffset = view.model.monthOffset + 1
                            }
                        }
                        BirthdayMonthGrid {
                            width: parent.width
                            cells: view.model ? view.model.calendarCells : []
                        }
                    }
                }

                // Approved
                Column {
                    objectName: "approvedSection"
                    visible: loaded.listMode && loaded.approvedRows.length > 0
                    width: parent.width
                    spacing: 10
                    SectionHeader {
                        eyebrow: "APPROVED"
                        title: "People I'd text"
                        subtitle: "Approved people only. Open today's conversation, or set up a scheduled text ahead of time."
                    }
                    Repeater {
                        model: loaded.approvedRows
                        delegate: BirthdayRowView {
                            required property var modelData
                            width: parent.width
                            row: modelData
                            onOpenConversation: view.model.openConversation(modelData.id)
                            onDraftScheduled: view.model.draftScheduledText(modelData.id)
                            onCurate: (flag) => view.model.curate(modelData.id, flag)
                        }
                    }
                }
                Banner {
                    objectName: "birthdayEmptyState"
                    visible: loaded.listMode && loaded.approvedRows.length === 0
                    inset: 18
                    Row {
                        spacing: 6
                        DSSymbol { symbol: "tray"; size: 12; color: Pixel.colours(Appearance.dark).ink }
                        Text {
                            text: "Your list is empty for this window."
                            textFormat: Text.PlainText
                            font: Pixel.label
                            color: Pixel.colours(Appearance.dark).ink
                        }
                    }
                    Text {
                        width: parent.width
                        text: "Approve someone from Suggestions, or add one person manually."
                        textFormat: Text.PlainText
                        font: Pixel.settingsCaption
                        color: Pixel.colours(Appearance.dark).ink3
                        wrapMode: Text.Wrap
                    }
                }

                // Suggestions
                Column {
                    objectName: "suggestionsSection"
                    visible: loaded.listMode && loaded.suggestionRows.length > 0
                    width: parent.width
                    spacing: 10
                    SectionHeader {
                        eyebrow: "REVIEW"
                        title: "Suggestions"
                        subtitle: "Quick triage. Nobody here gets a draft until you add them to your list."
                    }
                    Repeater {
                        model: loaded.suggestionRows
                        delegate: BirthdaySuggestionRowView {
                            required property var modelData
                            width: parent.width
                            row: modelData
                            onAdd: view.model.curate(modelData.id, "--pin")
                            onDismiss: view.model.curate(modelData.id, "--mute")
                            onLater: view.model.snoozeSuggestion(modelData.id)
                        }
                    }
                }

                // Other upcoming
                Column {
                    objectName: "otherUpcomingSection"
                    visible: loaded.listMode && loaded.otherRows.length > 0
                    width: parent.width
                    spacing: 8
                    SectionHeader {
                        eyebrow: "CONTACTS"
                        title: "Other upcoming birthdays"
                        subtitle: "Saved in Contacts and not on your birthday-text list yet. Add or dismiss as you go."
                    }
                    Repeater {
                        model: loaded.otherRows
                        delegate: TailRowView {
                            required property var modelData
                            width: parent.width
                            row: modelData
                            onCurate: (flag) => view.model.curate(modelData.id, flag)
                        }
                    }
                }

                // Missing birthdays
                Column {
                    objectName: "missingBirthdaysSection"
                    visible: loaded.listMode && loaded.gapRows.length > 0
                    width: parent.width
                    spacing: 10
                    SectionHeader {
                        eyebrow: "MISSING DATES"
                        title: "Suggestions without birthdays"
                        subtitle: "People you talk to often, but no birthday is saved. Add a date before they can join the list."
                    }
                    Repeater {
                        model: loaded.gapRows
                        delegate: Item {
                            id: gapCard
                            required property var modelData
                            objectName: "gapRow_" + modelData.name
                            width: parent.width
                            implicitHeight: gapColumn.implicitHeight + 28
                            PixelCardBackground { anchors.fill: parent }
                            Column {
                                id: gapColumn
                                x: 14
                                y: 14
                                width: parent.width - 28
                                spacing: 12
                                Item {
                                    width: parent.width
                                    height: Math.max(gapAvatar.height, gapTexts.implicitHeight)
                                    BirthdayAvatar {
                                        id: gapAvatar
                                        systemImage: "person.crop.circle.badge.questionmark"
                                    }
                                    Column {
                                        id: gapTexts
                                        anchors.left: gapAvatar.right
                                        anchors.leftMargin: 10
                                        anchors.right: parent.right
                                        spacing: 4
                                        Text {
                                            text: gapCard.modelData.name
                                            textFormat: Text.PlainText
                                            font: Pixel.name
                                            color: Pixel.colours(Appearance.dark).ink
                                        }
                                        Text {
                                            visible: gapCard.modelData.reasonsText.length > 0
                                            width: parent.width
                                            text: gapCard.modelData.reasonsText
                                            textFormat: Text.PlainText
                                            font: Pixel.settingsCaption
                                            color: Pixel.colours(Appearance.dark).ink3
                                            wrapMode: Text.Wrap
                                        }
                                    }
                                    BusyIndicator {
                                        anchors.right: parent.right
                                        visible: !!gapCard.modelData.busy
                                        running: visible
                                        width: 18
                                        height: 18
                                    }
                                }
                                Row {
                                    spacing: 8
                                    PixelDateEntryField {
                                        tool: view.model
                                        text: gapCard.modelData.birthdayText
                                        accessibleLabel: "Birthday for " + gapCard.modelData.name
                                        onEdited: (text) => view.model.setGapBirthday(gapCard.modelData.id, text)
                                    }
                                    PixelButton {
                                        objectName: "gapAdd"
                                        variant: "primary"
                                        text: "Add to list"
                                        enabled: gapCard.modelData.valid && !gapCard.modelData.busy
                                        onClicked: view.model.addGap(gapCard.modelData.id)
                                    }
                                }
                                Row {
                                    spacing: 12
                                    PixelButton {
                                        objectName: "gapDismiss"
                                        variant: "ghost"
                                        text: "Not someone I'd text"
                                        onClicked: view.model.dismissGap(gapCard.modelData.id)
                                    }
                                    PixelButton {
                                        objectName: "gapLater"
                                        variant: "ghost"
                                        text: "Remind me later"
                                        onClicked: view.model.snoozeGap(gapCard.modelData.id)
                                    }
                                }
                            }
                        }
                    }
                }

                PixelButton {
                    objectName: "showRemindersAgain"
                    visible: loaded.listMode && view.model && view.model.reminderCount > 0
                    variant: "secondary"
                    text: "Show reminders again"
                    symbol: "arrow.uturn.backward"
                    onClicked: view.model.showRemindersAgain()
                }

                // Archive
                Column {
                    objectName: "archiveSection"
                    visible: loaded.listMode && loaded.dismissedRows.length > 0
                    width: parent.width
                    spacing: 8
                    PixelButton {
                        objectName: "archiveShow"
                        visible: view.model && !view.model.showDismissed
                        variant: "ghost"
                        symbol: "chevron.down"
                        text: "Show " + loaded.dismissedRows.length + " dismissed"
                        onClicked: view.model.showDismissed = true
                    }
                    Column {
                        visible: view.model && view.model.showDismissed
                        width: parent.width
                        spacing: 8
                        SectionHeader {
                            eyebrow: "ARCHIVE"
                            title: "Not someone I'd text"
                            subtitle: "You dismissed these. Bring one back if you change your mind."
                        }
                        Repeater {
                            model: loaded.dismissedRows
                            delegate: TailRowView {
                                required property var modelData
                                width: parent.width
                                row: modelData
                                onCurate: (flag) => view.model.curate(modelData.id, flag)
                            }
                        }
                        PixelButton {
                            objectName: "archiveHide"
                            variant: "ghost"
                            symbol: "chevron.up"
                            text: "Hide"
                            onClicked: view.model.showDismissed = false
                        }
                    }
                }
            }

            // Manual add
            Item {
                objectName: "manualAddCard"
                width: parent.width
                implicitHeight: manual.implicitHeight + 28
                PixelCardBackground { anchors.fill: parent }
                Column {
                    id: manual
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 12
                    AbstractButton {
                        objectName: "manualAddToggle"
                        width: parent.width
                        implicitHeight: toggleRow.implicitHeight
                        Accessible.name: view.model && view.model.showManualAdd ? "Hide manual birthday add" : "Show manual birthday add"
                        onClicked: view.model.showManualAdd = !view.model.showManualAdd
                        contentItem: Row {
                            id: toggleRow
                            spacing: 10
                            DSSymbol {
                                width: 16
                                symbol: view.model && view.model.showManualAdd ? "chevron.down" : "chevron.right"
                                size: 11
                                weight: Font.Bold
                                color: Pixel.colours(Appearance.dark).ink3
                            }
                            DSSymbol { symbol: "person.badge.plus"; size: 14; color: Pixel.colours(Appearance.dark).blueText }
                            Text {
                                text: "Add someone manually"
                                textFormat: Text.PlainText
                                font: Pixel.label
                                color: Pixel.colours(Appearance.dark).ink
                            }
                        }
                        background: Item {}
                    }
                    Column {
                        objectName: "contactSearchPanel"
                        visible: view.model && view.model.showManualAdd
                        width: parent.width
                        topPadding: 2
                        spacing: 12
                        SectionHeader {
                            eyebrow: "CONTACTS"
                            title: "Add a birthday"
                            subtitle: "Search your Contacts by name and add their birthday to your list."
                        }
                        PixelInput {
                            objectName: "contactSearchField"
                            width: Math.min(360, parent.width)
                            placeholderText: "Search contacts by name"
                            text: view.model ? view.model.contactQuery : ""
                            // Qt 6.4 has no announcements: the result count is part of the description.
                            Accessible.name: "Search contacts by name to add a birthday"
                            Accessible.description: view.model ? view.model.searchAnnouncement : ""
                            onTextEdited: view.model.contactQuery = text
                        }
                        Repeater {
                            model: view.model ? view.model.contactMatches : []
                            delegate: Item {
                                id: matchRow
                                required property var modelData
                                objectName: "contactMatch_" + modelData.name
                                width: parent.width
                                implicitHeight: Math.max(matchTexts.implicitHeight, matchControls.implicitHeight) + 24
                                PixelCardBackground { anchors.fill: parent; fill: Pixel.colours(Appearance.dark).paperDeep }
                                Column {
                                    id: matchTexts
                                    x: 12
                                    y: 12
                                    spacing: 2
                                    Text {
                                        text: matchRow.modelData.name
                                        textFormat: Text.PlainText
                                        font: Pixel.label
                                        color: Pixel.colours(Appearance.dark).ink
                                    }
                                    Text {
                                        visible: !matchRow.modelData.hasHandle
                                        text: "No phone or email on this contact"
                                        textFormat: Text.PlainText
                                        font: Pixel.settingsCaption
                                        color: Pixel.colours(Appearance.dark).ink3
                                    }
                                }
                                Row {
                                    id: matchControls
                                    anchors.right: parent.right
                                    anchors.rightMargin: 12
                                    y: 12
                                    spacing: 8
                                    BusyIndicator {
                                        visible: !!matchRow.modelData.busy
                                        running: visible
                                        width: 18
                                        height: 18
                                    }
                                    PixelDateEntryField {
                                        tool: view.model
                                        text: matchRow.modelData.birthdayText
                                        accessibleLabel: "Birthday for " + matchRow.modelData.name
                                        onEdited: (text) => view.model.setMatchBirthday(matchRow.modelData.id, text)
                                    }
                                    PixelButton {
                                        objectName: "contactMatchAdd"
                                        variant: "primary"
                                        text: "Add"
                                        enabled: view.model && view.model.dateParses(matchRow.modelData.birthdayText) && !matchRow.modelData.busy
                                        Accessible.name: "Add " + matchRow.modelData.name + " to my list"
                                        Accessible.description: matchRow.modelData.birthdayText.trim().length === 0 ? "Enter a birthday date to enable" : ""
                                        onClicked: view.model.addMatch(matchRow.modelData.id)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
