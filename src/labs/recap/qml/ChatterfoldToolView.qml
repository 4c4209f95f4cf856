import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Recap

// The recap's console pane, on black. Until a story is done it shows the lobby in a scroll area;
// then the story face: the black toolbar (Exit, Share, Export, Show in File Manager, Open in
// Browser, the Deep Read toggle, "Continue setup" in the recap-only edition, the status line)
// over the story page, which fills the visible area, and the Deep Read panel below it when the
// flag allows. `model` is a ChatterfoldPaneModel; `previewHost` the web view's host (none where
// the build has no web engine: the story face says so instead of showing the page);
// `deepReadPanel` the panel's model. It keeps no state of its own beyond the scroll position.
Rectangle {
    id: pane
    objectName: "chatterfoldToolView"
    property QtObject model: null
    property QtObject previewHost: null
    property QtObject deepReadPanel: null
    property url previewSource: "qrc:/qt/qml/Zarvo/Recap/web/ChatterfoldHTMLPreview.qml"
    property url deepReadSource: "qrc:/qt/qml/Zarvo/DeepRead/qml/ChatterfoldDeepReadPanel.qml"

    readonly property bool storyShown: model !== null && model.face === "story"
    readonly property bool deepReadShown: model !== null && model.deepReadEnabled && deepReadPanel !== null
    readonly property bool canPreview: model !== null && model.previewAvailable && previewHost !== null

    color: "black"
    implicitWidth: 900
    implicitHeight: 700

    Component.onCompleted: if (model) model.appear()

    // The lobby face.
    Flickable {
        id: lobbyScroll
        objectName: "chatterfoldLobbyScroll"
        anchors.fill: parent
        visible: !pane.storyShown
        contentWidth: width
        contentHeight: lobbyFace.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        ChatterfoldLobby {
            id: lobbyFace
            width: lobbyScroll.width
            height: implicitHeight
            lobby: pane.model ? pane.model.lobby : null
        }
    }

    // The story face.
    Item {
        id: storyFace
        objectName: "chatterfoldStoryFace"
        anchors.fill: parent
        visible: pane.storyShown

        Rectangle {
            id: toolbar
            objectName: "chatterfoldToolbar"
            width: parent.width
            height: toolbarRow.implicitHeight + 20
            color: "black"
            z: 1
            RowLayout {
                id: toolbarRow
                x: 16
                y: 10
                width: parent.width - 32
                spacing: 8
                Repeater {
                    model: pane.model ? pane.model.toolbarActions : []
                    delegate: KeldaraToolbarButton {
                        required property var modelData
                        readonly property bool fileAction: modelData.id === "share" || modelData.id === "export"
                        objectName: "chatterfoldAction_" + modelData.id
                        text: modelData.title
                        symbol: modelData.symbol
                        prominent: modelData.prominent
                        enabled: !fileAction || (pane.model !== null && pane.model.fileActionsEnabled)
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: modelData.title
                        onClicked: pane.model.trigger(modelData.id)
                    }
                }
                KeldaraToolbarButton {
                    objectName: "chatterfoldDeepReadToggle"
                    visible: pane.deepReadShown
                    prominent: true
                    text: pane.model ? pane.model.deepReadToggleTitle : ""
                    symbol: pane.model ? pane.model.deepReadToggleSymbol : ""
                    Accessible.name: pane.model ? pane.model.deepReadToggleAccessibleName : ""
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: pane.model ? pane.model.deepReadToggleTooltip : ""
                    onClicked: pane.model.toggleDeepRead()
                }
                KeldaraToolbarButton {
                    objectName: "chatterfoldToolbarContinueSetup"
                    visible: pane.model !== null && pane.model.continueSetupVisible
                    prominent: true
                    text: "Continue setup"
                    onClicked: pane.model.continueSetup()
                }
                Text {
                    objectName: "chatterfoldStatus"
                    Layout.leftMargin: 8
                    Layout.maximumWidth: 360
                    readonly property bool shown: pane.model !== null && pane.model.statusVisible
                    text: pane.model && pane.model.preview ? pane.model.preview.statusText : ""
                    textFormat: Text.PlainText
                    font: DS.systemFont(11, Font.Black)
                    color: pane.model ? pane.model.statusColor : "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    opacity: shown ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { enabled: !Appearance.reduceMotion; NumberAnimation { duration: 150 } }
                }
                // Keeps the items at the leading edge when the status is hidden.
                Item { Layout.fillWidth: true; Layout.minimumWidth: 0 }
            }
        }

        Flickable {
            id: storyScroll
            objectName: "chatterfoldStoryScroll"
            anchors.top: toolbar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            contentWidth: width
            contentHeight: storyColumn.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // The page takes the wheel while it is on screen; the bar moves between the sections.
            interactive: pane.deepReadShown
            ScrollBar.vertical: ScrollBar { policy: pane.deepReadShown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

            NumberAnimation {
                id: scrollAnimation
                target: storyScroll
                property: "contentY"
                duration: 300
                easing.type: Easing.InOutQuad
            }

            Column {
                id: storyColumn
                width: storyScroll.width

                Item {
                    id: story
                    objectName: "chatterfoldStory"
                    width: storyScroll.width
                    height: storyScroll.height
                    Loader {
                        id: previewLoader
                        objectName: "chatterfoldPreviewLoader"
                        anchors.fill: parent
                        active: pane.storyShown && pane.canPreview
                        Component.onCompleted: setSource(pane.previewSource, { host: pane.previewHost })
                    }
                    // Without the web engine the story cannot be drawn here.
                    Column {
                        objectName: "chatterfoldNoPreview"
                        visible: !pane.canPreview
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 56, 430)
                        spacing: 10
                        Text {
                            width: parent.width
                            text: "Your story is ready."
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            font: KeldaraPalette.serif(22, true)
                            color: "white"
                        }
                        Text {
                            objectName: "chatterfoldNoPreviewText"
                            width: parent.width
                            text: "This build of Zarvo has no web view, so the story can't be shown here. Open in Browser shows it in your browser."
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            font: DS.systemFont(12, Font.DemiBold)
                            color: Qt.rgba(1, 1, 1, 0.72)
                        }
                    }
                }

                Loader {
                    id: deepReadLoader
                    objectName: "chatterfoldDeepReadLoader"
                    width: storyScroll.width
                    active: pane.storyShown && pane.deepReadShown
                    Component.onCompleted: setSource(pane.deepReadSource, { host: pane.deepReadPanel })
                    onLoaded: item.width = Qt.binding(function() { return deepReadLoader.width })
                }
            }

            Connections {
                target: pane.model
                function onScrollRequested(anchor) {
                    const top = anchor === "deepRead" ? deepReadLoader.y : 0
                    const target = Math.max(0, Math.min(top, storyScroll.contentHeight - storyScroll.height))
                    scrollAnimation.stop()
                    if (Appearance.reduceMotion) {
                        storyScroll.contentY = target
                    } else {
                        scrollAnimation.to = target
                        scrollAnimation.start()
                    }
                }
            }
        }
    }
}
