import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zarvo.Design

// A date, a time or both in a captioned box; pressing the box opens a picker below it, pressing it
// again closes it. Bind `selection` and store each change in `onEdited`: the picker reports every
// step at once, and "Done" only closes it. A caller that labels the field itself sets `showsTitle`
// false: the box then drops its caption and shrinks to the value, and `title` remains its
// accessible name and the popover's heading.
Item {
    id: root

    property string title
    property bool showsTitle: true
    property date selection: new Date()
    property bool showsDate: true
    property bool showsTime: true
    signal edited(date value)

    readonly property DSPalette pal: Appearance.palette
    readonly property string formatted: DS.dateTimeFieldText(selection, showsDate, showsTime)
    property bool showingPicker: false

    implicitWidth: box.implicitWidth
    implicitHeight: box.implicitHeight

    T.AbstractButton {
        id: box
        objectName: "dateTimeBox"
        anchors.fill: parent
        focusPolicy: Qt.StrongFocus
        padding: 0
        implicitWidth: 11 + icon.width + 8 + Math.max(captionText.visible ? captionText.implicitWidth : 0, valueText.implicitWidth) + 8 + chevron.width + 11
        implicitHeight: Math.ceil(textColumn.implicitHeight + 18)

        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.description: root.formatted

        onClicked: root.showingPicker = !root.showingPicker

        background: Rectangle {
            radius: 6
            color: root.pal.g130
            antialiasing: true
            DSHairline {
                anchors.fill: parent
                radius: 6
                lineColor: root.pal.line
            }
        }
        contentItem: Item {
            DSSymbol {
                id: icon
                objectName: "dateTimeIcon"
                x: 11
                anchors.verticalCenter: parent.verticalCenter
                symbol: root.showsTime ? "clock" : "calendar"
                size: 12
                weight: Font.DemiBold
                color: root.pal.accentTeal
            }
            Column {
                id: textColumn
                x: icon.x + icon.width + 8
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, chevron.x - 8 - x)
                spacing: 2
                Text {
                    id: captionText
                    objectName: "dateTimeCaption"
                    visible: root.showsTitle
                    width: parent.width
                    text: root.title.toUpperCase()
                    textFormat: Text.PlainText
                    font: DS.font.monoMicro
                    color: root.pal.ink3
                    elide: Text.ElideRight
                }
                Text {
                    id: valueText
                    objectName: "dateTimeValue"
                    width: parent.width
                    text: root.formatted
                    textFormat: Text.PlainText
                    font: DS.font.settingsLabel
                    color: root.pal.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            DSSymbol {
                id: chevron
                x: box.width - 11 - width
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.down"
                size: 10
                weight: Font.DemiBold
                color: root.pal.ink3
            }
        }
    }

    Popup {
        id: popover
        objectName: "dateTimePopover"
        y: box.height + 6
        padding: 14
        visible: root.showingPicker
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: root.showingPicker = false

        background: Rectangle {
            radius: 10
            color: root.pal.g100
            border.color: root.pal.line2
            border.width: 1
        }

        contentItem: Column {
            spacing: 12
            width: Math.max(260 - 28, picker.implicitWidth)
            Text {
                text: root.title
                textFormat: Text.PlainText
                font: DS.font.settingsLabel
                color: root.pal.ink
            }
            DSCompactDatePicker {
                id: picker
                objectName: "dateTimePicker"
                date: root.selection
                showsDate: root.showsDate
                showsTime: root.showsTime
                onEdited: value => root.edited(value)
            }
            DSButton {
                objectName: "dateTimeDone"
                text: "Done"
                variant: "primary"
                size: "small"
                onClicked: root.showingPicker = false
            }
        }
    }
}
