import QtQuick
import Zarvo.Design
import Zarvo.Birthdays

// The 12 by 12 pixel cake: a flame on a blue candle, a cream top with orange dots, a yellow cake
// with an orange band, and a plate. Hidden from accessibility.
Column {
    id: cake
    property real cell: 3
    readonly property var rows: [
        ".....oo.....", ".....yy.....", ".....cc.....", ".....cc.....", ".wwwwwwwwww.", "wwwwwwwwwwww",
        "wdwwdwwdwwdw", "kkkkkkkkkkkk", "jjjjjjjjjjjj", "kkkkkkkkkkkk", "kkkkkkkkkkkk", ".pppppppppp."
    ]
    function colorOf(ch) {
        switch (ch) {
        case "o": case "d": case "j": return Pixel.colours(Appearance.dark).orange
        case "y": return Pixel.colours(Appearance.dark).yellow
        case "c": return Pixel.colours(Appearance.dark).blue
        case "w": return Pixel.colours(Appearance.dark).cream
        case "k": return Pixel.colours(Appearance.dark).yellowDeep
        case "p": return Pixel.colours(Appearance.dark).border
        }
        return "transparent"
    }
    spacing: 0
    Accessible.ignored: true
    Repeater {
        model: cake.rows
        delegate: Row {
            id: line
            required property string modelData
            spacing: 0
            Repeater {
                model: 12
                delegate: Rectangle {
                    required property int index
                    width: cake.cell
                    height: cake.cell
                    color: cake.colorOf(line.modelData.charAt(index))
                }
            }
        }
    }
}
