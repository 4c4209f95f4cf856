import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Permissions
import Zarvo.Precog

// The Texting Analytics pane: the filters bar over a scroll area with the header and the result
// (a short "preparing" panel, the progress state, the failure, or the report on dark telemetry
// panels). `model` is a TextingAnalyticsPaneModel; the view only draws it and forwards edits.
Rectangle {
    id: pane
    objectName: "textingAnalyticsPane"
    property QtObject model: null
    property QtObject accessGate: null
    readonly property DSPalette pal: Appearance.palette
    readonly property color accent: Appearance.dark ? Precog.cyan : Qt.rgba(14 / 255, 127 / 255, 168 / 255, 1)
    readonly property string state_: model ? model.state : "idle"
    readonly property var report: model ? model.report : ({})
    readonly property real detailCardHeight: 360
    // Whether the report on show has been built (in slices, by the report's loader).
    property bool reportBuilt: false
    color: pal.g100

    Component.onCompleted: if (model) model.appeared()

    // The filters bar.
    Rectangle {
        id: filtersBar
        z: 10
        width: parent.width
        height: filters.implicitHeight + 28
        color: pane.pal.g100
        Rectangle {
            id: filters
            objectName: "filtersNav"
            x: 28
            y: 16
            width: Math.min(1180, pane.width - 56)
            implicitHeight: filterColumn.implicitHeight + 32
            height: implicitHeight
            radius: 12
            color: pane.pal.g130
            border.width: 1
            border.color: Qt.alpha(pane.accent, 0.45)
            ColumnLayout {
                id: filterColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    DSSymbol { symbol: "line.3.horizontal.decrease.circle"; color: pane.accent; size: 11 }
                    Text {
                        text: "FILTERS"
                        textFormat: Text.PlainText
                        font: Precog.telemetry
                        color: pane.accent
                    }
                    Text {
                        objectName: "filterSummary"
                        text: pane.model ? pane.model.filterSummary : ""
                        textFormat: Text.PlainText
                        font: DS.font.settingsCaption
                        color: pane.pal.ink3
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    DSButton {
                        objectName: "refreshButton"
                        variant: "primary"
                        size: "small"
                        symbol: "arrow.clockwise"
                        text: pane.model && pane.model.generating ? "Updating..." : "Refresh"
                        enabled: !(pane.model && pane.model.generating)
                        onClicked: pane.model.refresh()
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    Column {
                        spacing: 5
                        Text { text: "TIME HORIZON"; textFormat: Text.PlainText; font: Precog.tracked(Precog.micro, 1.1); color: pane.pal.ink3 }
                        DSSegmentedControl {
                            objectName: "windowPicker"
                            width: 380
                            options: pane.model ? pane.model.windowKinds : []
                            selection: pane.model ? pane.model.windowKind : ""
                            onEdited: value => pane.model.windowKind = value
                        }
                    }
                    Column {
                        spacing: 5
                        Text { text: "PERSON OR THREAD"; textFormat: Text.PlainText; font: Precog.tracked(Precog.micro, 1.1); color: pane.pal.ink3 }
                        Rectangle {
                            width: 280
                            height: 28
                            radius: 6
                            color: pane.pal.g080
                            border.width: 1
                            border.color: pane.pal.line
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 10
                                anchors.rightMargin: 10
                                spacing: 6
                                DSSymbol { symbol: "magnifyingglass"; color: pane.pal.ink3; size: 11 }
                                TextInput {
                                    id: filterField
                                    objectName: "threadFilterField"
                                    Layout.fillWidth: true
                                    clip: true
                                    font: DS.font.settingsLabel
                                    color: pane.pal.ink
                                    text: pane.model ? pane.model.threadFilter : ""
                                    onTextEdited: pane.model.threadFilter = text
                                    Text {
                                        anchors.fill: parent
                                        visible: filterField.text.length === 0
                                        text: "All conversations"
                                        textFormat: Text.PlainText
                                        font: filterField.font
                                        color: pane.pal.ink3
                                    }
                                }
                                DSButton {
                                    objectName: "clearFilterButton"
                                    visible: filterField.text.length > 0
                                    variant: "ghost"
                                    iconOnly: true
                                    symbol: "xmark.circle.fill"
                                    text: "Clear filter"
                                    onClicked: pane.model.threadFilter = ""
                                }
                            }
                        }
                    }
                    Column {
                        spacing: 5
                        Text { text: "OPTIONS"; textFormat: Text.PlainText; font: Precog.tracked(Precog.micro, 1.1); color: pane.pal.ink3 }
                        Row {
                            spacing: 14
                            height: 28
                            DSCheckbox {
                                objectName: "compareCheckbox"
                                title: "Compare previous"
                                isOn: pane.model ? pane.model.comparePrevious : false
                                enabled: pane.model ? pane.model.compareEnabled : false
                                onEdited: value => pane.model.comparePrevious = value
                                Basic.ToolTip.visible: compareHover.hovered
                                Basic.ToolTip.text: pane.model ? pane.model.compareTooltip : ""
                                HoverHandler { id: compareHover }
                            }
                            DSCheckbox {
                                objectName: "namesCheckbox"
                                title: "Names"
                                isOn: pane.model ? pane.model.includeNames : true
                                onEdited: value => pane.model.includeNames = value
                            }
                        }
                    }
                }
                RowLayout {
                    objectName: "customDaysRow"
                    visible: pane.model !== null && pane.model.windowKind === "Custom"
                    spacing: 14
                    DSDateTimeField {
                        title: "Start"
                        showsTime: false
                        selection: pane.model ? pane.model.customStartDate : new Date()
                        onEdited: value => pane.model.customStartDate = value
                    }
                    DSDateTimeField {
                        title: "End"
                        showsTime: false
                        selection: pane.model ? pane.model.customEndDate : new Date()
                        onEdited: value => pane.model.customEndDate = value
                    }
                    Text {
                        text: "Reports include the full selected days."
                        textFormat: Text.PlainText
                        font: DS.font.settingsCaption
                        color: pane.pal.ink3
                    }
                }
                RowLayout {
                    objectName: "progressRow"
                    visible: pane.state_ === "generating"
                    spacing: 10
                    PrecogSweep { Layout.preferredWidth: 150; darkScheme: Appearance.dark }
                    Text {
                        text: "Analyzing local message telemetry..."
                        textFormat: Text.PlainText
                        font: DS.font.settingsCaption
                        color: pane.pal.ink3
                    }
                }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: pane.pal.line
            Accessible.ignored: true
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.5; color: Qt.alpha(pane.accent, 0.55) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }

    Flickable {
        id: scroll
        objectName: "dashboardScroll"
        anchors.top: filtersBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight + 46
        boundsBehavior: Flickable.StopAtBounds
        Basic.ScrollBar.vertical: Basic.ScrollBar { policy: Basic.ScrollBar.AsNeeded }

        ColumnLayout {
            id: content
            x: 28
            y: 18
            width: Math.min(1180, scroll.width - 56)
            spacing: 22

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 14
                PermissionGateCard {
                    Layout.fillWidth: true
                    gate: pane.accessGate
                }
                ColumnLayout {
                    spacing: 6
                    Text { text: "LOCAL TELEMETRY"; textFormat: Text.PlainText; font: Precog.tracked(Precog.telemetry, 1.8); color: pane.accent }
                    Row {
                        spacing: 8
                        DSSymbol { symbol: "chart.xyaxis.line"; color: pane.pal.ink; size: 16; anchors.verticalCenter: parent.verticalCenter }
                        Text { text: "Texting Analytics"; textFormat: Text.PlainText; font: DS.font.paneTitle; color: pane.pal.ink; Accessible.role: Accessible.Heading; Accessible.name: text }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "The analytics workbench behind Chatterfold: reply speed, ball-in-court, group presence, your top threads, talk/listen balance, and style signals. Generated locally; no message bodies are saved or transmitted."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: DS.font.caption
                        color: pane.pal.ink3
                    }
                }
            }

            // Before the first request has a state.
            Item {
                objectName: "emptyState"
                visible: pane.state_ === "idle"
                Layout.preferredWidth: Math.min(560, content.width)
                implicitHeight: emptyColumn.implicitHeight + 32
                PrecogPanelBackground { anchors.fill: parent; accent: Precog.cyan; radius: 10; brackets: true }
                Column {
                    id: emptyColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 10
                    Row {
                        spacing: 7
                        PrecogGlyph { name: "waveform.path.ecg"; tint: Precog.cyan; size: 10 }
                        Text { text: "PREPARING DASHBOARD"; textFormat: Text.PlainText; font: Precog.tracked(Precog.telemetry, 1.4); color: Precog.headerInk }
                    }
                    Text {
                        width: parent.width
                        text: "Texting Analytics runs locally and opens automatically from the latest cached data when available."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Precog.caption
                        color: Precog.textSecondary
                    }
                }
            }

            Item {
                objectName: "generatingState"
                visible: pane.state_ === "generating" || (pane.state_ === "done" && !pane.reportBuilt)
                Layout.fillWidth: true
                implicitHeight: 240
                Accessible.role: Accessible.ProgressBar
                Accessible.name: "Analyzing your messages"
                Column {
                    anchors.centerIn: parent
                    spacing: 12
                    TranscriptSpinner { anchors.horizontalCenter: parent.horizontalCenter; size: 28 }
                    Text { text: "Reading your messages\u2026"; textFormat: Text.PlainText; font: DS.font.settingsLabel; color: pane.pal.ink2 }
                }
            }

            Rectangle {
                objectName: "failureState"
                visible: pane.state_ === "failed"
                Layout.fillWidth: true
                implicitHeight: failureColumn.implicitHeight + 32
                radius: 12
                color: Appearance.dark ? Qt.rgba(224 / 255, 162 / 255, 58 / 255, 0.16) : Qt.rgba(185 / 255, 121 / 255, 27 / 255, 0.22)
                border.width: 1
                border.color: pane.pal.amber
                ColumnLayout {
                    id: failureColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 10
                    RowLayout {
                        spacing: 8
                        DSSymbol { symbol: "exclamationmark.triangle.fill"; color: pane.pal.amber; size: 12 }
                        Text {
                            objectName: "failureReason"
                            Layout.fillWidth: true
                            text: pane.model ? pane.model.failureReason : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: DS.font.caption
                            color: pane.pal.ink
                        }
                    }
                    DSButton {
                        objectName: "failureSettingsButton"
                        visible: pane.model !== null && pane.model.failureSettingsButton.length > 0
                        text: pane.model ? pane.model.failureSettingsButton : ""
                        variant: "secondary"
                    }
                }
            }

            // The report is built in slices between frames each time it comes to be shown, the
            // progress state standing in until it is whole: built at once, its panels held the
            // window for a quarter of a second. Its items are there before their values, so it
            // shows once whole; it is shown once and never hidden, as hiding items in a layout
            // while a build that made them is dropped brings the layouts of Qt 6.4 down.
            Loader {
                id: reportLoader
                objectName: "reportLoader"
                Layout.fillWidth: true
                active: pane.state_ === "done"
                asynchronous: true
                onLoaded: {
                    item.visible = true
                    pane.reportBuilt = true
                }
                onActiveChanged: if (!active) pane.reportBuilt = false
                sourceComponent: TextingAnalyticsReportView {
                    objectName: "reportView"
                    visible: false
                    paneModel: pane.model
                    report: pane.report
                    accent: pane.accent
                    detailCardHeight: pane.detailCardHeight
                }
            }
        }
    }

    // Scrolled content fades out below the filters bar.
    Rectangle {
        anchors.top: filtersBar.bottom
        width: parent.width
        height: 24
        enabled: false
        Accessible.ignored: true
        gradient: Gradient {
            GradientStop { position: 0; color: pane.pal.g100 }
            GradientStop { position: 0.25; color: pane.pal.g100 }
            GradientStop { position: 1; color: Qt.alpha(pane.pal.g100, 0) }
        }
    }
}
