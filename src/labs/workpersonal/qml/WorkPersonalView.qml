import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.WorkPersonal

// The Work/Personal pane: the header with the filter switch, the schedule card, the sorting
// card (sorter and AI pre-refinement), the contacts card with a label picker per conversation,
// and the footer; the sorter and work-description sheets open over it. `model` is the pane
// model; every control writes into its store.
Rectangle {
    id: view
    objectName: "workPersonalView"
    property var model: null
    readonly property var store: model ? model.store : null
    readonly property var sorter: model ? model.sorter : null
    readonly property bool dark: Appearance.dark
    // The console's title band and rail take the pane's canvas.
    readonly property color detailBackground: Lumon.canvas(dark)
    // Re-read the stamp each time the card redraws.
    property int tick: 0
    color: Lumon.canvas(dark)

    Component.onCompleted: if (model) model.appear()

    Timer { interval: 30000; repeat: true; running: view.visible; onTriggered: view.tick++ }

    component Card: LumonPanel {
        default property alias content: cardColumn.data
        property real spacing: 14
        dark: view.dark
        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 32
        ColumnLayout {
            id: cardColumn
            x: 16; y: 16
            width: parent.width - 32
            spacing: parent.spacing
        }
    }

    // One labelled time of the schedule: the design system's time picker over the stored minute
    // of the day, shown on today's date.
    component TimeField: Row {
        id: timeField
        property string label: ""
        property int minutes: 0
        signal chosen(int minutes)
        spacing: 6
        LumonText { anchors.verticalCenter: parent.verticalCenter; baseFont: Lumon.eyebrow; tracking: 1.8; upper: true; value: timeField.label; color: Lumon.ink3(view.dark) }
        DSDateTimeField {
            objectName: "scheduleTime" + timeField.label
            anchors.verticalCenter: parent.verticalCenter
            title: timeField.label
            showsTitle: false
            showsDate: false
            selection: view.model ? view.model.scheduleFieldDate(timeField.minutes) : new Date()
            onEdited: (value) => {
                const m = view.model.scheduleFieldMinutes(value)
                if (m !== timeField.minutes)
                    timeField.chosen(m)
            }
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            x: 28
            width: Math.min(820, parent.width - 56)
            spacing: 18

            Item { Layout.preferredHeight: 10 }

            // Header
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                LumonEmblem { dark: view.dark }
                ColumnLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    LumonText { baseFont: Lumon.eyebrow; tracking: 2.6; upper: true; value: "Dept. of Work\u2013Life Separation"; color: Lumon.mintText(view.dark) }
                    Row {
                        spacing: 9
                        Accessible.role: Accessible.Heading
                        Accessible.name: "Rorivazir"
                        DSSymbol { anchors.verticalCenter: parent.verticalCenter; symbol: "briefcase.fill"; size: 13; weight: Font.Light; color: Lumon.ink(view.dark) }
                        LumonText { baseFont: Lumon.display; tracking: 3.5; upper: true; value: "Rorivazir"; color: Lumon.ink(view.dark) }
                    }
                    // Growing, it lets the title column take the row's spare width, so the
                    // switch stands at the trailing edge.
                    LumonText { Layout.fillWidth: true; Layout.minimumWidth: implicitWidth; baseFont: Lumon.caption; value: "Separate your Messages view by work and personal context."; color: Lumon.ink3(view.dark) }
                }
                LumonCeremonialSwitch {
                    objectName: "workPersonalEnabled"
                    dark: view.dark
                    eyebrow: "Procedure"; toggleLabel: "Enabled"
                    isOn: view.store ? view.store.enabled : false
                    stampOn: "In effect"; stampOff: "Suspended"
                    onToggled: (value) => view.store.enabled = value
                }
            }
            LumonDoubleRule { dark: view.dark; Layout.fillWidth: true }

            LumonText {
                objectName: "workPersonalFileNotice"
                visible: view.store && view.store.lastError.length > 0
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                baseFont: Lumon.caption
                value: view.store ? view.store.lastError : ""
                color: Appearance.palette.amber
            }

            // Schedule
            Card {
                objectName: "scheduleCard"
                LumonFormHeader { dark: view.dark; number: "01"; title: "Schedule of operation"; Layout.fillWidth: true }
                RowLayout {
                    Layout.fillWidth: true
                    LumonText { baseFont: Lumon.caption; value: "Turn Rorivazir on and off automatically."; color: Lumon.ink3(view.dark) }
                    Item { Layout.fillWidth: true }
                    LumonCeremonialSwitch {
                        objectName: "workPersonalSchedule"
                        dark: view.dark
                        eyebrow: "Schedule"; toggleLabel: "On a schedule"
                        isOn: view.store ? view.store.scheduleOn : false
                        stampOn: "Observed"; stampOff: "Suspended"
                        onToggled: (value) => view.store.scheduleOn = value
                    }
                }
                Row {
                    objectName: "weekdayRow"
                    visible: view.store && view.store.scheduleOn
                    spacing: 5
                    Repeater {
                        model: view.model ? view.model.weekdayLetters : []
                        Rectangle {
                            id: chip
                            required property var modelData
                            readonly property bool selected: view.store ? view.store.scheduleWeekdays.indexOf(modelData.day) >= 0 : false
                            objectName: "weekday" + modelData.day
                            width: 26; height: 26; radius: 13
                            color: selected ? Lumon.mintDeep : Lumon.well(view.dark)
                            border.width: 1
                            border.color: selected ? Lumon.mintDeep : Lumon.line(view.dark)
                            Accessible.role: Accessible.CheckBox
                            Accessible.name: view.model ? view.model.weekdayName(modelData.day) : ""
                            Accessible.description: selected ? "On" : "Off"
                            Accessible.checkable: true
                            Accessible.checked: selected
                            Accessible.onPressAction: view.store.toggleWeekday(modelData.day)
                            Text {
                                anchors.centerIn: parent
                                text: chip.modelData.letter
                                font: DS.systemFont(10.5, Font.Medium, true)
                                color: chip.selected ? Lumon.inkOnMint : Lumon.ink3(view.dark)
                            }
                            MouseArea { anchors.fill: parent; onClicked: view.store.toggleWeekday(chip.modelData.day) }
                        }
                    }
                }
                RowLayout {
                    objectName: "timeRow"
                    visible: view.store && view.store.scheduleOn
                    Layout.fillWidth: true
                    spacing: 12
                    TimeField {
                        label: "From"
                        minutes: view.store ? view.store.scheduleStartMinutes : 0
                        onChosen: (m) => view.store.scheduleStartMinutes = m
                    }
                    TimeField {
                        label: "Until"
                        minutes: view.store ? view.store.scheduleEndMinutes : 0
                        onChosen: (m) => view.store.scheduleEndMinutes = m
                    }
                    Item { Layout.fillWidth: true }
                    LumonStamp {
                        objectName: "scheduleStamp"
                        readonly property bool activeNow: view.tick >= 0 && view.store && view.store.scheduleOn
                            && view.store.scheduleWeekdays && view.model.scheduleActiveNow()
                        dark: view.dark
                        text: activeNow ? "Active now" : "Off right now"
                        active: activeNow
                    }
                }
            }

            // Sorting
            Card {
                objectName: "sortingCard"
                LumonFormHeader { dark: view.dark; number: "02"; title: "Macrodata refinement"; Layout.fillWidth: true }
                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        spacing: 4
                        Layout.fillWidth: true
                        LumonText { baseFont: Lumon.name; value: "Sort recent conversations"; color: Lumon.ink(view.dark) }
                        LumonText {
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            baseFont: Lumon.caption
                            value: "Left = Work, Right = Personal, Up = Both, Down = Neither, Tab = Business, X = Spam."
                            color: Lumon.ink3(view.dark)
                        }
                    }
                    LumonButton {
                        objectName: "sortingStartButton"
                        dark: view.dark; variant: "primary"
                        text: "Start"; symbol: "play.fill"
                        onClicked: view.model.startSorting()
                    }
                }
                RowLayout {
                    objectName: "aiRow"
                    visible: view.model ? view.model.aiAvailable : false
                    Layout.fillWidth: true
                    spacing: 10
                    LumonButton {
                        objectName: "aiFirstPassButton"
                        dark: view.dark; variant: "secondary"; small: true
                        text: view.model && view.model.runningAIFirstPass ? "Pre-refinement in progress\u2026" : "Request AI pre-refinement"
                        symbol: "wand.and.stars"
                        enabled: view.model ? !view.model.runningAIFirstPass : false
                        onClicked: view.model.requestAIFirstPass()
                    }
                    LumonText { baseFont: Lumon.caption; value: "AI sorts the confident calls; you handle the rest."; color: Lumon.ink3(view.dark) }
                    Item { Layout.fillWidth: true }
                    LumonButton {
                        objectName: "editProfessionButton"
                        visible: view.model ? view.model.canEditProfession : false
                        dark: view.dark; variant: "ghost"; small: true
                        text: "Edit profession"; symbol: "pencil.line"
                        Accessible.description: "Edit the work description used by AI pre-refinement."
                        onClicked: view.model.editProfession()
                    }
                }
                LumonText {
                    objectName: "sortingStatusLine"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    baseFont: Lumon.caption
                    value: view.model ? view.model.sortingStatusLine : ""
                    color: Lumon.ink3(view.dark)
                }
            }

            // Contacts
            Card {
                objectName: "contactsCard"
                spacing: 12
                LumonFormHeader { dark: view.dark; number: "03"; title: "Reassignment"; Layout.fillWidth: true }
                TextField {
                    objectName: "contactsSearch"
                    Layout.fillWidth: true
                    placeholderText: "Search contacts or conversations"
                    placeholderTextColor: Lumon.ink3(view.dark)
                    text: view.model ? view.model.query : ""
                    onTextChanged: if (view.model) view.model.query = text
                    font: Lumon.label
                    color: Lumon.ink(view.dark)
                    leftPadding: 10; rightPadding: 10; topPadding: 8; bottomPadding: 8
                    background: Rectangle { radius: 2; color: Lumon.paperDeep(view.dark); border.width: 1; border.color: Lumon.line(view.dark) }
                }
                Repeater {
                    model: view.model ? view.model.rows : []
                    Rectangle {
                        id: row
                        required property var modelData
                        objectName: "contactRow_" + modelData.id
                        Layout.fillWidth: true
                        implicitHeight: rowLayout.implicitHeight + 20
                        radius: 2
                        color: Lumon.well(view.dark)
                        border.width: 1
                        border.color: Lumon.alpha(Lumon.line(view.dark), 0.7)
                        RowLayout {
                            id: rowLayout
                            x: 10; y: 10
                            width: parent.width - 20
                            spacing: 10
                            LumonBadge {
                                dark: view.dark
                                size: 34
                                text: row.modelData.monogram
                                tint: row.modelData.whatsapp ? Appearance.palette.green : Lumon.ink2(view.dark)
                            }
                            ColumnLayout {
                                spacing: 2
                                Layout.fillWidth: true
                                LumonText { Layout.fillWidth: true; elide: Text.ElideRight; baseFont: Lumon.name; value: row.modelData.title; color: Lumon.ink(view.dark) }
                                LumonText {
                                    visible: row.modelData.subtitle.length > 0
                                    Layout.fillWidth: true
                                    elide: Text.ElideMiddle
                                    baseFont: Lumon.mono
                                    value: row.modelData.subtitle
                                    color: Lumon.ink3(view.dark)
                                }
                            }
                            ComboBox {
                                objectName: "labelPicker_" + row.modelData.id
                                Layout.preferredWidth: 150
                                model: view.model ? view.model.labelOptions : []
                                textRole: "title"
                                valueRole: "value"
                                currentIndex: {
                                    const options = view.model ? view.model.labelOptions : []
                                    for (let i = 0; i < options.length; ++i)
                                        if (options[i].value === row.modelData.label)
                                            return i
                                    return options.length - 1
                                }
                                Accessible.name: "Label for " + row.modelData.title
                                // The box, its pop-up and its rows in the pane's own colours, light or dark.
                                palette.button: Lumon.alpha(Lumon.mintText(view.dark), 0.12)
                                palette.buttonText: Lumon.ink(view.dark)
                                palette.text: Lumon.ink(view.dark)
                                palette.windowText: Lumon.ink(view.dark)
                                palette.window: Lumon.paper(view.dark)
                                palette.base: Lumon.paper(view.dark)
                                palette.light: Lumon.paperDeep(view.dark)
                                palette.mid: Lumon.line(view.dark)
                                palette.midlight: Lumon.well(view.dark)
                                palette.dark: Lumon.ink3(view.dark)
                                palette.highlight: Lumon.alpha(Lumon.mintText(view.dark), 0.28)
                                palette.highlightedText: Lumon.ink(view.dark)
                                palette.shadow: Lumon.line(view.dark)
                                // The box's own text field reads the label chosen.
                                Component.onCompleted: contentItem.Accessible.name = Qt.binding(() => "Label for " + row.modelData.title + ": " + displayText)
                                onActivated: (index) => view.model.setLabel(row.modelData.id, view.model.labelOptions[index].value)
                            }
                        }
                    }
                }
            }

            // Footer
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 10
                LumonDoubleRule { dark: view.dark; Layout.alignment: Qt.AlignHCenter; Layout.preferredWidth: 220 }
                LumonText { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; baseFont: Lumon.caption; tracking: 0.6; value: "Please enjoy each conversation equally."; color: Lumon.ink3(view.dark) }
            }
            Item { Layout.preferredHeight: 18 }
        }
    }

    // The sheets: a dimmed backdrop and the sheet at its fixed size, centred.
    Rectangle {
        anchors.fill: parent
        visible: sorterSheet.active || professionSheet.active
        color: Qt.rgba(0, 0, 0, 0.35)
        MouseArea { anchors.fill: parent }
    }
    Loader {
        id: sorterSheet
        objectName: "sorterSheetLoader"
        active: view.sorter ? view.sorter.presented : false
        anchors.centerIn: parent
        width: Math.min(760, view.width)
        height: Math.min(640, view.height)
        sourceComponent: WorkPersonalSortingModal { sorter: view.sorter }
        onLoaded: item.forceActiveFocus()
    }
    Loader {
        id: professionSheet
        objectName: "professionSheetLoader"
        active: view.model ? view.model.professionPresented : false
        anchors.centerIn: parent
        width: Math.min(760, view.width)
        height: Math.min(560, view.height)
        sourceComponent: WorkPersonalProfessionModal { model: view.model; dark: view.dark }
    }
}
