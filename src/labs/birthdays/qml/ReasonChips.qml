import QtQuick
import Zarvo.Design
import Zarvo.Birthdays

// The engine's reasons for a suggestion, as chips in a flowing grid; "on your list" reasons are
// blue, "wished" ones yellow, the rest plain.
Flow {
    id: chips
    property var reasons: []
    spacing: 6
    Repeater {
        model: chips.reasons
        delegate: Rectangle {
            id: chip
            required property string modelData
            readonly property string lower: modelData.toLowerCase()
            readonly property int kind: lower.indexOf("on your list") >= 0 ? 1 : lower.indexOf("wished") >= 0 ? 2 : 0
            width: Math.max(112, Math.min(chips.width, reason.implicitWidth + 14))
            height: reason.implicitHeight + 8
            radius: 2
            color: kind === 1 ? Pixel.colours(Appearance.dark).blueWash : kind === 2 ? Pixel.colours(Appearance.dark).yellowWash : Pixel.colours(Appearance.dark).paperDeep
            border.width: 1.5
            border.color: Qt.rgba(Pixel.colours(Appearance.dark).border.r, Pixel.colours(Appearance.dark).border.g, Pixel.colours(Appearance.dark).border.b, 0.55)
            Text {
                id: reason
                x: 7
                y: 4
                width: chip.width - 14
                text: chip.modelData
                textFormat: Text.PlainText
                font: Pixel.chip
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: chip.kind === 1 ? Pixel.colours(Appearance.dark).blueText : chip.kind === 2 ? Pixel.colours(Appearance.dark).ink : Pixel.colours(Appearance.dark).ink2
            }
        }
    }
}
