import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zarvo.Design

// A header chip that opens a menu: a leading symbol, the current choice and a chevron. `items`
// are maps { title, value, checked } in menu order; choosing one reports its value. Read as its
// name followed by the current choice.
T.AbstractButton {
    id: chip

    property string title
    property string systemImage
    property string accessibilityLabel
    property var items: []
    signal chosen(string value)

    readonly property DSPalette pal: Appearance.palette
    readonly property alias menuOpen: menu.visible

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    leftPadding: 9
    rightPadding: 9
    topPadding: 5
    bottomPadding: 5
    implicitWidth: leftPadding + content.implicitWidth + rightPadding
    implicitHeight: topPadding + content.implicitHeight + bottomPadding

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: accessibilityLabel
    Accessible.description: title

    onClicked: menu.popup(chip, 0, chip.height + 4)

    DSFocusRing {
        objectName: "chipFocusRing"
        shown: chip.visualFocus
        cornerRadius: 6
    }

    background: Rectangle {
        radius: 6
        color: chip.pal.g130
        antialiasing: true
    }
    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 5
            DSSymbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: chip.systemImage
                size: 10
                weight: Font.DemiBold
                color: chip.pal.ink3
            }
            Text {
                objectName: "filterChipTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: chip.title
                textFormat: Text.PlainText
                maximumLineCount: 1
                font: DS.systemFont(11, Font.Medium)
                color: chip.pal.ink
            }
            DSSymbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.down"
                size: 8
                weight: Font.Bold
                color: chip.pal.ink3
            }
        }
    }

    Menu {
        id: menu
        objectName: chip.objectName + "Menu"
        padding: 4
        background: Rectangle {
            implicitWidth: 150
            radius: 8
            color: chip.pal.g100
            border.color: chip.pal.line2
            border.width: 1
        }

        Instantiator {
            model: chip.items ? chip.items.length : 0
            delegate: MenuItem {
                id: item
                required property int index
                readonly property var entry: chip.items[index]
                objectName: chip.objectName + "Item-" + entry.value
                text: entry.title
                implicitHeight: 26
                Accessible.checkable: true
                Accessible.checked: entry.checked
                onTriggered: chip.chosen(entry.value)
                contentItem: Item {
                    implicitWidth: 18 + itemText.implicitWidth + 8
                    implicitHeight: itemText.implicitHeight
                    DSSymbol {
                        visible: item.entry.checked
                        symbol: "checkmark"
                        size: 10
                        weight: Font.DemiBold
                        color: chip.pal.ink
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        id: itemText
                        x: 18
                        anchors.verticalCenter: parent.verticalCenter
                        text: item.text
                        textFormat: Text.PlainText
                        font: DS.font.settingsLabel
                        color: chip.pal.ink
                    }
                }
                background: Rectangle {
                    radius: 5
                    color: item.highlighted ? chip.pal.g160 : "transparent"
                }
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
