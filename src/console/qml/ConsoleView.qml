import QtQuick
import QtQuick.Window
import Zarvo.Design

// The console window's content: the title band, the banner slot, and the detail pane with the
// icon rail laid over its leading edge (a 60 pt column stays reserved under the collapsed rail,
// so the expanded rail covers part of the pane instead of pushing it aside). The pane follows
// the normalised selection and is rebuilt whenever it changes, so each visit starts afresh.
// `controller` is the ConsoleController (or an object of the same shape).
Rectangle {
    id: console_
    objectName: "consoleView"

    property var controller
    // A colour a pane asks the whole console to take (the window background and the rail): the
    // pane on show publishes it as its own `detailBackground` property; none returns to the
    // shell's content colour.
    readonly property color detailBackground: detail.item && detail.item.detailBackground !== undefined
                                              ? detail.item.detailBackground : "transparent"
    // Optional slots: the control-manifest banner and the cover shown while an update is required.
    property Component banner: null
    property Component updateRequiredCover: null
    property bool updateRequired: false
    // Panes supplied by other areas, by pane name ("messages", "drafts", ...) and, for a tool's
    // pane, by the tool's id ("keepTabs", ...); the console shows a pane naming its tool for every
    // pane not given here.
    property var paneComponents: ({})
    // Drawn as if the pointer rested on this rail row (gallery states).
    property string previewHoveredItem: ""
    // Panes are built in slices between frames instead of at once: the console draws first and
    // the pane appears when it is ready, so building a large pane never holds up the window.
    property bool asynchronousPanes: false

    readonly property var palette: Appearance.palette
    readonly property bool hasDetailBackground: detailBackground.a > 0
    readonly property color shellColor: hasDetailBackground ? detailBackground : palette.zarvoShellContent
    readonly property bool railExpanded: controller && controller.rail ? controller.rail.expanded : false
    readonly property string paneKey: controller ? controller.normalizedSelection : ""
    // Where the pane on show is looked up: a tool's pane under its tool id, every other pane under
    // its name.
    readonly property string paneLookupKey: !controller ? ""
        : controller.pane === "tool" && controller.paneToolId ? controller.paneToolId : controller.pane

    implicitWidth: 1240
    implicitHeight: 820
    color: shellColor

    Component.onCompleted: {
        if (controller && controller.bindWindowAppearance && Window.window)
            controller.bindWindowAppearance(Window.window)
        if (controller && controller.appeared)
            controller.appeared()
    }

    Column {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: titleBand
            objectName: "consoleTitleBand"
            width: parent.width
            height: 28
            color: console_.shellColor
            Text {
                anchors.centerIn: parent
                text: "Zarvo"
                textFormat: Text.PlainText
                font: DS.systemFont(12, Font.DemiBold)
                color: console_.palette.zarvoShellMuted
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: console_.palette.zarvoShellLine
            }
        }

        Loader {
            id: bannerLoader
            width: parent.width
            active: console_.banner !== null
            sourceComponent: console_.banner
        }

        Item {
            id: split
            width: parent.width
            height: parent.height - titleBand.height - (bannerLoader.item ? bannerLoader.height : 0)

            Rectangle {
                id: detailArea
                x: 60
                width: parent.width - 60
                height: parent.height
                color: console_.palette.zarvoShellContent
                clip: true

                Loader {
                    id: detail
                    objectName: "consoleDetail"
                    anchors.fill: parent
                    property string key: ""
                    asynchronous: console_.asynchronousPanes
                    // A pane being built has its items before their values: it shows once whole.
                    visible: status === Loader.Ready
                    sourceComponent: null
                    opacity: 1
                    scale: 1
                }

                Connections {
                    target: console_
                    function onPaneKeyChanged() { Qt.callLater(detailArea.rebuildAnimated) }
                }
                Connections {
                    target: console_.controller
                    ignoreUnknownSignals: true
                    function onRouteChanged() {
                        Qt.callLater(detailArea.rebuildAnimated)
                    }
                }
                Component.onCompleted: rebuild(false)

                function rebuildAnimated() {
                    if (console_.controller && detail.key !== console_.paneKey + "|" + console_.controller.pane)
                        rebuild(true)
                }

                function rebuild(animated) {
                    if (!console_.controller)
                        return
                    detail.key = console_.paneKey + "|" + console_.controller.pane
                    const pane = console_.paneLookupKey
                    const sources = console_.controller.paneSources
                    detail.sourceComponent = null
                    detail.source = ""
                    if (sources && sources[pane] !== undefined)
                        detail.setSource(sources[pane], Object.assign({ "model": console_.controller.paneModels[pane] },
                                                                      (console_.controller.paneProperties || {})[pane] || {}))
                    else
                        detail.sourceComponent = console_.componentFor(pane)
                    if (animated && !Appearance.reduceMotion) {
                        detail.opacity = 0
                        detail.scale = 0.985
                        paneIn.restart()
                    } else if (animated) {
                        detail.scale = 1
                        detail.opacity = 0
                        fadeIn.restart()
                    } else {
                        detail.opacity = 1
                        detail.scale = 1
                    }
                }

                ParallelAnimation {
                    id: paneIn
                    NumberAnimation { target: detail; property: "opacity"; to: 1; duration: 180; easing.type: Easing.InOutQuad }
                    NumberAnimation { target: detail; property: "scale"; to: 1; duration: 180; easing.type: Easing.InOutQuad }
                }
                NumberAnimation {
                    id: fadeIn
                    target: detail; property: "opacity"; to: 1; duration: 150; easing.type: Easing.InOutQuad
                }
            }

            IconRail {
                id: rail
                // Drawn over the pane, but read and reached with Tab before it.
                z: 1
                Component.onCompleted: ReadingOrder.placeBefore(rail, detailArea)
                height: parent.height
                width: console_.railExpanded ? 230 : 60
                controller: console_.controller
                background: console_.shellColor
                previewHoveredItem: console_.previewHoveredItem
                Behavior on width {
                    enabled: !Appearance.reduceMotion
                    NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
                }
            }
        }
    }

    // The window's inner edge.
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(console_.palette.ink.r, console_.palette.ink.g, console_.palette.ink.b, 0.12)
        antialiasing: true
    }

    Loader {
        anchors.fill: parent
        active: console_.updateRequired && console_.updateRequiredCover !== null
        sourceComponent: console_.updateRequiredCover
    }

    Loader {
        id: aboutLoader
        objectName: "aboutLoader"
        anchors.fill: parent
        active: console_.controller ? console_.controller.aboutShown === true : false
        sourceComponent: AboutBox {
            version: console_.controller ? console_.controller.aboutVersion : ""
            onDismissed: console_.controller.dismissAbout()
        }
    }

    // F6 and Shift+F6 move the keyboard between the rail and the parts of the pane on show (the
    // pane may name them as its `focusRegions`, the Messages pane its list and its detail).
    Shortcut {
        sequences: ["F6"]
        onActivated: console_.cycleFocusRegion(1)
    }
    Shortcut {
        sequences: ["Shift+F6"]
        onActivated: console_.cycleFocusRegion(-1)
    }
    function focusRegions() {
        const pane = detail.item
        const parts = pane && pane.focusRegions !== undefined ? pane.focusRegions : [pane]
        return [rail].concat(parts.filter(part => part && part.visible))
    }
    function within(item, region) {
        for (let up = item; up; up = up.parent) {
            if (up === region)
                return true
        }
        return false
    }
    function cycleFocusRegion(step) {
        const regions = focusRegions()
        const focused = Window.activeFocusItem
        let at = -1
        for (let i = 0; i < regions.length; ++i) {
            if (focused && within(focused, regions[i]))
                at = i
        }
        const start = at < 0 ? (step > 0 ? 0 : regions.length - 1) : at + step
        for (let n = 0; n < regions.length; ++n) {
            const region = regions[((start + n * step) % regions.length + regions.length) % regions.length]
            if (focusRegion(region))
                return
        }
    }
    // The region's selected rail row, else its first control in Tab order; false when it has none.
    function focusRegion(region) {
        if (region === rail) {
            const row = findNamed(rail, "railRow:" + console_.paneKey)
            if (row && row.visible) {
                row.forceActiveFocus(Qt.TabFocusReason)
                return true
            }
        }
        if (region.activeFocusOnTab && region.visible && region.enabled) {
            region.forceActiveFocus(Qt.TabFocusReason)
            return true
        }
        const first = region.nextItemInFocusChain(true)
        if (first && first !== region && within(first, region)) {
            first.forceActiveFocus(Qt.TabFocusReason)
            return true
        }
        return false
    }
    function findNamed(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function componentFor(pane) {
        if (paneComponents[pane] !== undefined)
            return paneComponents[pane]
        if (pane === "history")
            return historyPane
        if (pane === "scheduled")
            return scheduledPane
        return placeholderPane
    }

    Component {
        id: historyPane
        HistoryPane { controller: console_.controller }
    }
    Component {
        id: scheduledPane
        ScheduledPane { controller: console_.controller }
    }
    Component {
        id: placeholderPane
        ToolPlaceholderPane {
            title: console_.controller ? console_.controller.paneTitle : ""
            symbol: console_.controller ? console_.controller.paneSymbol : ""
            summary: console_.controller ? console_.controller.paneSummary : ""
        }
    }
}
