import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// The Messages pane: the conversation column (search, list, empty state or skeleton) and the
// selected conversation's transcript. `model` is a MessagesPaneModel.
Rectangle {
    id: pane
    objectName: "messagesPane"

    property var model: null
    readonly property var palette: Appearance.palette
    readonly property string detailSource: "qrc:/qt/qml/Zarvo/Transcript/qml/MessageConversationDetail.qml"

    color: palette.zarvoShellContent

    Shortcut {
        sequences: ["Ctrl+F"]
        onActivated: search.forceActiveFocus()
    }
    Shortcut {
        sequences: ["Ctrl+Down", "Alt+Down"]
        onActivated: if (pane.model) pane.model.stepSelection(1)
    }
    Shortcut {
        sequences: ["Ctrl+Up", "Alt+Up"]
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
            Text {
                text: "Messages"
                textFormat: Text.PlainText
                font: DS.font.paneTitle
                color: pane.palette.ink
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

        DSHairline {
            id: divider
            anchors { left: parent.left; right: parent.right; top: header.bottom; topMargin: 10 }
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
}
