import QtQuick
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
        case "o": case "d": case "j": return Pixel.orange
        case "y": return Pixel.yellow
        case "c": return Pixel.blue
        case "w": return Pixel.dark ? "#F1EFE6" : "#FFFDF6"
        case "k": return Pixel.yellowDeep
        case "p": return Pixel.border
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
