import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.Birthdays

// The compact birthday input: free text, a live line that tells how it will be read (or how to
// fix it), and a calendar button whose month picker writes the chosen day back. The text belongs
// to the caller: `edited` reports each change. `tool` is the screen's model (the reading rules).
Column {
    id: field
    property QtObject tool
    property string text: ""
    property string accessibleLabel: ""
    signal edited(string text)

    // The picker's state: the day shown and whether a picked day is written with its year.
    property date pickerDate: new Date()
    property bool includeYear: false
    property int shownYear: pickerDate.getFullYear()
    property int shownMonth: pickerDate.getMonth()
    readonly property var line: tool ? tool.interpretation(text) : ({ shown: false })

    spacing: 4

    function writeBack() {
        if (!tool)
            return
        const written = tool.writeBack(pickerDate, includeYear)
        if (written.length > 0)
            field.edited(written)
    }
    function pick(year, month, day) {
        pickerDate = new Date(year, month, day)
        shownYear = year
        shownMonth = month
        writeBack()
    }
    function presentPicker() {
        if (!tool)
            return
        const p = tool.prefill(text)
        pickerDate = new Date(p.year, p.month - 1, p.day)
        includeYear = p.includeYear
        shownYear = p.year
        shownMonth = p.month - 1
        popup.open()
    }

    Row {
        spacing: 6
        PixelInput {
            id: input
            objectName: "dateEntryText"
            width: 168
            text: field.text
            placeholderText: "June 14 or 6/14/1990"
            Accessible.name: field.accessibleLabel
            Accessible.description: field.line.shown ? (field.line.valid ? field.line.accessibleName : field.line.text)
                                                     : "Type a date like June 14, 6 slash 14 slash 90, or 1990-06-14"
            onTextEdited: field.edited(text)
        }
        PixelButton {
            id: calendarButton
            objectName: "dateEntryPicker"
            variant: "secondary"
            iconOnly: true
            symbol: "calendar"
            tooltip: "Pick the date on a calendar"
            Accessible.name: "Pick " + field.accessibleLabel + " on a calendar"
            onClicked: field.presentPicker()

            Popup {
                id: popup
                objectName: "dateEntryPopup"
                y: calendarButton.height + 4
                padding: 14
                modal: false
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                background: PixelCardBackground { fill: Pixel.colours(Appearance.dark).paper }
                contentItem: Column {
                    spacing: 10
                    Row {
                        width: 240
                        PixelButton {
                            iconOnly: true
                            symbol: "chevron.left"
                            Accessible.name: "Previous month"
                            onClicked: {
                                if (field.shownMonth === 0) { field.shownMonth = 11; field.shownYear -= 1 }
                                else field.shownMonth -= 1
                            }
                        }
                        Text {
                            width: 240 - 60
                            horizontalAlignment: Text.AlignHCenter
                            anchors.verticalCenter: parent.verticalCenter
                            text: Qt.locale().standaloneMonthName(field.shownMonth) + " " + field.shownYear
                            textFormat: Text.PlainText
                            font: Pixel.label
                            color: Pixel.colours(Appearance.dark).ink
                        }
                        PixelButton {
                            iconOnly: true
                            symbol: "chevron.right"
                            Accessible.name: "Next month"
                            onClicked: {
                                if (field.shownMonth === 11) { field.shownMonth = 0; field.shownYear += 1 }
                                else field.shownMonth += 1
                            }
                        }
                    }
                    DayOfWeekRow {
                        width: 240
                        locale: Qt.locale("en_US")
                        delegate: Text {
                            required property string shortName
                            text: shortName.charAt(0)
                            horizontalAlignment: Text.AlignHCenter
                            font: Pixel.micro
                            color: Pixel.colours(Appearance.dark).ink3
                        }
                    }
                    MonthGrid {
                        id: monthGrid
                        objectName: "dateEntryMonthGrid"
                        width: 240
                        month: field.shownMonth
                        year: field.shownYear
                        locale: Qt.locale("en_US")
                        delegate: Rectangle {
                            id: day
                            required property var model
                            readonly property bool chosen: model.day === field.pickerDate.getDate()
                                && model.month === field.pickerDate.getMonth()
                                && model.year === field.pickerDate.getFullYear()
                            implicitWidth: 30
                            implicitHeight: 24
                            radius: 2
                            opacity: model.month === monthGrid.month ? 1 : 0.35
                            color: chosen ? Pixel.colours(Appearance.dark).yellow : "transparent"
                            Text {
                                anchors.centerIn: parent
                                text: day.model.day
                                font: Pixel.micro
                                color: day.chosen ? Pixel.colours(Appearance.dark).onYellowInk : Pixel.colours(Appearance.dark).ink
                            }
                            TapHandler {
                                onTapped: field.pick(day.model.year, day.model.month, day.model.day)
                            }
                        }
                    }
                    CheckBox {
                        objectName: "dateEntryIncludeYear"
                        text: "I know the year"
                        font: Pixel.label
                        checked: field.includeYear
                        ToolTip.visible: hovered
                        ToolTip.text: "Off saves just the month and day"
                        onToggled: {
                            field.includeYear = checked
                            field.writeBack()
                        }
                    }
                    Row {
                        width: 240
                        layoutDirection: Qt.RightToLeft
                        PixelButton {
                            objectName: "dateEntryDone"
                            variant: "primary"
                            text: "Done"
                            onClicked: popup.close()
                        }
                    }
                }
            }
        }
    }
    Text {
        objectName: "dateEntryInterpretation"
        visible: !!field.line.shown
        text: field.line.text || ""
        textFormat: Text.PlainText
        font: Pixel.settingsCaption
        color: field.line.valid ? Pixel.colours(Appearance.dark).blueText : Pixel.colours(Appearance.dark).orangeText
        Accessible.name: field.line.valid ? field.line.accessibleName : (field.line.text || "")
    }
}
