import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Permissions
import Zarvo.DontGhost

// The Don't Ghost pane: the access card over the header with the scan button, the status card
// with the AI boost switch, then the cards (a Repeater over rows keyed by the suggestions'
// identities, so a card lives as long as its suggestion and the reply being typed is never
// rebuilt) or the empty state. `model` is the run's controller; the view only draws and forwards.
Rectangle {
    id: view
    objectName: "dontGhostView"
    property var model: null
    // The Messages database access card's gate; none hides the card.
    property QtObject accessGate: null
    // The run's review bubble host, for a card's inline staged draft.
    property QtObject bubbleHost: null
    property int visibleLimit: 25
    property string expandedId: ""
    readonly property bool dark: Appearance.dark
    // The console takes the top colour of the canvas for the window and the rail.
    readonly property color detailBackground: Casper.canvasTop(dark)
    readonly property bool busy: model ? (model.isBusy || model.isLoadingCache) : false
    readonly property int totalCount: model ? model.suggestionIds.length : 0
    // The cards shown, changed in place so that a card lives as long as its suggestion.
    readonly property DontGhostCardRows cardRows: DontGhostCardRows {
        ids: view.model ? view.model.suggestionIds : []
        limit: view.visibleLimit
        // A card that goes fades out first, unless the desktop asks for reduced motion.
        holdsLeaving: !Appearance.reduceMotion
    }
    gradient: Gradient {
        GradientStop { position: 0; color: Casper.canvasTop(view.dark) }
        GradientStop { position: 1; color: Casper.canvasBottom(view.dark) }
    }

    // The list moves when its suggestions change (one goes, one comes, the order changes): for
    // a moment after that the cards slide to their new places instead of jumping. Text typed
    // into a card, or a card opening, never starts it.
    readonly property string suggestionKey: model ? model.suggestionIds.join("\n") : ""
    property bool listMoving: false
    onSuggestionKeyChanged: {
        if (Appearance.reduceMotion)
            return
        listMoving = true
        listMoveEnd.restart()
    }
    Timer {
        id: listMoveEnd
        interval: 400
        onTriggered: view.listMoving = false
    }

    Component.onCompleted: if (model) model.appear()
    // A key saved in Settings, or another model chosen there, shows when the user comes back.
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive && view.model)
                view.model.recheckAILines()
        }
    }

    function toggleExpanded(id) {
        expandedId = expandedId === id ? "" : id
    }

    ScrollView {
        id: scroll
        objectName: "dontGhostScroller"
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        ColumnLayout {
            x: 24
            width: scroll.availableWidth - 48
            spacing: 18

            Item { Layout.preferredHeight: 6 }

            PermissionGateCard {
                objectName: "dontGhostAccessCard"
                Layout.fillWidth: true
                gate: view.accessGate
            }

            // Header.
            RowLayout {
                Layout.fillWidth: true
                spacing: 14
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        text: "Don't Ghost"
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        font: Casper.title
                        color: Casper.ink(view.dark)
                    }
                    Text {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        font: Casper.caption
                        color: Casper.ink3(view.dark)
                        text: "Find 1:1 iMessage and WhatsApp threads worth a nudge: replies you still owe, plus quiet conversations where you wrote last and a check-in would feel natural. AI reviews recent excerpts only when a saved API key is available; dismissals store thread metadata, not message bodies."
                    }
                }
                CasperButton {
                    objectName: "dontGhostScanButton"
                    variant: "primary"
                    symbol: "magnifyingglass"
                    text: "Look for ghosts"
                    enabled: view.model ? !view.model.isBusy : false
                    onClicked: {
                        view.visibleLimit = 25
                        view.expandedId = ""
                        view.model.refresh()
                    }
                }
            }

            // Status card.
            CasperCard {
                objectName: "dontGhostStatusCard"
                Layout.fillWidth: true
                implicitHeight: statusRow.implicitHeight + 32
                RowLayout {
                    id: statusRow
                    width: parent ? parent.width : 0
                    spacing: 10
                    BusyIndicator {
                        objectName: "dontGhostBusy"
                        Layout.alignment: Qt.AlignTop
                        visible: view.busy
                        running: view.busy
                        implicitWidth: 18
                        implicitHeight: 18
                    }
                    DSSymbol {
                        objectName: "dontGhostStatusIcon"
                        Layout.alignment: Qt.AlignTop
                        visible: !view.busy
                        symbol: view.model && view.model.hasKey ? "sparkles" : "exclamationmark.triangle.fill"
                        size: 15
                        color: view.model && view.model.hasKey ? Casper.spectral(view.dark) : Appearance.palette.amber
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Text {
                            objectName: "dontGhostStatusLabel"
                            text: view.model ? view.model.statusLabel : ""
                            textFormat: Text.PlainText
                            font: Casper.label
                            color: Casper.ink(view.dark)
                        }
                        Text {
                            objectName: "dontGhostStatusSubtitle"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            font: Casper.caption
                            color: Casper.ink3(view.dark)
                            text: view.model ? view.model.statusSubtitle : ""
                        }
                        Text {
                            objectName: "dontGhostCostLine"
                            visible: text.length > 0
                            text: view.model ? view.model.costLine : ""
                            textFormat: Text.PlainText
                            font: DS.font.monoMicro
                            color: Casper.ink3(view.dark)
                        }
                    }
                    RowLayout {
                        objectName: "dontGhostBoost"
                        Layout.alignment: Qt.AlignTop
                        visible: view.model ? view.model.hasKey : false
                        spacing: 6
                        Text {
                            text: "AI boost"
                            textFormat: Text.PlainText
                            font: Casper.caption
                            color: Casper.ink2(view.dark)
                        }
                        DSSwitch {
                            id: boostSwitch
                            objectName: "dontGhostBoostSwitch"
                            label: "AI boost"
                            isOn: view.model ? view.model.boostEnabled : false
                            onEdited: value => view.model.boostEnabled = value
                            hoverEnabled: true
                            ToolTip.visible: hovered
                            ToolTip.text: "On: an LLM refines which threads surface (uses your API key). Off: ranking is fully on-device, no key or cost."
                        }
                    }
                }
            }

            // The cards.
            Column {
                objectName: "dontGhostCards"
                Layout.fillWidth: true
                spacing: 14
                // Cards that are fading out still count here: the empty state waits for them.
                visible: cardRepeater.count > 0
                // A card that comes fades in, one that goes fades out (the card does that), and
                // the others slide aside (ease-out, 0.35 s).
                add: Transition {
                    enabled: !Appearance.reduceMotion
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 350; easing.type: Easing.OutQuad }
                }
                move: Transition {
                    enabled: view.listMoving && !Appearance.reduceMotion
                    NumberAnimation { property: "y"; duration: 350; easing.type: Easing.OutQuad }
                    // A card pushed aside while it was still coming in ends fully shown.
                    NumberAnimation { property: "opacity"; to: 1; duration: 350 }
                }
                Repeater {
                    id: cardRepeater
                    model: view.cardRows
                    delegate: DontGhostSuggestionCard {
                        required property string cardId
                        required property bool leaving
                        going: leaving
                        width: parent ? parent.width : 0
                        pane: view.model
                        bubbleHost: view.bubbleHost
                        suggestionId: cardId
                        expanded: view.expandedId === cardId
                        onToggle: view.toggleExpanded(cardId)
                        onGone: {
                            view.listMoving = true
                            listMoveEnd.restart()
                            view.cardRows.release(cardId)
                        }
                    }
                }
                CasperButton {
                    objectName: "dontGhostShowMore"
                    visible: view.cardRows.count < view.totalCount
                    variant: "secondary"
                    compact: true
                    symbol: "chevron.down"
                    text: "Show more"
                    onClicked: view.visibleLimit += 25
                }
            }

            // Empty state.
            CasperCard {
                objectName: "dontGhostEmptyState"
                visible: cardRepeater.count === 0
                Layout.fillWidth: true
                Layout.maximumWidth: 620
                implicitHeight: emptyColumn.implicitHeight + 60
                padding: 0
                ColumnLayout {
                    id: emptyColumn
                    x: 24
                    y: 30
                    width: parent ? parent.width - 48 : 0
                    spacing: 12
                    RowLayout {
                        visible: view.busy
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 8
                        BusyIndicator { running: view.busy; implicitWidth: 16; implicitHeight: 16 }
                        Text {
                            objectName: "dontGhostBusyTitle"
                            text: view.model ? view.model.emptyTitle : ""
                            textFormat: Text.PlainText
                            font: Casper.label
                            color: Casper.ink(view.dark)
                        }
                    }
                    CasperGhostView {
                        objectName: "dontGhostEmptyGhost"
                        visible: !view.busy
                        Layout.alignment: Qt.AlignHCenter
                        Layout.bottomMargin: 2
                        size: 58
                        amplitude: 4
                    }
                    Text {
                        objectName: "dontGhostEmptyTitle"
                        visible: !view.busy
                        Layout.alignment: Qt.AlignHCenter
                        text: view.model ? view.model.emptyTitle : ""
                        textFormat: Text.PlainText
                        font: Casper.label
                        color: Casper.ink(view.dark)
                    }
                    Text {
                        objectName: "dontGhostEmptyMessage"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        font: Casper.body
                        color: Casper.ink3(view.dark)
                        text: view.model ? view.model.emptyMessage : ""
                    }
                }
            }

            Item { Layout.preferredHeight: 6 }
        }
    }
}
