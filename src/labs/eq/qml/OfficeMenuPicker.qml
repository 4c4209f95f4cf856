import QtQuick
import QtQuick.Controls.Basic as Basic
import Zarvo.Design
import Zarvo.EQ

// A pull-down of texts: the title in small walnut capitals over the chosen text, a chevron,
// on the recessed paper. The chosen item carries a checkmark; a `selection` not among
// `options` still shows its text and marks nothing.
Item {
    id: picker
    property string title: ""
    property var options: []
    property string selection: ""
    signal activated(string option)

    implicitWidth: 220
    implicitHeight: labelRow.implicitHeight + 16
    Accessible.role: Accessible.ComboBox
    Accessible.name: title
    Accessible.description: selection

    Rectangle {
        anchors.fill: parent
        radius: 11
        color: Office.paperDeep
        border.width: 1
        border.color: Office.line
        antialiasing: true
    }
    Row {
        id: labelRow
        x: 11
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 22
        spacing: 8
        Column {
            width: labelRow.width - chevron.width - 8
            spacing: 2
            Text {
                text: picker.title.toUpperCase()
                textFormat: Text.PlainText
                font.family: Office.micro.family
                font.pointSize: Office.micro.pointSize
                font.weight: Office.micro.weight
                font.letterSpacing: 0.8
                color: Office.walnut
            }
            Text {
                objectName: "officeMenuPickerValue"
                width: parent.width
                text: picker.selection
                textFormat: Text.PlainText
                font: Office.label
                color: Office.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        DSSymbol {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.up.chevron.down"
            size: 10
            color: Office.ink3
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: menu.open()
    }
    Basic.Menu {
        id: menu
        objectName: "officeMenuPickerMenu"
        y: picker.height + 4
        Instantiator {
            model: picker.options
            delegate: Basic.MenuItem {
                required property string modelData
                text: modelData
                checkable: true
                checked: modelData === picker.selection
                onTriggered: picker.activated(modelData)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
