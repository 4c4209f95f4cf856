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

    readonly property QtObject requests: model ? model.requests : null
    readonly property QtObject birthdays: model ? model.birthdays : null
    readonly property QtObject shortcuts: model ? model.shortcuts : null
    readonly property QtObject toggles: model ? model.toggles : null
    // Asked by the view's owner; reminders and shortcut moves go without animation when set.
    property bool reduceMotion: false
    // The text field Ctrl+E inserts into.
    property Item emojiTarget: null
    // The Messages database access card and the address-book card under the column's title.
    property QtObject accessGate: null
    property QtObject contactsBanner: null

    Component.onCompleted: {
        if (requests)
            requests.appeared()
        if (birthdays)
            birthdays.appeared()
    }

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
        width: 320
        anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
        color: pane.palette.g050

        Column {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
            spacing: 10
            Item {
                width: parent.width
                height: Math.max(titleText.implicitHeight, composeButton.implicitHeight)
                Text {
                    id: titleText
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    text: "Messages"
                    textFormat: Text.PlainText
                    font: DS.font.paneTitle
                    color: pane.palette.ink
                }
                DSButton {
                    id: composeButton
                    objectName: "composeButton"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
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
            PermissionGateCard {
                objectName: "messagesAccessGate"
                width: parent.width
                gate: pane.accessGate
            }
            ContactsPermissionCard {
                objectName: "messagesContactsBanner"
                width: parent.width
                banner: pane.contactsBanner
            }
            Row {
                objectName: "chipRow"
                visible: pane.toggles !== null
                spacing: 6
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
            DSTextField {
                id: search
                objectName: "conversationSearch"
                width: parent.width
                placeholderText: "Search"
                Accessible.name: "Search conversations"
                text: pane.model ? pane.model.search : ""
                onTextEdited: if (pane.model) pane.model.search = text
                Keys.onEscapePressed: { text = ""; if (pane.model) pane.model.search = "" }
            }
        }

        Column {
            id: birthdayBlock
            objectName: "birthdayNudges"
            anchors { left: parent.left; right: parent.right; top: header.bottom; topMargin: nudgeRepeater.count > 0 ? 10 : 0 }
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
            anchors { left: parent.left; right: parent.right; top: birthdayBlock.bottom; topMargin: 10 }
        }

        ListView {
            id: list
            objectName: "conversationList"
            anchors { left: parent.left; right: parent.right; top: divider.bottom; bottom: parent.bottom }
            clip: true
            visible: count > 0
            model: pane.model ? pane.model.conversations : null
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            section.property: "section"
            section.delegate: Text {
                required property string section
                leftPadding: 14
                topPadding: 10
                bottomPadding: 4
                text: section
                textFormat: Text.PlainText
                font: DS.font.sectionLabel
                color: pane.palette.ink3
            }
            delegate: ConversationRow {
                required property var row
                required property int index
                readonly property string section: row.section
                width: ListView.view.width
                rowData: row
                compact: pane.model ? pane.model.compact : false
                selected: pane.model !== null && pane.model.selectedConversationID === row.id
                onClicked: pane.model.selectConversation(row.id)
            }
            function reportRange() {
                if (!pane.model || count === 0)
                    return
                var last = indexAt(10, contentY + height - 1)
                pane.model.visibleRangeChanged(indexAt(10, contentY), last < 0 ? count - 1 : last)
            }
            onContentYChanged: Qt.callLater(reportRange)
            onCountChanged: Qt.callLater(reportRange)
            onHeightChanged: Qt.callLater(reportRange)
        }

        Column {
            objectName: "emptyState"
            visible: list.count === 0 && pane.model !== null
                     && (pane.model.conversationsEverLoaded || pane.model.searching)
            anchors { top: divider.bottom; topMargin: 40; horizontalCenter: parent.horizontalCenter }
            width: parent.width - 40
            spacing: 6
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
                font: DS.font.caption
                color: pane.palette.ink3
            }
        }

        Column {
            objectName: "listSkeleton"
            visible: list.count === 0 && !(pane.model !== null
                     && (pane.model.conversationsEverLoaded || pane.model.searching))
            anchors { top: divider.bottom; topMargin: 12; left: parent.left; right: parent.right; margins: 14 }
            spacing: 10
            Repeater {
                model: 6
                Rectangle { width: parent.width; height: 44; radius: 8; color: pane.palette.g100 }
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

        Loader {
            id: detailLoader
            anchors.fill: parent
            property var shownDetail: pane.model ? pane.model.detail : null
            onShownDetailChanged: {
                if (shownDetail)
                    setSource(pane.detailSource, { detail: shownDetail })
                else
                    source = ""
            }
        }

        Column {
            objectName: "emptyDetail"
            visible: detailLoader.status !== Loader.Ready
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
                text: pane.model && pane.model.selectedTitle.length > 0 ? pane.model.selectedTitle
                                                                         : "Select a conversation"
                textFormat: Text.PlainText
                font: DS.font.detailName
                color: pane.palette.ink2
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
