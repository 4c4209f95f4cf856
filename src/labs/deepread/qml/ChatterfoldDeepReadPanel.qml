import QtQuick
import Zarvo.DeepRead
import QtQuick.Controls.Basic
import Zarvo.Design

// The collapsible Deep Read strip beneath the recap story: its header, and while open the body
// for the controller's state (the invitation, the progress line, the failure with a retry, or
// the four insight cards). Always dark. It takes its controller (`state`, `isBusy`,
// `generate(force)`) and the host model (`expanded`, `costLine`, `readAge`, `showsTeeUps`,
// `privacyLine`, `openItem(item)`); it keeps no state of its own.
Rectangle {
    id: panel
    objectName: "deepReadPanel"
    property QtObject controller: host ? host.controller : null
    property QtObject host

    readonly property string stateKind: controller ? controller.stateKind : "idle"
    readonly property bool expanded: host ? host.expanded : true
    readonly property bool busy: controller ? controller.isBusy : false
    readonly property var insights: controller ? controller.insights : ({})

    implicitWidth: 820
    implicitHeight: frame.implicitHeight
    color: DeepReadPalette.bg
    clip: true

    Component.onCompleted: if (host && host.appear) host.appear()

    Column {
        id: frame
        width: panel.width
        spacing: 0

        Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.1) }

        // The header row: the whole row toggles the panel; "Regenerate" inside it does not.
        Item {
            id: header
            objectName: "deepReadHeader"
            width: parent.width
            implicitHeight: headerRow.implicitHeight + 20
            height: implicitHeight
            Accessible.role: Accessible.Button
            Accessible.name: "Deep Read"
            Accessible.description: panel.expanded ? "Expanded" : "Collapsed"
            Accessible.onPressAction: panel.toggle()

            MouseArea {
                objectName: "deepReadHeaderArea"
                anchors.fill: parent
                onClicked: panel.toggle()
            }

            Row {
                id: headerRow
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32
                spacing: 10

                Text {
                    id: kicker
                    anchors.verticalCenter: parent.verticalCenter
                    text: "DEEP READ"
                    textFormat: Text.PlainText
                    font.family: DeepReadPalette.mono
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.4
                    color: DeepReadPalette.accent
                }
                Text {
                    id: subtitle
                    anchors.verticalCenter: parent.verticalCenter
                    text: "What the numbers say about you."
                    textFormat: Text.PlainText
                    font.family: DeepReadPalette.serif
                    font.italic: true
                    font.pixelSize: 13
                    color: DeepReadPalette.paper
                }
                Item {
                    width: Math.max(0, headerRow.width - kicker.width - subtitle.width - trailing.width
                                    - headerRow.spacing * 3)
                    height: 1
                }
                Row {
                    id: trailing
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Text {
                        objectName: "deepReadAge"
                        visible: panel.expanded && panel.stateKind === "ready"
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.host ? panel.host.readAge : ""
                        textFormat: Text.PlainText
                        font.family: DeepReadPalette.mono
                        font.pixelSize: 9
                        font.weight: Font.Medium
                        color: DeepReadPalette.soft
                    }
                    DeepReadLinkButton {
                        objectName: "deepReadRegenerate"
                        visible: panel.expanded && panel.stateKind === "ready"
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: !panel.busy
                        text: "Regenerate"
                        symbol: "arrow.clockwise"
                        symbolFirst: true
                        accessibleName: "Regenerate Deep Read"
                        onClicked: panel.controller.generate(true)
                    }
                    DSSymbol {
                        objectName: "deepReadChevron"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "chevron.down"
                        size: 10
                        weight: Font.Bold
                        color: DeepReadPalette.soft
                        rotation: panel.expanded ? 0 : 180
                        Behavior on rotation {
                            enabled: !Appearance.reduceMotion
                            NumberAnimation { duration: 160; easing.type: Easing.InOutQuad }
                        }
                    }
                }
            }
        }

        Item {
            id: body
            objectName: "deepReadBody"
            visible: panel.expanded
            width: parent.width
            height: visible ? content.height + 14 : 0

            Loader {
                id: content
                x: 16
                width: parent.width - 32
                sourceComponent: {
                    switch (panel.stateKind) {
                    case "loading": return loadingView
                    case "ready": return readyView
                    case "failed": return failedView
                    default: return emptyView
                    }
                }
            }
        }
    }

    function toggle() {
        if (panel.host)
            panel.host.expanded = !panel.expanded
    }

    Component {
        id: privacyLine
        Text {
            objectName: "deepReadPrivacyLine"
            text: panel.host ? panel.host.privacyLine : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: DeepReadPalette.mono
            font.pixelSize: 9
            font.weight: Font.Medium
            color: Qt.rgba(DeepReadPalette.soft.r, DeepReadPalette.soft.g, DeepReadPalette.soft.b,
                           DeepReadPalette.soft.a * 0.9)
        }
    }

    Component {
        id: emptyView
        Item {
            objectName: "deepReadEmpty"
            implicitHeight: Math.max(explain.implicitHeight, run.implicitHeight) + 2
            Column {
                id: explain
                y: 2
                width: parent.width - run.width - 28
                spacing: 6
                Text {
                    width: parent.width
                    text: "The story above is deterministic math. This part actually reasons: your voice's signature, your ghosting profile, your vibe, your rorivazir score."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: DeepReadPalette.paper
                }
                Text {
                    objectName: "deepReadCostLine"
                    width: parent.width
                    visible: text.length > 0
                    text: panel.host ? panel.host.costLine : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: DeepReadPalette.mono
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: DeepReadPalette.soft
                }
                Loader { width: parent.width; sourceComponent: privacyLine }
            }
            DeepReadPillButton {
                id: run
                objectName: "deepReadRun"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                prominent: true
                text: "Run Deep Read"
                symbol: "sparkles"
                onClicked: panel.controller.generate(false)
            }
        }
    }

    Component {
        id: loadingView
        Item {
            objectName: "deepReadLoading"
            implicitHeight: Math.max(spinner.height, loadingText.implicitHeight) + 20
            TranscriptSpinner {
                id: spinner
                y: 10
                size: 16
                color: DeepReadPalette.paper
            }
            Text {
                id: loadingText
                objectName: "deepReadLoadingText"
                x: spinner.width + 10
                anchors.verticalCenter: spinner.verticalCenter
                text: panel.controller ? panel.controller.stateText : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                width: parent.width - x
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: DeepReadPalette.paper
            }
        }
    }

    Component {
        id: failedView
        Item {
            objectName: "deepReadFailed"
            implicitHeight: Math.max(failText.implicitHeight, retry.implicitHeight) + 12
            DSSymbol {
                id: warning
                y: 6
                symbol: "exclamationmark.triangle.fill"
                size: 12
                color: "#FF9500"
            }
            Text {
                id: failText
                objectName: "deepReadFailedText"
                x: warning.width + 8
                y: 6
                width: parent.width - x - retry.width - 12
                text: panel.controller ? panel.controller.stateText : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: DeepReadPalette.paper
            }
            DeepReadPillButton {
                id: retry
                objectName: "deepReadRetry"
                anchors.right: parent.right
                y: 6
                prominent: true
                text: "Try again"
                onClicked: panel.controller.generate(true)
            }
        }
    }

    Component {
        id: readyView
        Column {
            objectName: "deepReadReady"
            spacing: 10
            readonly property var traits: panel.insights.traits || []
            readonly property int score: panel.insights.score || 0
            Row {
                id: cards
                width: parent.width
                spacing: 10
                readonly property real cardWidth: (width - spacing * 3) / 4
                readonly property real cardHeight: Math.max(voice.implicitHeight, ghost.implicitHeight,
                                                            vibe.implicitHeight, severed.implicitHeight)

                DeepReadInsightCard {
                    id: voice
                    objectName: "deepReadVoiceCard"
                    width: cards.cardWidth
                    height: cards.cardHeight
                    kicker: "voice signature"
                    teeUpText: "Build your Style"
                    teeUpItem: "vadivozArire"
                    showsTeeUp: panel.host ? panel.host.showsTeeUps : false
                    onTeeUp: (item) => panel.host.openItem(item)
                    Column {
                        width: parent.width
                        spacing: 4
                        Repeater {
                            model: Math.min(3, (panel.insights.traits || []).length)
                            DeepReadPrimaryText {
                                required property int index
                                objectName: "deepReadTrait"
                                width: parent.width
                                lines: 1
                                text: panel.insights.traits[index]
                            }
                        }
                        DeepReadSecondaryText { width: parent.width; text: panel.insights.summary || "" }
                    }
                }
                DeepReadInsightCard {
                    id: ghost
                    objectName: "deepReadGhostingCard"
                    width: cards.cardWidth
                    height: cards.cardHeight
                    kicker: "ghosting profile"
                    teeUpText: "Open Don't Ghost"
                    teeUpItem: "dontGhost"
                    showsTeeUp: panel.host ? panel.host.showsTeeUps : false
                    onTeeUp: (item) => panel.host.openItem(item)
                    Column {
                        width: parent.width
                        spacing: 4
                        DeepReadPrimaryText { width: parent.width; text: panel.insights.headline || "" }
                        DeepReadSecondaryText { width: parent.width; text: panel.insights.roast || "" }
                    }
                }
                DeepReadInsightCard {
                    id: vibe
                    objectName: "deepReadVibeCard"
                    width: cards.cardWidth
                    height: cards.cardHeight
                    kicker: "your vibe"
                    teeUpText: "Explore Texting Analytics"
                    teeUpItem: "textingAnalytics"
                    showsTeeUp: panel.host ? panel.host.showsTeeUps : false
                    onTeeUp: (item) => panel.host.openItem(item)
                    Column {
                        width: parent.width
                        spacing: 4
                        DeepReadPrimaryText {
                            width: parent.width
                            pointSize: 15
                            color: DeepReadPalette.accent
                            text: panel.insights.archetype || ""
                        }
                        DeepReadSecondaryText { width: parent.width; text: panel.insights.evidence || "" }
                    }
                }
                DeepReadInsightCard {
                    id: severed
                    objectName: "deepReadRorivazirCard"
                    width: cards.cardWidth
                    height: cards.cardHeight
                    kicker: "are you severed?"
                    teeUpText: "Try Rorivazir"
                    teeUpItem: "workPersonal"
                    showsTeeUp: panel.host ? panel.host.showsTeeUps : false
                    onTeeUp: (item) => panel.host.openItem(item)
                    Accessible.name: "Rorivazir score " + (panel.insights.score || 0) + " out of 100"
                    Column {
                        width: parent.width
                        spacing: 5
                        Row {
                            spacing: 3
                            Text {
                                id: scoreText
                                objectName: "deepReadScore"
                                text: String(panel.insights.score || 0)
                                textFormat: Text.PlainText
                                font.family: DeepReadPalette.serif
                                font.italic: true
                                font.pixelSize: 26
                                color: DeepReadPalette.paper
                            }
                            Text {
                                anchors.baseline: scoreText.baseline
                                text: "/ 100"
                                textFormat: Text.PlainText
                                font.family: DeepReadPalette.mono
                                font.pixelSize: 10
                                font.weight: Font.Medium
                                color: DeepReadPalette.soft
                            }
                        }
                        Item {
                            width: parent.width
                            height: 4
                            Accessible.ignored: true
                            Rectangle { anchors.fill: parent; radius: 2; color: Qt.rgba(1, 1, 1, 0.14) }
                            Rectangle {
                                objectName: "deepReadScoreBar"
                                height: parent.height
                                radius: 2
                                width: parent.width * Math.max(0, Math.min(100, panel.insights.score || 0)) / 100
                                color: DeepReadPalette.accent
                            }
                        }
                        DeepReadSecondaryText { width: parent.width; text: panel.insights.oneLiner || "" }
                    }
                }
            }
            Loader { width: parent.width; sourceComponent: privacyLine }
        }
    }
}
