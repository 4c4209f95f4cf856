import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.KeepTabs

// The Didov pane: the hero with the game, the auto-prioritize switch, the history notice, the
// watchlist ranked overdue first with the in-touch disclosure, and the recommendations. Always
// dark. `model` is the KeepTabsPaneModel; its controller and store do the work.
Rectangle {
    id: view
    objectName: "keepTabsView"
    property QtObject model
    // The Messages database access card's gate and the address-book card, given by the
    // application; either may be absent.
    property QtObject accessGate: null
    property QtObject contactsBanner: null
    readonly property var controller: model ? model.controller : null
    readonly property var store: model ? model.store : null
    readonly property bool reduceMotion: Appearance.reduceMotion
    readonly property color detailBackground: Arcade.background
    color: Arcade.background

    property ArcadeAsteroidsModel game: model ? model.createGame(view) : null

    // Each build of the screen starts its own state afresh, then shows it.
    Component.onCompleted: {
        if (!model)
            return
        model.screenBuilt()
        if (controller)
            controller.appeared()
    }
    Connections {
        target: view.model
        function onChanged() { view.model.syncFriends(view.game) }
    }

    component Card: Rectangle {
        radius: 8
        color: Arcade.panel
        border.width: 1
        border.color: Arcade.vectorDim
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            x: 24
            y: 24
            width: Math.min(940, scroller.width - 48)
            spacing: 22

            // The hero, with the access card the gate's own spacing below it.
            Column {
                width: parent.width
                ArcadeOrbitHero {
                    width: parent.width
                    game: view.game
                    markers: view.model ? view.model.markers : []
                    dueCount: view.model ? view.model.dueCount : 0
                    orbitCount: view.model ? view.model.orbitCount : 0
                    recommendedCount: view.model ? view.model.recommendedCount : 0
                    reduceMotion: view.reduceMotion
                    onRefresh: if (view.controller) view.controller.refresh()
                }
                ArcadeAccessCard {
                    width: parent.width
                    height: implicitHeight
                    gate: view.accessGate
                }
            }

            Card {
                objectName: "autoPrioritizeRow"
                width: parent.width
                height: autoColumn.implicitHeight + 28
                Column {
                    id: autoColumn
                    x: 14
                    y: 14
                    width: parent.width - 28 - autoSwitch.width - 12
                    spacing: 2
                    Text {
                        text: "Add overdue people to my priority queue"
                        textFormat: Text.PlainText
                        font: DS.font.settingsLabel
                        color: Arcade.text
                    }
                    Text {
                        width: parent.width
                        text: "When off, Didov still shows who's gone quiet here, but won't touch the Messages priority section."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: DS.font.settingsCaption
                        color: Arcade.text3
                    }
                }
                DSSwitch {
                    id: autoSwitch
                    objectName: "autoPrioritizeSwitch"
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    label: "Add overdue people to my priority queue"
                    // The screen is always dark, and the switch takes its teal.
                    pal: DS.palette(true)
                    onTint: Arcade.teal
                    isOn: view.store ? view.store.autoPrioritize : true
                    onEdited: (value) => { if (view.controller) view.controller.setAutoPrioritize(value) }
                }
            }

            Rectangle {
                objectName: "signalsUnavailableBanner"
                visible: view.controller ? !view.controller.signalsAvailable : false
                width: parent.width
                height: visible ? bannerRow.implicitHeight + 28 : 0
                radius: 8
                color: Qt.rgba(Arcade.amberDim.r, Arcade.amberDim.g, Arcade.amberDim.b, 0.72)
                border.width: 1
                border.color: Qt.rgba(Arcade.amber.r, Arcade.amber.g, Arcade.amber.b, 0.45)
                Row {
                    id: bannerRow
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10
                    DSSymbol { id: bannerIcon; symbol: "info.circle.fill"; size: 14; color: Arcade.amber }
                    Text {
                        id: bannerText
                        width: parent.width - bannerIcon.width - parent.spacing
                        text: KeepTabsTexts.historyUnavailable
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: DS.font.settingsCaption
                        color: Arcade.text2
                    }
                }
            }

            // What the watchlist's file went through: a file set aside, people left out of it,
            // a save that did not happen. It stays until a later load or save goes well.
            Rectangle {
                id: storeErrorNotice
                objectName: "storeErrorNotice"
                readonly property string message: view.store && view.store.lastError ? view.store.lastError : ""
                visible: message.length > 0
                width: parent.width
                height: visible ? storeErrorRow.implicitHeight + 28 : 0
                radius: 8
                color: Qt.rgba(Arcade.amberDim.r, Arcade.amberDim.g, Arcade.amberDim.b, 0.72)
                border.width: 1
                border.color: Qt.rgba(Arcade.amber.r, Arcade.amber.g, Arcade.amber.b, 0.45)
                Row {
                    id: storeErrorRow
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10
                    DSSymbol { symbol: "exclamationmark.triangle.fill"; size: 14; color: Arcade.amber }
                    Text {
                        objectName: "storeErrorText"
                        width: parent.width - 24
                        text: storeErrorNotice.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: DS.font.settingsCaption
                        color: Arcade.text2
                    }
                }
            }

            Column {
                objectName: "watchlistSection"
                width: parent.width
                spacing: 10
                ArcadeSectionLabel { width: parent.width; text: "YOUR ORBIT"; count: view.model ? view.model.orbitCount : 0 }
                Card {
                    objectName: "emptyWatchlistCard"
                    visible: view.model ? view.model.orbitCount === 0 : true
                    width: parent.width
                    height: visible ? emptyColumn.implicitHeight + 32 : 0
                    Column {
                        id: emptyColumn
                        x: 16
                        y: 16
                        spacing: 6
                        Text { text: "No one in your orbit yet."; textFormat: Text.PlainText; font: DS.font.settingsLabel; color: Arcade.text }
                        Text { text: "Add someone from the recommendations below, or search your Contacts."; textFormat: Text.PlainText; font: DS.font.settingsCaption; color: Arcade.text3 }
                    }
                }
                Repeater {
                    model: view.model ? view.model.attention : []
                    delegate: KeepTabsWatchlistRow {
                        required property var modelData
                        width: content.width
                        entry: modelData
                        paneModel: view.model
                        onOpen: view.model.openConversation(modelData.handle)
                        onSnoozeRequested: view.controller.snooze(modelData.canonicalKey)
                        onUnsnoozeRequested: view.controller.unsnooze(modelData.canonicalKey)
                        onRemoveRequested: view.controller.remove(modelData.canonicalKey)
                        onFrequencyChosen: (days) => view.controller.setFrequency(modelData.canonicalKey, days)
                    }
                }
                Row {
                    objectName: "allCaughtUp"
                    visible: view.model ? view.model.attention.length === 0 && view.model.inTouch.length > 0 : false
                    spacing: 8
                    topPadding: 6
                    bottomPadding: 6
                    ArcadeStatusGlyph { status: "inTouch"; shape: 2 }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "You're all caught up. Everyone's within their cadence."
                        textFormat: Text.PlainText
                        font: DS.font.settingsCaption
                        color: Arcade.text2
                    }
                }
                Item {
                    objectName: "inTouchDisclosure"
                    visible: view.model ? view.model.inTouch.length > 0 : false
                    width: parent.width
                    height: visible ? 26 : 0
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 7
                        Text {
                            text: "›"
                            rotation: view.model && view.model.showInTouch ? 90 : 0
                            font: DS.systemFont(13, Font.Bold)
                            color: Arcade.text3
                        }
                        Text { text: "In touch"; textFormat: Text.PlainText; font: DS.font.settingsLabel; color: Arcade.text2 }
                        Rectangle {
                            width: countText.implicitWidth + 12
                            height: countText.implicitHeight + 4
                            radius: height / 2
                            color: Arcade.control
                            Text { id: countText; anchors.centerIn: parent; text: view.model ? String(view.model.inTouch.length) : "0"; font: DS.font.chip; color: Arcade.text3 }
                        }
                    }
                    MouseArea {
                        id: disclosureArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: view.model.showInTouch = !view.model.showInTouch
                    }
                    ToolTip.visible: disclosureArea.containsMouse
                    ToolTip.delay: 500
                    ToolTip.text: view.model && view.model.showInTouch ? "Hide the people you're in touch with"
                                                                       : "Show the people you're in touch with"
                }
                Row {
                    objectName: "inTouchSortRow"
                    visible: view.model ? view.model.showInTouch && view.model.inTouch.length > 0 : false
                    spacing: 6
                    leftPadding: 2
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "SORT"; font: DS.font.monoMicro; color: Arcade.text3 }
                    Repeater {
                        model: [ { title: "A–Z", value: "alphabetical", tip: "Sort A–Z by name" },
                                 { title: "Frequency", value: "frequency", tip: "Sort by how often you reach out" } ]
                        delegate: Rectangle {
                            required property var modelData
                            readonly property bool selected: view.model && view.model.inTouchSort === modelData.value
                            width: chipText.implicitWidth + 18
                            height: chipText.implicitHeight + 6
                            radius: height / 2
                            color: selected ? Arcade.teal : Arcade.control
                            Text { id: chipText; anchors.centerIn: parent; text: modelData.title; font: DS.font.chip; color: parent.selected ? Arcade.background : Arcade.text2 }
                            objectName: "sortChip_" + modelData.value
                            ToolTip.visible: chipArea.containsMouse
                            ToolTip.delay: 500
                            ToolTip.text: modelData.tip
                            MouseArea { id: chipArea; anchors.fill: parent; hoverEnabled: true; onClicked: view.model.inTouchSort = modelData.value }
                        }
                    }
                }
                Repeater {
                    model: view.model && view.model.showInTouch ? view.model.inTouch : []
                    delegate: KeepTabsWatchlistRow {
                        required property var modelData
                        width: content.width
                        entry: modelData
                        paneModel: view.model
                        onOpen: view.model.openConversation(modelData.handle)
                        onSnoozeRequested: view.controller.snooze(modelData.canonicalKey)
                        onUnsnoozeRequested: view.controller.unsnooze(modelData.canonicalKey)
                        onRemoveRequested: view.controller.remove(modelData.canonicalKey)
                        onFrequencyChosen: (days) => view.controller.setFrequency(modelData.canonicalKey, days)
                    }
                }
            }

            Column {
                id: recommendations
                objectName: "recommendationsSection"
                readonly property string state_: view.controller ? view.controller.recommendState : "idle"
                readonly property var fresh: view.model ? view.model.freshRecommendations : []
                // The cadence picked on each row, by recommendation id: the rows are made again
                // whenever the list changes, and a pick must outlive that.
                property var pickedCadence: ({})
                visible: state_ === "idle" || state_ === "loading"
                         || (state_ === "failed" && view.controller.signalsAvailable)
                         || (state_ === "loaded" && fresh.length > 0)
                width: parent.width
                spacing: 10
                ArcadeSectionLabel {
                    width: parent.width
                    text: "RECOMMENDED TO ADD"
                    count: parent.state_ === "loaded" ? parent.fresh.length : undefined
                }
                Row {
                    visible: parent.state_ === "idle" || parent.state_ === "loading"
                    padding: 14
                    spacing: 8
                    BusyIndicator { width: 16; height: 16; running: parent.visible }
                    Text { objectName: "recommendationsLoading"; anchors.verticalCenter: parent.verticalCenter; text: "Finding people you text and call the most…"; textFormat: Text.PlainText; font: DS.font.settingsCaption; color: Arcade.text3 }
                }
                Text {
                    objectName: "recommendationsFailure"
                    visible: parent.state_ === "failed"
                    text: view.controller ? view.controller.recommendFailure : ""
                    textFormat: Text.PlainText
                    font: DS.font.settingsCaption
                    color: Arcade.text3
                }
                Repeater {
                    model: parent.state_ === "loaded" ? parent.fresh : []
                    delegate: KeepTabsRecommendationRow {
                        required property var modelData
                        width: content.width
                        recommendation: modelData
                        paneModel: view.model
                        frequencyDays: recommendations.pickedCadence[modelData.id] || modelData.startFrequencyDays || 7
                        onCadencePicked: (days) => recommendations.pickedCadence[modelData.id] = days
                        onAddRequested: (days) => view.controller.addRecommendation(modelData.id, days)
                        onDismissRequested: view.controller.dismissRecommendationById(modelData.id)
                    }
                }
            }

            KeepTabsManualAddSection {
                width: parent.width
                model: view.model
                contactsBanner: view.contactsBanner
            }
        }
    }
}
