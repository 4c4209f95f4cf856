import QtQuick
import Zarvo.Design
import Zarvo.Birthdays

// The month grid of the Birthdays calendar, Sunday first: one blank per weekday before the 1st,
// then the days; a day with approved birthdays shows the first name or the count with a cake.
// `cells` are the screen model's calendar cells.
Column {
    id: grid
    property var cells: []
    readonly property var weekdays: ["S", "M", "T", "W", "T", "F", "S"]
    readonly property real columnWidth: (width - 6 * 4) / 7
    spacing: 6

    Row {
        spacing: 4
        Repeater {
            model: grid.weekdays
            delegate: Text {
                required property string modelData
                width: grid.columnWidth
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                textFormat: Text.PlainText
                font: Pixel.micro
                color: Pixel.colours(Appearance.dark).ink3
            }
        }
    }
    Grid {
        objectName: "birthdayMonthGrid"
        columns: 7
        columnSpacing: 4
        rowSpacing: 4
        Repeater {
            model: grid.cells
            delegate: Rectangle {
                id: cell
                required property var modelData
                objectName: modelData.blank ? "calendarBlank" : "calendarDay_" + modelData.day
                width: grid.columnWidth
                height: 52
                radius: 2
                color: modelData.blank ? "transparent" : modelData.marked ? Pixel.colours(Appearance.dark).yellowWash : Pixel.colours(Appearance.dark).paperDeep
                border.width: modelData.blank ? 0 : modelData.marked ? 2 : 1
                border.color: modelData.marked ? Pixel.colours(Appearance.dark).border
                                               : Qt.rgba(Pixel.colours(Appearance.dark).border.r, Pixel.colours(Appearance.dark).border.g, Pixel.colours(Appearance.dark).border.b, 0.25)
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.blank ? "" : modelData.label
                Accessible.ignored: !!modelData.blank
                Column {
                    visible: !cell.modelData.blank
                    x: 4
                    y: 4
                    width: cell.width - 8
                    spacing: 2
                    Text {
                        width: parent.width
                        text: cell.modelData.blank ? "" : String(cell.modelData.day)
                        textFormat: Text.PlainText
                        font: cell.modelData.marked ? Pixel.microHeavy : Pixel.microRegular
                        color: cell.modelData.marked ? Pixel.colours(Appearance.dark).orangeText : Pixel.colours(Appearance.dark).ink3
                    }
                    Text {
                        visible: !!cell.modelData.marked
                        width: parent.width
                        text: cell.modelData.line || ""
                        textFormat: Text.PlainText
                        font: Pixel.micro
                        color: Pixel.colours(Appearance.dark).ink
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                HoverHandler { id: hover }
                ToolTipArea { visible: hover.hovered && !!cell.modelData.marked; text: cell.modelData.tooltip || "" }
            }
        }
    }

    component ToolTipArea: Item {
        property string text
        anchors.fill: parent
        Rectangle {
            visible: parent.visible && parent.text.length > 0
            y: parent.height + 2
            width: tipText.implicitWidth + 10
            height: tipText.implicitHeight + 6
            color: Pixel.colours(Appearance.dark).paperDeep
            border.width: 1
            border.color: Pixel.colours(Appearance.dark).border
            z: 10
            Text {
                id: tipText
                anchors.centerIn: parent
                text: parent.parent.text
                textFormat: Text.PlainText
                font: Pixel.micro
                color: Pixel.colours(Appearance.dark).ink
            }
        }
    }
}
