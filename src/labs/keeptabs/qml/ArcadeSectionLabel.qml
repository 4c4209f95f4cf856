import QtQuick
import Zarvo.Design
import Zarvo.KeepTabs

// A section heading: the text and, when a count is given (0 included), the count beside it.
Row {
    id: label
    property string text: ""
    property var count: undefined
    spacing: 8
    Text {
        objectName: "sectionText"
        text: label.text
        textFormat: Text.PlainText
        font: DS.font.monoKicker
        color: Arcade.text2
    }
    Text {
        objectName: "sectionCount"
        visible: label.count !== undefined && label.count !== null
        text: visible ? String(label.count) : ""
        textFormat: Text.PlainText
        font: DS.font.monoKicker
        color: Arcade.text3
    }
}
