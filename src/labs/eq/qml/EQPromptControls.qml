import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Basic
import Zarvo.Design
import Zarvo.EQ

// The prompt card: whom the report is about and Generate, the relationship, the depth with its
// note and cost line, the question browser (category tabs and presets), the question itself,
// its context line and the focus chips. `model` is the EQScreen.
OfficeCard {
    id: card
    property QtObject model: null
    objectName: "eqPromptControls"
    implicitHeight: column.implicitHeight + 36

    ColumnLayout {
        id: column
        width: card.width - 36
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            Row {
                spacing: 6
                DSSymbol { anchors.verticalCenter: parent.verticalCenter; symbol: "person.crop.circle"; size: 13; color: Office.ink }
                Text {
                    objectName: "eqPersonLabel"
                    text: card.model ? card.model.personLabel : ""
                    textFormat: Text.PlainText
                    font: Office.label
                    color: Office.ink
                }
            }
            Item { Layout.fillWidth: true }
            OfficeButton {
                objectName: "eqGenerateButton"
                variant: "primary"
                symbol: "wand.and.stars"
                text: card.model ? card.model.generateLabel : "Generate Report"
                enabled: card.model ? card.model.canGenerate : false
                onClicked: card.model.generate()
            }
        }

        RowLayout {
            spacing: 12
            OfficeMenuPicker {
                objectName: "eqRelationshipPicker"
                Layout.preferredWidth: 220
                title: "Relationship"
                options: card.model ? card.model.relationshipOptions : []
                selection: card.model ? card.model.relationshipType : ""
                onActivated: (option) => card.model.relationshipType = option
            }
            OfficeInput {
                objectName: "eqCustomRelationship"
                visible: card.model ? card.model.showsCustomRelationship : false
                Layout.maximumWidth: 260
                Layout.preferredWidth: 260
                placeholderText: "Type relationship"
                text: card.model ? card.model.customRelationship : ""
                onTextEdited: card.model.customRelationship = text
            }
        }

        OfficeSegmentedControl {
            objectName: "eqDepthControl"
            Layout.preferredWidth: 360
            Layout.maximumWidth: 360
            options: card.model ? card.model.depthOptions : []
            selection: card.model ? card.model.contextDepth : ""
            onActivated: (option) => card.model.contextDepth = option
        }
        Text {
            objectName: "eqDepthNote"
            Layout.fillWidth: true
            text: card.model ? card.model.depthNote : ""
            textFormat: Text.PlainText
            font: Office.micro
            color: Office.ink3
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "eqCostLine"
            Layout.fillWidth: true
            visible: text.length > 0
            text: card.model ? card.model.costLine : ""
            textFormat: Text.PlainText
            font: Office.micro
            color: Office.ink3
            wrapMode: Text.Wrap
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 2
            Layout.bottomMargin: 2
            implicitHeight: 1
            color: Office.line
            Accessible.ignored: true
        }

        // The question browser.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                objectName: "eqQuestionHeading"
                Layout.fillWidth: true
                text: card.model ? card.model.heading : ""
                textFormat: Text.PlainText
                font: Office.sectionSerif
                color: Office.ink
                wrapMode: Text.Wrap
            }
            Flickable {
                Layout.fillWidth: true
                implicitHeight: tabs.implicitHeight + 2
                contentWidth: tabs.implicitWidth
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Row {
                    id: tabs
                    y: 1
                    spacing: 6
                    Repeater {
                        model: KeyedRows { rows: card.model ? card.model.categoryTabs : []; keyName: "name" }
                        delegate: Basic.AbstractButton {
                            id: tab
                            required property var modelData
                            // 0 plain, 1 chosen: a tab eases into its look over 0.26 s.
                            property real lit: modelData.selected ? 1 : 0
                            Behavior on lit { enabled: !Office.reduceMotion; NumberAnimation { duration: 260; easing.type: Easing.InOutQuad } }
                            readonly property color ink: Office.mix(Office.ink2, Office.tabSelectedText, lit)
                            objectName: "eqCategoryTab_" + modelData.name
                            implicitWidth: tabRow.implicitWidth + 22
                            implicitHeight: tabRow.implicitHeight + 12
                            Accessible.name: modelData.name
                            Accessible.description: modelData.selected ? "Selected" : ""
                            Accessible.selected: modelData.selected
                            onClicked: card.model.presetCategory = modelData.name
                            background: Rectangle {
                                radius: height / 2
                                color: Office.mix(Office.paperDeep, Office.sage, tab.lit)
                                border.width: 1
                                border.color: Office.mix(Office.line, Qt.alpha(Office.line, 0), tab.lit)
                                antialiasing: true
                            }
                            contentItem: Item {
                                Row {
                                    id: tabRow
                                    anchors.centerIn: parent
                                    spacing: 5
                                    DSSymbol {
                                        anchors.verticalCenter: parent.verticalCenter
                                        symbol: tab.modelData.symbol
                                        size: 10
                                        color: tab.ink
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: tab.modelData.name
                                        textFormat: Text.PlainText
                                        font: Office.chip
                                        color: tab.ink
                                    }
                                }
                            }
                        }
                    }
                }
            }
            ColumnLayout {
                id: presetList
                objectName: "eqPresetList"
                Layout.fillWidth: true
                spacing: 6
                // Another category's presets fade in (ease-out, 0.3 s).
                readonly property string category: card.model ? card.model.presetCategory : ""
                property bool started: false
                Component.onCompleted: started = true
                onCategoryChanged: {
                    if (Office.reduceMotion || !started)
                        return
                    presetFade.restart()
                }
                NumberAnimation {
                    id: presetFade
                    target: presetList
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 300
                    easing.type: Easing.OutQuad
                }
                Repeater {
                    model: KeyedRows { rows: card.model ? card.model.presetRows : []; keyName: "id" }
                    delegate: Basic.AbstractButton {
                        id: preset
                        required property var modelData
                        // 0 plain, 1 chosen: a row eases into its look over 0.26 s.
                        property real lit: modelData.selected ? 1 : 0
                        Behavior on lit { enabled: !Office.reduceMotion; NumberAnimation { duration: 260; easing.type: Easing.InOutQuad } }
                        objectName: "eqPresetRow_" + modelData.id
                        Layout.fillWidth: true
                        implicitHeight: presetColumn.implicitHeight + 18
                        Accessible.name: modelData.title
                        Accessible.description: modelData.selected ? "Selected" : ""
                        Accessible.selected: modelData.selected
                        onClicked: card.model.selectPreset(modelData.id)
                        background: Rectangle {
                            radius: 10
                            color: Office.mix(Qt.alpha(Office.paperDeep, 0.55), Office.sageWash, preset.lit)
                            border.width: 1
                            border.color: Office.mix(Qt.alpha(Office.line, Office.line.a * 0.7), Office.sageBorder, preset.lit)
                            antialiasing: true
                        }
                        contentItem: Item {
                            Rectangle {
                                x: 11
                                y: 11
                                width: 3
                                height: parent.height - 22
                                radius: 1.5
                                color: Office.mix(Office.line, Office.sage, preset.lit)
                            }
                            Column {
                                id: presetColumn
                                x: 24
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 24 - 11 - 26
                                spacing: 3
                                Text {
                                    text: preset.modelData.title
                                    textFormat: Text.PlainText
                                    font: Office.rowTitle
                                    color: Office.mix(Office.ink2, Office.ink, preset.lit)
                                }
                                Text {
                                    width: parent.width
                                    text: preset.modelData.prompt
                                    textFormat: Text.PlainText
                                    font: Office.caption
                                    color: Office.mix(Office.ink3, Office.ink2, preset.lit)
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                            }
                            DSSymbol {
                                x: parent.width - 11 - width
                                y: 10
                                symbol: preset.modelData.selected ? "checkmark.circle.fill" : "circle"
                                size: 13
                                weight: Font.Medium
                                color: preset.modelData.selected ? Office.sage : Qt.alpha(Office.ink3, 0.65)
                            }
                        }
                    }
                }
            }
        }

        Text {
            objectName: "eqPromptLine"
            Layout.fillWidth: true
            text: card.model ? card.model.promptLine : ""
            textFormat: Text.PlainText
            font: Office.caption
            color: Office.ink3
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "eqContextLine"
            text: card.model ? card.model.contextLine : ""
            textFormat: Text.PlainText
            font: Office.micro
            color: Office.ink3
        }
        // The focus chips wrap onto a second line in a narrow window instead of running off the
        // card's edge.
        Flow {
            objectName: "eqFocusChips"
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: card.model ? card.model.focusChips : []
                delegate: Rectangle {
                    required property string modelData
                    implicitWidth: chipText.implicitWidth + 18
                    implicitHeight: chipText.implicitHeight + 8
                    radius: height / 2
                    color: Office.sageWash
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: parent.modelData
                        textFormat: Text.PlainText
                        font: Office.chip
                        color: Office.sageDeep
                    }
                }
            }
        }
    }
}
