import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.Compose
import Zarvo.Permissions

// The Messages pane: the conversation column (search, list, empty state or skeleton) and the
// selected conversation's transcript. `model` is a MessagesPaneModel.
Rectangle {
    id: pane
    objectName: "messagesPane"

    property var model: null
    readonly property var palette: Appearance.palette
    readonly property string detailSource: "qrc:/qt/qml/Zarvo/Transcript/qml/MessageConversationDetail.qml"

    color: palette.zarvoShellContent
    // The pane has its content: the list has been read and the selected conversation, if any, is
    // built (a picture of the console, ZARVO_SCREENSHOT, waits for it).
    readonly property bool contentReady: model !== null && model.conversationsEverLoaded
        && (model.selectedTitle.length === 0 || detailLoader.status === Loader.Ready)

    readonly property QtObject requests: model ? model.requests : null
    readonly property QtObject birthdays: model ? model.birthdays : null
    readonly property QtObject shortcuts: model ? model.shortcuts : null
    readonly property QtObject toggles: model ? model.toggles : null
    // The desktop's reduce-motion setting: reminders, hover and selection change without animation.
    property bool reduceMotion: Appearance.reduceMotion
    // The text field Ctrl+E inserts into.
    property Item emojiTarget: null
    // The Messages database access card and the address-book card under the column's title.
    property QtObject accessGate: null
    property QtObject contactsBanner: null
    // Conversation rows make their content between frames while the list is at rest (its first
    // screen, a large change of the list), and at once while the reader scrolls it. The
    // application sets it; views built for a test or a picture make every row at once.
    property bool incubateRows: false
    // The Drafts page's model: its `refreshNotices` name the draft files that could not be read,
    // one sentence each, until the user closes the notice.
    property QtObject draftsPage: null
    readonly property var draftsNotices: draftsPage && draftsPage.refreshNotices ? draftsPage.refreshNotices : []
    // Where F6 takes the keyboard in this pane: the conversation list, then the open conversation.
    readonly property var focusRegions: [list, detailArea]

    Component.onCompleted: {
        if (model)
            model.setViewShown(true)
        if (requests)
            requests.appeared()
        if (birthdays)
            birthdays.appeared()
    }
    Component.onDestruction: if (model) model.setViewShown(false)

    function insertEmoji(text) {
        var target = pane.emojiTarget
        if (shortcuts)
            shortcuts.showingEmoji = false
        if (!target)
            return
        target.forceActiveFocus()
        if (target.insert !== undefined && target.cursorPosition !== undefined)
            target.insert(target.cursorPosition, text)
    }

    // The empty list's message with its Compose button; the detail column shows it too while
    // no conversation is selected.
    component EmptyState: Column {
        spacing: 8
        DSSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "bubble.left.and.bubble.right"
            size: 34
            weight: Font.Normal
            color: pane.palette.ink3
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: pane.model ? pane.model.emptyTitle : ""
            textFormat: Text.PlainText
            font: DS.font.settingsLabel
            color: pane.palette.ink
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: pane.model ? pane.model.emptyDetail : ""
            textFormat: Text.PlainText
            font: DS.font.settingsCaption
            color: pane.palette.ink3
        }
        DSButton {
            objectName: "emptyStateCompose"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: pane.requests !== null
            text: "Compose"
            symbol: "square.and.pencil"
            variant: "primary"
            size: "small"
            onClicked: pane.requests.showPicker()
        }
    }

    Shortcut {
        sequences: ["Ctrl+N"]
        onActivated: if (pane.requests) pane.requests.showPicker()
    }
    Shortcut {
        sequences: ["Ctrl+F"]
        onActivated: search.forceActiveFocus()
    }
    Shortcut {
        sequences: ["Ctrl+E"]
        onActivated: {
            if (!pane.shortcuts)
                return
            var focused = pane.Window.activeFocusItem
            pane.emojiTarget = focused && focused.insert !== undefined ? focused : null
            pane.shortcuts.showingEmoji = true
        }
    }
    Shortcut {
        sequences: ["Ctrl+/"]
        onActivated: if (pane.shortcuts) pane.shortcuts.showingShortcuts = true
    }
    Shortcut {
        sequences: ["Ctrl+Down", "Alt+Down", "Ctrl+Alt+Down"]
        onActivated: if (pane.model) pane.model.stepSelection(1)
    }
    Shortcut {
        sequences: ["Ctrl+Up", "Alt+Up", "Ctrl+Alt+Up"]
        onActivated: if (pane.model) pane.model.stepSelection(-1)
    }

    Rectangle {
        id: column
        objectName: "conversationColumn"
        // 348 wide while the detail keeps room, never under 300 nor over 380.
        width: Math.max(300, Math.min(348, pane.width - 480))
        anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
        color: pane.palette.g080

        Column {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top
                      leftMargin: 20; rightMargin: 20; topMargin: 22 }
            spacing: 8
            bottomPadding: 10
            // While the Messages database is closed to the application, its access card stands
            // above the title, 14 points from it.
            Item {
                visible: accessCard.shown
                width: parent.width
                // The card's own room above it goes above the column's top instead.
                readonly property real cardHeight: accessCard.shown ? accessCard.implicitHeight - pane.accessGate.spacing : 0
                height: cardHeight + 14 - header.spacing
                PermissionGateCard {
                    id: accessCard
                    objectName: "messagesAccessGate"
                    anchors { left: parent.left; right: parent.right; top: parent.top
                              topMargin: accessCard.shown ? -pane.accessGate.spacing : 0 }
                    gate: pane.accessGate
                }
            }
            Item {
                width: parent.width
                height: Math.max(titleBlock.implicitHeight, composeButton.implicitHeight)
                Column {
                    id: titleBlock
                    anchors { left: parent.left; right: composeButton.left; rightMargin: 8; top: parent.top }
                    spacing: 4
                    Text {
                        id: titleText
                        text: "Messages"
                        textFormat: Text.PlainText
                        font: DS.font.paneTitle
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        color: pane.palette.ink
                    }
                    Text {
                        width: parent.width
                        text: "Active conversations from your message history."
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: DS.font.caption
                        color: pane.palette.ink3
                    }
                }
                DSButton {
                    id: composeButton
                    objectName: "composeButton"
                    anchors { right: parent.right; top: parent.top }
                    visible: pane.requests !== null
                    iconOnly: true
                    symbol: "square.and.pencil"
                    text: "Compose"
                    variant: "secondary"
                    ToolTip.text: "Compose"
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    onClicked: pane.requests.showPicker()
                }
            }
            // What the last read of the draft folders left out: a heading, a line for each file
            // (the first four, then how many more) and a cross that closes it until something
            // new is left out.
            Item {
                objectName: "draftsRefreshError"
                visible: pane.draftsNotices.length > 0
                width: parent.width
                implicitHeight: draftsNoticeColumn.implicitHeight
                height: visible ? implicitHeight : 0
                DSSymbol {
                    id: draftsErrorGlyph
                    y: 2
                    symbol: "exclamationmark.triangle.fill"
                    size: 11
                    color: pane.palette.red
                }
                Column {
                    id: draftsNoticeColumn
                    x: draftsErrorGlyph.width + 6
                    width: parent.width - x - draftsNoticeClose.width - 6
                    spacing: 2
                    Text {
                        width: parent.width
                        text: "Some drafts couldn't be read"
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: DS.font.caption
                        color: pane.palette.red
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Repeater {
                        model: pane.draftsNotices.slice(0, 4)
                        Text {
                            required property string modelData
                            width: parent.width
                            text: modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: DS.font.caption
                            color: pane.palette.ink2
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    Text {
                        visible: pane.draftsNotices.length > 4
                        width: parent.width
                        text: visible ? "and " + (pane.draftsNotices.length - 4) + " more, listed on the Drafts page" : ""
                        textFormat: Text.PlainText
                        font: DS.font.caption
                        color: pane.palette.ink3
                    }
                }
                AbstractButton {
                    id: draftsNoticeClose
                    objectName: "draftsNoticeClose"
                    anchors.right: parent.right
                    width: 16
                    height: 16
                    focusPolicy: Qt.TabFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: "Close the notice about drafts that couldn't be read"
                    onClicked: pane.draftsPage.dismissRefreshNotices()
                    contentItem: DSSymbol { symbol: "xmark"; size: 9; weight: Font.Bold; color: pane.palette.ink3 }
                    DSFocusRing { shown: draftsNoticeClose.visualFocus; cornerRadius: 4 }
                }
            }
            Row {
                objectName: "chipRow"
                visible: pane.toggles !== null
                spacing: 6
                MessageFilterChip {
                    objectName: "sortChip"
                    systemImage: "arrow.up.arrow.down"
                    accessibilityLabel: "Sort conversations"
                    title: pane.toggles ? pane.toggles.sortTitle : ""
                    items: pane.toggles ? pane.toggles.sortItems : []
                    onChosen: value => pane.toggles.chooseSort(value)
                }
                MessageFilterChip {
                    objectName: "workPersonalChip"
                    visible: pane.toggles !== null && pane.toggles.workPersonalShown
                    systemImage: "circle.lefthalf.filled"
                    accessibilityLabel: "Rorivazir filter"
                    title: pane.toggles ? pane.toggles.workPersonalTitle : ""
                    items: pane.toggles ? pane.toggles.workPersonalItems : []
                    onChosen: value => pane.toggles.chooseWorkPersonal(value)
                }
                FilterToggleChip {
                    objectName: "businessChip"
                    symbol: "briefcase"
                    label: "Business filter"
                    on: pane.toggles ? pane.toggles.hideBusinessThreads : false
                    slashed: on
                    tooltip: pane.toggles ? pane.toggles.businessTooltip : ""
                    onClicked: pane.toggles.hideBusinessThreads = !pane.toggles.hideBusinessThreads
                }
                FilterToggleChip {
                    objectName: "compactChip"
                    symbol: on ? "list.bullet" : "list.dash"
                    title: "Compact"
                    label: "Compact mode"
                    on: pane.toggles ? pane.toggles.compact : false
                    tooltip: pane.toggles ? pane.toggles.compactTooltip : ""
                    onClicked: pane.toggles.compact = !pane.toggles.compact
                }
            }
            Rectangle {
                id: searchBox
                objectName: "conversationSearchField"
                width: parent.width
                height: searchRow.implicitHeight + 12
                radius: 6
                color: pane.palette.g050
                border.width: 1
                border.color: search.activeFocus ? pane.palette.line2 : "transparent"
                Item {
                    id: searchRow
                    anchors { left: parent.left; right: parent.right; leftMargin: 8; rightMargin: 8
                              verticalCenter: parent.verticalCenter }
                    implicitHeight: Math.max(search.implicitHeight, 14)
                    DSSymbol {
                        id: searchGlyph
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        symbol: "magnifyingglass"
                        size: 11
                        weight: Font.DemiBold
                        color: pane.palette.ink3
                    }
                    TextField {
                        id: search
                        objectName: "conversationSearch"
                        anchors { left: searchGlyph.right; leftMargin: 7; verticalCenter: parent.verticalCenter
                                  right: clearSearch.visible ? clearSearch.left : parent.right
                                  rightMargin: clearSearch.visible ? 7 : 0 }
                        padding: 0
                        background: null
                        placeholderText: "Search"
                        placeholderTextColor: pane.palette.ink3
                        Accessible.name: "Search conversations"
                        font: DS.font.navLabel
                        color: pane.palette.ink
                        text: pane.model ? pane.model.search : ""
                        onTextEdited: if (pane.model) pane.model.search = text
                        Keys.onEscapePressed: { text = ""; if (pane.model) pane.model.search = "" }
                    }
                    AbstractButton {
                        id: clearSearch
                        objectName: "clearConversationSearch"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        visible: search.text.length > 0
                        focusPolicy: Qt.NoFocus
                        Accessible.name: "Clear conversation search"
                        implicitWidth: clearGlyph.implicitWidth
                        implicitHeight: clearGlyph.implicitHeight
                        contentItem: DSSymbol {
                            id: clearGlyph
                            symbol: "xmark.circle.fill"
                            size: 12
                            weight: Font.DemiBold
                            color: pane.palette.ink3
                        }
                        onClicked: { search.text = ""; if (pane.model) pane.model.search = "" }
                    }
                }
            }
        }

        // The address-book card, under the header block.
        Item {
            id: contactsBlock
            anchors { left: parent.left; right: parent.right; top: header.bottom }
            height: contactsCard.visible ? contactsCard.height + 12 : 0
            ContactsPermissionCard {
                id: contactsCard
                objectName: "messagesContactsBanner"
                anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 20; rightMargin: 20 }
                banner: pane.contactsBanner
            }
        }

        Column {
            id: birthdayBlock
            objectName: "birthdayNudges"
            anchors { left: parent.left; right: parent.right; top: contactsBlock.bottom; topMargin: 0 }
            leftPadding: 20
            rightPadding: 20
            spacing: 6
            height: nudgeRepeater.count > 0 ? implicitHeight + 10 : 0
            visible: nudgeRepeater.count > 0
            Repeater {
                id: nudgeRepeater
                model: pane.birthdays ? pane.birthdays.rows : []
                delegate: BirthdayNudgeRow {
                    required property var modelData
                    width: birthdayBlock.width - 40
                    nudge: modelData
                    reduceMotion: pane.reduceMotion
                    onOpen: pane.birthdays.openBirthdayConversation(modelData.occurrenceID)
                    onDismiss: pane.birthdays.dismissBirthdayNudge(modelData.occurrenceID)
                }
            }
        }

        DSHairline {
            id: divider
            anchors { left: parent.left; right: parent.right; top: birthdayBlock.bottom; topMargin: 0 }
        }

        ListView {
            id: list
            objectName: "conversationList"
            anchors { left: parent.left; right: parent.right; top: divider.bottom; bottom: parent.bottom }
            clip: true
            visible: count > 0
            model: pane.model ? pane.model.conversations : null
            reuseItems: true
            // Rows made ahead of a scroll: a quarter of the list's height on each side, so a short
            // window keeps no more rows alive than it shows (a fixed margin would).
            cacheBuffer: Math.max(0, Math.round(height / 4))
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            // The rows inset 10 on each side, 2 apart, with room below the last.
            spacing: 2
            bottomMargin: 16
            section.property: "section"
            section.delegate: Text {
                objectName: "sectionHeading"
                required property string section
                leftPadding: 20
                rightPadding: 20
                // "RECENT" follows a PRIORITY section; "PRIORITY" and "ACTIVE" head the list.
                topPadding: section === "RECENT" ? 18 : 12
                bottomPadding: 6
                text: section
                textFormat: Text.PlainText
                font.family: DS.font.sectionLabel.family
                font.pointSize: DS.font.sectionLabel.pointSize
                font.weight: DS.font.sectionLabel.weight
                font.letterSpacing: 0.6
                color: pane.palette.ink3
            }
            delegate: ConversationRow {
                required property var row
                required property int index
                readonly property string section: row.section
                x: 10
                width: ListView.view.width - 20
                rowData: row
                incubate: pane.incubateRows && !ListView.view.moving
                compact: pane.model ? pane.model.compact : false
                reduceMotion: pane.reduceMotion
                selected: pane.model !== null && pane.model.selectedConversationID === row.id
                onClicked: pane.model.selectConversation(row.id)
                onMenuRequested: function(x, y) { rowMenu.openFor(row.id, this, x, y) }
                // The list is one Tab stop, its selected row; Up and Down move the selection and
                // the keyboard with it, Return or Space opens the row.
                activeFocusOnTab: selected || activeFocus
                Keys.onUpPressed: stepSelection(-1)
                Keys.onDownPressed: stepSelection(1)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Keys.onSpacePressed: clicked()
                function stepSelection(delta) {
                    const view = ListView.view
                    view.positionViewAtIndex(Math.max(0, Math.min(view.count - 1, index + delta)), ListView.Contain)
                    pane.model.stepSelection(delta)
                }
                onSelectedChanged: if (selected && ListView.view && ListView.view.activeFocus) forceActiveFocus(Qt.TabFocusReason)
            }
            footer: Item {
                objectName: "conversationPageLoadingRow"
                width: ListView.view ? ListView.view.width : 0
                height: visible ? loadingRow.implicitHeight + 20 : 0
                visible: pane.model !== null && pane.model.pageLoading
                Accessible.role: Accessible.StaticText
                Accessible.name: "Loading older conversations"
                Row {
                    id: loadingRow
                    anchors.centerIn: parent
                    spacing: 8
                    TranscriptSpinner { size: 14; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Loading older conversations…"
                        textFormat: Text.PlainText
                        font: DS.font.caption
                        color: pane.palette.ink3
                    }
                }
            }
            // The row at a height of the content, or the next one in the given direction when
            // the height falls in the spacing between two rows.
            function rowNear(y, direction) {
                var index = indexAt(width / 2, y)
                for (var step = 1; index < 0 && step <= spacing + 1; ++step)
                    index = indexAt(width / 2, y + direction * step)
                return index
            }
            function reportRange() {
                if (!pane.model || count === 0)
                    return
                var last = rowNear(contentY + height - 1, -1)
                if (last < 0) {
                    // Nothing at the bottom edge: with the last row laid out the list ends above
                    // it; without, the rows are not laid out yet (or a heading lies there) and
                    // the report waits for the next change rather than claim the end.
                    if (itemAtIndex(count - 1) === null)
                        return
                    last = count - 1
                }
                pane.model.visibleRangeChanged(rowNear(contentY, 1), last)
            }
            onContentYChanged: Qt.callLater(reportRange)
            onContentHeightChanged: Qt.callLater(reportRange)
            onCountChanged: Qt.callLater(reportRange)
            onHeightChanged: Qt.callLater(reportRange)
        }

        // The empty list's message in a scroll view padded 24 on every side, so its Compose
        // button can be reached however short the window.
        Flickable {
            id: emptyStateFlick
            objectName: "emptyStateScroll"
            // A pending new conversation without a row of its own (priority-first order) keeps
            // the list area a list: empty, not the empty state.
            visible: list.count === 0 && pane.model !== null && !pane.model.anyDisplayed
                     && (pane.model.conversationsEverLoaded || pane.model.searching)
            anchors { left: parent.left; right: parent.right; top: divider.bottom; bottom: parent.bottom }
            contentHeight: listEmpty.height + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Item {
                id: listEmpty
                x: 24
                y: 24
                width: emptyStateFlick.width - 48
                height: Math.max(320, listEmptyContent.implicitHeight)
                EmptyState {
                    id: listEmptyContent
                    objectName: "emptyState"
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        Column {
            objectName: "listSkeleton"
            visible: list.count === 0 && !(pane.model !== null
                     && (pane.model.anyDisplayed || pane.model.conversationsEverLoaded || pane.model.searching))
            anchors { top: divider.bottom; topMargin: 12; left: parent.left; right: parent.right
                      leftMargin: 10; rightMargin: 10 }
            spacing: 2
            Accessible.role: Accessible.StaticText
            Accessible.name: "Loading conversations"
            Repeater {
                model: 7
                Item {
                    width: parent.width
                    height: 34 + 16
                    Accessible.ignored: true
                    Rectangle {
                        id: skeletonAvatar
                        x: 10; anchors.verticalCenter: parent.verticalCenter
                        width: 34; height: 34; radius: 17
                        color: pane.palette.line
                    }
                    Column {
                        anchors { left: skeletonAvatar.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
                        spacing: 6
                        Rectangle { width: 150; height: 11; radius: 4; color: pane.palette.line }
                        Rectangle { width: 210; height: 9; radius: 4; color: pane.palette.line; opacity: 0.7 }
                    }
                }
            }
        }
    }

    // The context menu of a row: its "Priority" levels, and the clear while it has one.
    Menu {
        id: rowMenu
        objectName: "conversationRowMenu"
        property string rowID
        property var entries: []
        function openFor(id, item, x, y) {
            rowID = id
            entries = pane.model ? pane.model.priorityMenu(id) : []
            popup(item, x, y)
        }
        Menu {
            id: priorityMenu
            objectName: "priorityMenu"
            title: "Priority"
            Instantiator {
                model: rowMenu.entries.length
                delegate: MenuItem {
                    id: priorityItem
                    required property int index
                    readonly property var entry: rowMenu.entries[index]
                    objectName: entry.divider ? "priorityDivider" : "priority-" + entry.title
                    text: entry.title
                    enabled: !entry.divider
                    implicitHeight: entry.divider ? 9 : 26
                    onTriggered: pane.model.choosePriority(rowMenu.rowID, entry.level)
                    contentItem: Item {
                        implicitWidth: 18 + itemTitle.implicitWidth + 8
                        Rectangle {
                            visible: priorityItem.entry.divider
                            anchors.centerIn: parent
                            width: parent.width
                            height: 1
                            color: pane.palette.line
                        }
                        DSSymbol {
                            objectName: "priorityCheck"
                            visible: priorityItem.entry.checked
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "checkmark"
                            size: 10
                            color: pane.palette.ink
                        }
                        Text {
                            id: itemTitle
                            visible: !priorityItem.entry.divider
                            x: 18
                            anchors.verticalCenter: parent.verticalCenter
                            text: priorityItem.text
                            textFormat: Text.PlainText
                            font: DS.font.settingsLabel
                            color: pane.palette.ink
                        }
                    }
                }
                onObjectAdded: (index, object) => priorityMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => priorityMenu.removeItem(object)
            }
        }
    }
    DSHairline {
        id: columnLine
        anchors { left: column.right; top: parent.top; bottom: parent.bottom }
        width: 1
        height: parent.height
    }

    Item {
        id: detailArea
        objectName: "detailArea"
        anchors { left: columnLine.right; right: parent.right; top: parent.top; bottom: parent.bottom }

        // The transcript is built between frames: a long conversation never holds up the
        // window, and the conversation's title shows in the meantime.
        Loader {
            id: detailLoader
            anchors.fill: parent
            asynchronous: true
            // A transcript being built has its items before their values: it shows once whole.
            visible: status === Loader.Ready
            property var shownDetail: pane.model ? pane.model.detail : null
            onShownDetailChanged: {
                if (shownDetail)
                    setSource(pane.detailSource, { detail: shownDetail })
                else
                    source = ""
            }
        }

        // A transcript on its way: the conversation's title in the meantime.
        Column {
            objectName: "emptyDetail"
            visible: detailLoader.status !== Loader.Ready && pane.model !== null
                     && pane.model.selectedTitle.length > 0
            anchors.centerIn: parent
            spacing: 8
            DSSymbol {
                anchors.horizontalCenter: parent.horizontalCenter
                symbol: "text.bubble"
                size: 28
                color: pane.palette.ink3
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: pane.model ? pane.model.selectedTitle : ""
                textFormat: Text.PlainText
                font: DS.font.detailName
                color: pane.palette.ink2
            }
        }

        // No conversation selected (the list is empty): the list's empty state, once the list
        // has been read (before, the list's skeleton says it is loading).
        Flickable {
            id: detailEmptyFlick
            objectName: "detailEmptyState"
            anchors.fill: parent
            visible: detailLoader.status !== Loader.Ready && pane.model !== null
                     && pane.model.selectedTitle.length === 0
                     && (pane.model.conversationsEverLoaded || pane.model.searching)
            contentHeight: Math.max(height, detailEmpty.implicitHeight + 56)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            EmptyState {
                id: detailEmpty
                objectName: "detailEmptyMessage"
                x: 28
                width: detailEmptyFlick.width - 56
                y: Math.max(28, (detailEmptyFlick.height - implicitHeight) / 2)
            }
        }
    }

    // The sheets, over the whole pane on a dimmed backdrop.
    component Backdrop: Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, Appearance.dark ? 0.5 : 0.25)
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }
    }

    ComposeSheetOverlay {
        anchors.fill: parent
        presenter: pane.requests ? pane.requests.composePresenter : null
    }

    Item {
        objectName: "composePickerOverlay"
        anchors.fill: parent
        visible: pane.requests !== null && pane.requests.showingCompose
        Backdrop {}
        Loader {
            anchors.centerIn: parent
            width: 420
            height: Math.min(480, parent.height - 24)
            active: parent.visible
            sourceComponent: MessagesComposePicker {
                model: pane.requests.picker
                radius: 12
                border.width: 1
                border.color: Appearance.palette.line
                onClosed: pane.requests.closePicker()
            }
        }
    }

    Item {
        objectName: "shortcutsOverlayHost"
        anchors.fill: parent
        visible: pane.shortcuts !== null && pane.shortcuts.showingShortcuts
        Backdrop { MouseArea { anchors.fill: parent; onClicked: pane.shortcuts.showingShortcuts = false } }
        Loader {
            anchors.centerIn: parent
            width: 380
            active: parent.visible
            sourceComponent: MessagesShortcutsOverlay {
                rows: pane.shortcuts.rows
                radius: 12
                border.width: 1
                border.color: Appearance.palette.line
                onClosed: pane.shortcuts.showingShortcuts = false
            }
            onLoaded: item.forceActiveFocus()
        }
    }

    Item {
        objectName: "emojiHost"
        anchors.fill: parent
        visible: pane.shortcuts !== null && pane.shortcuts.showingEmoji
        MouseArea { anchors.fill: parent; onClicked: pane.shortcuts.showingEmoji = false }
        Loader {
            anchors.centerIn: parent
            active: parent.visible
            sourceComponent: EmojiGrid {
                emoji: pane.shortcuts.emoji
                onChosen: function(text) { pane.insertEmoji(text) }
                onClosed: pane.insertEmoji("")
            }
            onLoaded: item.forceActiveFocus()
        }
    }
}
