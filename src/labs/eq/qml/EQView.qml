import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import QtQuick.Controls.Basic as Basic
import Zarvo.Design
import Zarvo.Permissions
import Zarvo.EQ

// The reflection-report pane: the appointment book of people on the left, and on the office
// wall the header (with the Messages access card), the privacy note, the prompt card, the
// thread preview and the report. `model` is an EQScreen; the view only draws it.
Rectangle {
    id: view
    objectName: "eqPane"
    property QtObject model: null
    property QtObject accessGate: null
    color: Office.canvasTop
    Binding { target: Office; property: "dark"; value: view.Appearance.dark; when: view.Window.window !== null; restoreMode: Binding.RestoreNone }
    // The console paints its title band and rail in the wall's colour beside this pane.
    readonly property color detailBackground: Office.canvasTop

    Component.onCompleted: if (model) model.appear()

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The people pane.
        Rectangle {
            objectName: "eqPeoplePane"
            Layout.fillHeight: true
            Layout.minimumWidth: 260
            Layout.preferredWidth: 300
            Layout.maximumWidth: 340
            color: Office.bookPaper
            ColumnLayout {
                anchors.fill: parent
                spacing: 12
                Text {
                    Layout.leftMargin: 18
                    Layout.rightMargin: 18
                    Layout.topMargin: 18
                    text: "APPOINTMENT BOOK"
                    textFormat: Text.PlainText
                    font.family: Office.bookLabel.family
                    font.pointSize: Office.bookLabel.pointSize
                    font.weight: Office.bookLabel.weight
                    font.letterSpacing: 2.2
                    color: Office.walnut
                }
                OfficeInput {
                    objectName: "eqSearchField"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    placeholderText: "Search people"
                    text: view.model ? view.model.search : ""
                    onTextEdited: view.model.search = text
                }
                ListView {
                    id: people
                    objectName: "eqPeopleList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    Layout.bottomMargin: 8
                    clip: true
                    spacing: 3
                    // Rows kept by person, so choosing one eases its highlight in place.
                    model: KeyedRows { rows: view.model ? view.model.filteredPeople : []; keyName: "id" }
                    Basic.ScrollBar.vertical: Basic.ScrollBar { policy: Basic.ScrollBar.AsNeeded }
                    delegate: EQPersonRow {
                        required property var modelData
                        objectName: "eqPersonRow_" + modelData.id
                        width: people.width
                        person: modelData
                        onClicked: view.model.selectPerson(modelData.id)
                    }
                }
                Row {
                    Layout.leftMargin: 16
                    Layout.bottomMargin: 12
                    visible: view.model ? view.model.isBusy : false
                    spacing: 8
                    Basic.BusyIndicator { width: 16; height: 16; running: parent.visible }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Working..."
                        textFormat: Text.PlainText
                        font: Office.caption
                        color: Office.ink3
                    }
                }
            }
        }
        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            color: Office.line
        }

        // The work area on the office wall.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Rectangle {
                anchors.fill: parent
                Accessible.ignored: true
                gradient: Gradient {
                    GradientStop { position: 0; color: Office.canvasTop }
                    GradientStop { position: 1; color: Office.canvasBottom }
                }
            }
            // The lamp's glow from the top trailing corner: full within 40 of the corner, gone
            // 520 away.
            Shape {
                id: lamp
                objectName: "eqLampGlow"
                anchors.fill: parent
                Accessible.ignored: true
                ShapePath {
                    strokeWidth: -1
                    strokeColor: "transparent"
                    fillGradient: RadialGradient {
                        centerX: lamp.width; centerY: 0; centerRadius: 520
                        focalX: lamp.width; focalY: 0; focalRadius: 40
                        GradientStop { position: 0; color: Office.lampGlow }
                        GradientStop { position: 1; color: Qt.alpha(Office.lampGlow, 0) }
                    }
                    startX: 0; startY: 0
                    PathLine { x: lamp.width; y: 0 }
                    PathLine { x: lamp.width; y: lamp.height }
                    PathLine { x: 0; y: lamp.height }
                    PathLine { x: 0; y: 0 }
                }
            }
            Flickable {
                id: work
                objectName: "eqWorkArea"
                anchors.fill: parent
                contentHeight: column.implicitHeight + 56
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Basic.ScrollBar.vertical: Basic.ScrollBar { policy: Basic.ScrollBar.AsNeeded }
                ColumnLayout {
                    id: column
                    x: 28
                    y: 28
                    width: Math.min(820, work.width - 56)
                    spacing: 22

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        PermissionGateCard {
                            Layout.fillWidth: true
                            gate: view.accessGate
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: view.accessGate && view.accessGate.cardShown ? 14 : 0
                            spacing: 16
                            OfficePlant { objectName: "eqHeaderPlant"; Layout.alignment: Qt.AlignTop; Layout.topMargin: 2; size: 48; sways: true }
                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                spacing: 5
                                Text {
                                    text: "EQ"
                                    textFormat: Text.PlainText
                                    Accessible.role: Accessible.Heading
                                    Accessible.name: text
                                    font: Office.title
                                    color: Office.ink
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: "Pick a person, choose the relationship context, and generate a private reflection report that looks for bids, care, repair, and blind spots."
                                    textFormat: Text.PlainText
                                    font: Office.caption
                                    color: Office.ink3
                                    wrapMode: Text.Wrap
                                }
                            }
                            OfficeButton {
                                objectName: "eqRefreshButton"
                                Layout.alignment: Qt.AlignTop
                                variant: "secondary"
                                symbol: "arrow.clockwise"
                                text: "Refresh"
                                enabled: view.model ? !view.model.isBusy : false
                                onClicked: view.model.refresh()
                            }
                        }
                    }

                    // The privacy note with the status line.
                    OfficeCard {
                        id: privacy
                        objectName: "eqPrivacyNote"
                        Layout.fillWidth: true
                        padding: 16
                        implicitHeight: privacyRow.implicitHeight + 32
                        Row {
                            id: privacyRow
                            width: privacy.width - 32
                            spacing: 10
                            DSSymbol {
                                objectName: "eqPrivacyIcon"
                                symbol: view.model && view.model.hasKey ? "sparkles" : "exclamationmark.triangle.fill"
                                size: 13
                                color: view.model && view.model.hasKey ? Office.sage : Office.amber
                            }
                            Column {
                                width: privacyRow.width - 26
                                spacing: 4
                                Text {
                                    objectName: "eqStatusLabel"
                                    width: parent.width
                                    text: view.model ? view.model.statusLabel : ""
                                    textFormat: Text.PlainText
                                    font: Office.label
                                    color: Office.ink
                                    wrapMode: Text.Wrap
                                }
                                Text {
                                    objectName: "eqPrivacyText"
                                    width: parent.width
                                    text: view.model ? view.model.privacyText : ""
                                    textFormat: Text.PlainText
                                    font: Office.caption
                                    color: Office.ink3
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }

                    EQPromptControls { Layout.fillWidth: true; model: view.model }
                    EQPreviewPanel { Layout.fillWidth: true; model: view.model }
                    EQReportPanel { Layout.fillWidth: true; model: view.model }
                }
            }
        }
    }
}
