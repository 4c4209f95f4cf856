import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.KeepTabs

// "ADD SOMEONE BY NAME": the address-book card, then either the name search with its results or
// the chosen person's panel (loading line, then the context line, the cadence and Add).
Column {
    id: section
    objectName: "manualAddSection"
    property QtObject model
    property QtObject contactsBanner: null
    readonly property QtObject search: model ? model.contactSearch : null
    readonly property var selected: model ? model.selectedMatch : ({})
    readonly property bool hasSelection: selected !== undefined && selected.id !== undefined

    spacing: 10

    ArcadeSectionLabel { width: parent.width; text: "ADD SOMEONE BY NAME" }
    ArcadeContactsBanner { width: parent.width; banner: section.contactsBanner }

    Rectangle {
        objectName: "manualSearchField"
        visible: !section.hasSelection
        width: Math.min(320, parent.width)
        height: visible ? field.implicitHeight + 16 : 0
        radius: 6
        color: Arcade.control
        border.width: 1
        border.color: Arcade.vectorDim
        TextInput {
            id: field
            objectName: "manualSearchInput"
            x: 10
            width: parent.width - 20
            anchors.verticalCenter: parent.verticalCenter
            text: section.search ? section.search.query : ""
            font: DS.font.settingsLabel
            color: Arcade.text
            selectionColor: Arcade.teal
            selectedTextColor: Arcade.background
            clip: true
            onTextEdited: if (section.search) section.search.query = text
            Accessible.role: Accessible.EditableText
            Accessible.name: "Search Contacts by name"
            Text {
                visible: field.text === ""
                text: "Search Contacts by name"
                textFormat: Text.PlainText
                font: field.font
                color: Arcade.text3
            }
        }
    }
    Repeater {
        model: !section.hasSelection && section.search ? section.search.matches : []
        delegate: Rectangle {
            id: matchRow
            required property var modelData
            readonly property bool onList: section.model ? section.model.matchOnList(modelData.bestHandle) : false
            readonly property bool selectable: !onList && modelData.hasHandle
            objectName: "manualMatch_" + modelData.id
            width: section.width
            height: matchColumn.implicitHeight + 24
            radius: 8
            color: matchArea.containsMouse && selectable ? Qt.lighter(Arcade.panel, 1.15) : Arcade.panel
            border.width: 1
            border.color: Arcade.vectorDim
            Accessible.role: Accessible.Button
            Accessible.name: modelData.name
            Accessible.onPressAction: if (selectable) section.model.selectMatch(modelData.id)
            Column {
                id: matchColumn
                x: 12
                y: 12
                width: parent.width - 24 - trailingMark.width - 8
                spacing: 2
                Text { width: parent.width; text: matchRow.modelData.name; textFormat: Text.PlainText; elide: Text.ElideRight; font: DS.font.settingsLabel; color: Arcade.text }
                Text {
                    width: parent.width
                    text: matchRow.modelData.hasHandle ? matchRow.modelData.bestHandle : "No phone or email on this contact"
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: DS.font.settingsCaption
                    color: Arcade.text3
                }
            }
            Item {
                id: trailingMark
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: matchRow.onList ? onListText.implicitWidth : 11
                height: 14
                Text { id: onListText; objectName: "onYourList"; visible: matchRow.onList; anchors.verticalCenter: parent.verticalCenter; text: "On your list"; textFormat: Text.PlainText; font: DS.font.chip; color: Arcade.text3 }
                DSSymbol { visible: !matchRow.onList; anchors.centerIn: parent; symbol: "chevron.right"; size: 11; color: Arcade.text3 }
            }
            MouseArea {
                id: matchArea
                anchors.fill: parent
                hoverEnabled: true
                enabled: matchRow.selectable
                cursorShape: Qt.PointingHandCursor
                onClicked: section.model.selectMatch(matchRow.modelData.id)
            }
        }
    }
    Text {
        objectName: "noMatchingContacts"
        visible: !section.hasSelection && section.search !== null && section.search.noMatches
        text: "No matching contacts."
        textFormat: Text.PlainText
        font: DS.font.settingsCaption
        color: Arcade.text3
    }

    Rectangle {
        objectName: "manualSelectedPanel"
        visible: section.hasSelection
        width: parent.width
        height: visible ? panel.implicitHeight + 28 : 0
        radius: 8
        color: Arcade.panel
        border.width: 1
        border.color: Arcade.vectorDim
        Column {
            id: panel
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 12
            Item {
                objectName: "backToResults"
                width: backRow.implicitWidth
                height: backRow.implicitHeight
                Accessible.role: Accessible.Button
                Accessible.name: "Back to results"
                Accessible.onPressAction: section.model.backToResults()
                Row {
                    id: backRow
                    spacing: 4
                    DSSymbol { anchors.verticalCenter: parent.verticalCenter; symbol: "chevron.left"; size: 11; color: Arcade.text3 }
                    Text { text: "Back to results"; textFormat: Text.PlainText; font: DS.font.settingsCaption; color: Arcade.text3 }
                }
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: section.model.backToResults() }
            }
            Column {
                spacing: 2
                Text { objectName: "selectedName"; text: section.hasSelection ? section.selected.name : ""; textFormat: Text.PlainText; font: DS.font.rowTitle; color: Arcade.text }
                Text {
                    visible: section.hasSelection && section.selected.hasHandle
                    text: section.hasSelection ? section.selected.bestHandle : ""
                    textFormat: Text.PlainText
                    font: DS.font.settingsCaption
                    color: Arcade.text3
                }
            }
            Row {
                objectName: "selectedLoading"
                visible: section.model ? section.model.selectedLoading : false
                spacing: 8
                BusyIndicator { width: 16; height: 16; running: parent.visible }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Reading your history with " + (section.hasSelection ? section.selected.name : "") + "…"
                    textFormat: Text.PlainText
                    font: DS.font.settingsCaption
                    color: Arcade.text3
                }
            }
            Loader {
                objectName: "manualControls"
                width: parent.width
                // Made afresh each time the controls appear, so the cadence starts from the suggestion.
                active: section.hasSelection && section.model && !section.model.selectedLoading
                sourceComponent: Column {
                    id: controls
                    property int frequency: section.model ? section.model.selectedStartDays : 7
                    // Only the start follows the suggestion; afterwards the user's choice stays.
                    Component.onCompleted: frequency = frequency
                    spacing: 8
                    Text {
                        objectName: "contextLine"
                        width: parent.width
                        text: section.model ? section.model.selectedContextLine : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: DS.font.settingsCaption
                        color: Arcade.text2
                    }
                    Row {
                        spacing: 8
                        ArcadeCadenceMenu {
                            objectName: "manualCadence"
                            anchors.verticalCenter: parent.verticalCenter
                            picker: true
                            frequencies: section.model ? section.model.frequencies : []
                            text: section.model ? section.model.frequencyLabel(controls.frequency) : ""
                            onChosen: (days) => controls.frequency = days
                        }
                        ArcadeButton {
                            objectName: "manualAdd"
                            variant: "primary"
                            size: "small"
                            text: "Add"
                            enabled: section.hasSelection && section.selected.hasHandle
                            onClicked: section.model.addSelected(controls.frequency)
                        }
                    }
                }
            }
        }
    }
}
