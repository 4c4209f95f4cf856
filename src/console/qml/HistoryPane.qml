import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// The History pane: sent messages and MCP activity, newest first, with a refresh button, or an
// empty-state card. `model` is a HistoryFeedModel (or an object with `items`, `relativeTimes` and
// `reload()`);
// when none is given the pane asks `controller` for a fresh one, so every visit starts anew.
Rectangle {
    id: pane
    objectName: "historyPane"

    property var controller
    property var model: null
    readonly property var feed: model ? model : ownModel
    property var ownModel: null
    readonly property var items: feed ? feed.items : []
    readonly property var relativeTimes: feed && feed.relativeTimes ? feed.relativeTimes : []
    readonly property var palette: Appearance.palette

    color: palette.g100

    Component.onCompleted: {
        if (!model && controller)
            ownModel = controller.createHistoryModel(pane)
        if (feed)
            feed.reload()
    }

    // The rows are made only as they come into sight: a long history builds a screenful.
    readonly property real contentWidth: Math.min(760, width - 56)

    ListView {
        id: scroller
        objectName: "historyRows"
        anchors.fill: parent
        topMargin: 28
        bottomMargin: 28
        spacing: 10
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        model: pane.items

        header: Column {
            x: 28
            width: pane.contentWidth
            spacing: 16
            bottomPadding: pane.items.length > 0 ? 6 : 0

            Item {
                width: parent.width
                height: Math.max(headerText.implicitHeight, refresh.implicitHeight)
                Column {
                    id: headerText
                    spacing: 6
                    Row {
                        spacing: 8
                        DSSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "clock.arrow.circlepath"
                            size: 20
                            weight: Font.Bold
                            color: pane.palette.ink
                        }
                        Text {
                            text: "History"
                            textFormat: Text.PlainText
                            font: DS.font.paneTitle
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                            color: pane.palette.ink
                        }
                    }
                    Text {
                        text: "Sent messages from the tool and MCP activity, newest first."
                        textFormat: Text.PlainText
                        font: DS.font.caption
                        color: pane.palette.ink3
                    }
                }
                DSButton {
                    id: refresh
                    objectName: "historyRefreshButton"
                    anchors.right: parent.right
                    y: 4
                    variant: "ghost"
                    size: "regular"
                    symbol: "arrow.clockwise"
                    iconOnly: false
                    text: ""
                    Accessible.name: "Refresh history"
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Refresh history"
                    onClicked: if (pane.feed) pane.feed.reload()
                }
            }

            Item {
                objectName: "historyEmptyState"
                visible: pane.items.length === 0
                width: parent.width
                height: Math.max(260, emptyColumn.implicitHeight + 48)
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: pane.palette.g080
                }
                DSHairline {
                    anchors.fill: parent
                    radius: 12
                    lineColor: pane.palette.line
                }
                Column {
                    id: emptyColumn
                    anchors.centerIn: parent
                    width: parent.width - 48
                    spacing: 8
                    DSSymbol {
                        anchors.horizontalCenter: parent.horizontalCenter
                        symbol: "clock"
                        size: 34
                        weight: Font.Normal
                        color: pane.palette.ink4
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "No history yet"
                        textFormat: Text.PlainText
                        font: DS.font.settingsLabel
                        color: pane.palette.ink
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "Sent messages and MCP tool calls will appear here."
                        textFormat: Text.PlainText
                        font: DS.font.settingsCaption
                        color: pane.palette.ink3
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        delegate: HistoryFeedRow {
            required property var modelData
            required property int index
            x: 28
            width: pane.contentWidth
            item: modelData
            relativeTime: index < pane.relativeTimes.length ? pane.relativeTimes[index] : ""
        }
    }
}
