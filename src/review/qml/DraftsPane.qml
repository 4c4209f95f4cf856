import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Permissions
import Zarvo.Review

// The Drafts page: conversations with drafts waiting for review, and the selected one's drafts.
Rectangle {
    id: root
    property QtObject model
    // The service attention card and, below it, the address-book card of the conversation column.
    property QtObject attentionBanner: null
    property QtObject contactsBanner: null
    readonly property var pal: Appearance.palette
    color: pal.zarvoShellContent

    // The rail keeps its width beside the detail; only a page too narrow for the detail's margins
    // beside it makes it give way, down to 300.
    readonly property real railWidth: Math.max(300, Math.min(348, width - 1 - 56))

    // Every block of the page is placed by bindings on the page's own size rather than by a
    // layout: a layout hands out its sizes only once everything inside it has been made, so the
    // two lists would first build their rows at no size and then build and lay them out again at
    // the size the layout gives them. Each list is declared before the header above it: the
    // header is completed first, so its height is known when the list first builds its rows.
    Rectangle {
        id: rail
        width: root.railWidth
        height: root.height
        color: root.pal.zarvoShellRail

        ListView {
            id: list
            objectName: "threadList"
            visible: count > 0
            y: railHeader.height
            width: rail.width
            height: rail.height - y
            clip: true
            spacing: 2
            model: root.model ? root.model.threadRows : null
            // Room below the last row, so it never sits on the page's edge.
            footer: Item { width: 1; height: 16 }
            header: Text {
                text: "CONVERSATIONS"
                font.family: DS.font.groupLabel.family
                font.pointSize: DS.font.groupLabel.pointSize
                font.weight: DS.font.groupLabel.weight
                font.letterSpacing: 0.6
                color: root.pal.ink3
                leftPadding: 20
                topPadding: 12
                bottomPadding: 6
            }
            delegate: DraftThreadRow {
                width: ListView.view.width - 20
                x: 10
                onChosen: root.model.select(modelData.id)
            }
        }
        DraftsEmptyState {
            objectName: "listEmptyState"
            x: 24
            y: railHeader.height + 24
            width: rail.width - 48
            height: rail.height - y - 24
            visible: list.count === 0
            loading: root.model !== null && !root.model.loaded
            onCompose: root.model.compose()
        }
        ColumnLayout {
            id: railHeader
            width: rail.width
            spacing: 0
            RowLayout {
                Layout.margins: 24
                Layout.topMargin: 28
                ColumnLayout {
                    spacing: 4
                    Text { text: "Drafts"; font: DS.font.paneTitle; color: root.pal.zarvoShellInk; Accessible.role: Accessible.Heading; Accessible.name: text }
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
                    // Every file left out, in the words of the notice above the conversations
                    // (which the user may have closed), one a line.
                    text: root.model && root.model.allRefreshNotices ? root.model.allRefreshNotices.join("\n") : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: DS.font.settingsCaption
                    color: root.pal.red
                }
            }
            // The service and contacts banners belong to the conversations, under their header.
            DaemonAttentionCard {
                objectName: "draftsAttentionBanner"
                Layout.fillWidth: true
                banner: root.attentionBanner
            }
            ContactsPermissionCard {
                objectName: "draftsContactsBanner"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: shown ? 8 : 0
                banner: root.contactsBanner
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.pal.zarvoShellLine }
        }
    }
    Rectangle { x: rail.width; width: 1; height: root.height; color: root.pal.zarvoShellLine }

    DraftThreadDetail {
        objectName: "draftThreadDetail"
        x: rail.width + 1
        width: root.width - x
        height: root.height
        model: root.model
    }

    // The compose sheet, from its own module, over the whole page.
    Loader {
        anchors.fill: parent
        z: 10
        Component.onCompleted: if (root.model && root.model.composePresenter)
            setSource("qrc:/qt/qml/Zarvo/Compose/qml/ComposeSheetOverlay.qml", { "presenter": root.model.composePresenter })
    }
}
