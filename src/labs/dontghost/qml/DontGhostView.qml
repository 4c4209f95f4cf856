import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The Don't Ghost pane: the header with the scan button, the status card with the AI boost
// switch, then the cards (a Repeater over the visible identities, so a card lives as long as
// its suggestion and the reply being typed is never rebuilt) or the empty state. `model` is the
// run's controller; the view only draws and forwards.
Rectangle {
    id: view
    objectName: "dontGhostView"
    property var model: null
    property int visibleLimit: 25
    property string expandedId: ""
    readonly property bool busy: model ? (model.isBusy || model.isLoadingCache) : false
    readonly property var visibleIds: model ? model.suggestionIds.slice(0, visibleLimit) : []
    gradient: Gradient {
        GradientStop { position: 0; color: "#eaedfb" }
        GradientStop { position: 1; color: "#f4f1fc" }
    }

    Component.onCompleted: if (model) model.appear()

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            width: parent.width
            spacing: 18
            anchors.margins: 24

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 24
                spacing: 14
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label { text: "Don't Ghost"; font.pixelSize: 22; font.bold: true; textFormat: Text.PlainText }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        opacity: 0.7
                        text: "Find 1:1 iMessage and WhatsApp threads worth a nudge: replies you still owe, plus quiet conversations where you wrote last and a check-in would feel natural. AI reviews recent excerpts only when a saved API key is available; dismissals store thread metadata, not message bodies."
                    }
                }
                Button {
                    objectName: "dontGhostScanButton"
                    text: "Look for ghosts"
                    enabled: view.model ? !view.model.isBusy : false
                    onClicked: {
                        view.visibleLimit = 25
                        view.expandedId = ""
                        view.model.refresh()
                    }
                }
            }

            Rectangle {
                objectName: "dontGhostStatusCard"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                implicitHeight: statusRow.implicitHeight + 32
                radius: 22
                color: "#ffffff"
                border.color: Qt.rgba(0.5, 0.5, 0.9, 0.35)
                RowLayout {
                    id: statusRow
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10
                    BusyIndicator { visible: view.busy; running: view.busy; implicitWidth: 20; implicitHeight: 20 }
                    Label {
                        visible: !view.busy
                        text: view.model && view.model.hasKey ? "\u2726" : "\u26A0"
                        color: view.model && view.model.hasKey ? "#8a7cff" : "#e0a23a"
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            objectName: "dontGhostStatusLabel"
                            text: view.model ? view.model.statusLabel : ""
                            textFormat: Text.PlainText
                            font.bold: true
                        }
                        Label {
                            objectName: "dontGhostStatusSubtitle"
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            opacity: 0.7
                            text: view.model ? view.model.statusSubtitle : ""
                        }
                        Label {
                            visible: text.length > 0
                            text: view.model ? view.model.costLine : ""
                            textFormat: Text.PlainText
                            font.family: "monospace"
                            font.pixelSize: 10
                            opacity: 0.7
                        }
                    }
                    Switch {
                        objectName: "dontGhostBoostSwitch"
                        visible: view.model ? view.model.hasKey : false
                        text: "AI boost"
                        checked: view.model ? view.model.boostEnabled : false
                        onToggled: view.model.boostEnabled = checked
                        ToolTip.visible: hovered
                        ToolTip.text: "On: an LLM refines which threads surface (uses your API key). Off: ranking is fully on-device, no key or cost."
                    }
                }
            }

            Column {
                objectName: "dontGhostCards"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                spacing: 14
                visible: view.visibleIds.length > 0
                Repeater {
                    model: view.visibleIds
                    delegate: DontGhostSuggestionCard {
                        required property string modelData
                        width: parent ? parent.width : 0
                        pane: view.model
                        suggestionId: modelData
                        expanded: view.expandedId === modelData
                        onToggle: view.expandedId = view.expandedId === modelData ? "" : modelData
                    }
                }
                Button {
                    objectName: "dontGhostShowMore"
                    visible: view.model ? view.visibleIds.length < view.model.suggestionIds.length : false
                    text: "Show more"
                    onClicked: view.visibleLimit += 25
                }
            }

            Rectangle {
                objectName: "dontGhostEmptyState"
                visible: view.visibleIds.length === 0
                Layout.fillWidth: true
                Layout.maximumWidth: 620
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                implicitHeight: emptyColumn.implicitHeight + 60
                radius: 22
                color: "#ffffff"
                ColumnLayout {
                    id: emptyColumn
                    anchors.centerIn: parent
                    width: parent.width - 48
                    spacing: 12
                    DontGhostGhost { Layout.alignment: Qt.AlignHCenter; visible: !view.busy }
                    Label {
                        objectName: "dontGhostEmptyTitle"
                        Layout.alignment: Qt.AlignHCenter
                        text: view.model ? view.model.emptyTitle : ""
                        textFormat: Text.PlainText
                        font.bold: true
                    }
                    Label {
                        objectName: "dontGhostEmptyMessage"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        opacity: 0.7
                        text: view.model ? view.model.emptyMessage : ""
                    }
                }
            }
        }
    }
}
