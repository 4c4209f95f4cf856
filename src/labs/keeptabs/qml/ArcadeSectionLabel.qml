import QtQuick
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.KeepTabs

// A section heading: the caption in spaced teal, the count beside it when one is given (0
// included), and a hairline rule running to the trailing edge.
RowLayout {
    id: label
    property string text: ""
    property var count: undefined
    readonly property bool hasCount: count !== undefined && count !== null
    spacing: 8
    Text {
        objectName: "sectionText"
        text: label.text
        textFormat: Text.PlainText
        font.family: DS.font.sectionLabel.family
        font.pointSize: DS.font.sectionLabel.pointSize
        font.weight: DS.font.sectionLabel.weight
        font.letterSpacing: 1.1
        color: Arcade.teal
    }
    Text {
        objectName: "sectionCount"
        visible: label.hasCount
        text: label.hasCount ? String(label.count) : ""
        textFormat: Text.PlainText
        font: DS.font.sectionLabel
        color: Qt.rgba(Arcade.teal.r, Arcade.teal.g, Arcade.teal.b, 0.72)
    }
    Rectangle {
        objectName: "sectionRule"
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        Layout.alignment: Qt.AlignVCenter
        color: Arcade.vectorFaint
    }
}
