import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zarvo.Design

// One of a list of options, chosen from a pop-up menu under a captioned box. Bind `selection` and
// store the chosen option in `onEdited`.
Item {
    id: root

    property string title
    property var options: []
    property var selection
    property var label: function (option) { return String(option) }
    signal edited(var value)

    readonly property DSPalette pal: Appearance.palette
    readonly property alias menuOpen: menu.visible

    implicitWidth: trigger.implicitWidth
    implicitHeight: trigger.implicitHeight

    T.AbstractButton {
        id: trigger
        objectName: "menuPickerTrigger"
        anchors.fill: parent
        focusPolicy: Qt.StrongFocus
        padding: 0
        implicitWidth: 11 + Math.max(captionText.implicitWidth, valueText.implicitWidth) + 8 + chevron.width + 11
        implicitHeight: Math.ceil(textColumn.implicitHeight + 16)

        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.description: root.label(root.selection)
        DSFocusRing { shown: trigger.visualFocus; cornerRadius: 6 }

        onClicked: menu.popup(trigger, 0, trigger.height + 4)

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
            Column {
                id: textColumn
                x: 11
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, trigger.width - 11 - 8 - chevron.width - 11)
                spacing: 2
                Text {
                    id: captionText
                    width: parent.width
                    text: root.title.toUpperCase()
                    textFormat: Text.PlainText
                    font: DS.font.monoMicro
                    color: root.pal.ink3
                    elide: Text.ElideRight
                }
                Text {
                    id: valueText
                    objectName: "menuPickerValue"
                    width: parent.width
                    text: root.label(root.selection)
                    textFormat: Text.PlainText
                    font: DS.font.settingsLabel
                    color: root.pal.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            DSSymbol {
                id: chevron
                x: trigger.width - 11 - width
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.up.chevron.down"
                size: 10
                weight: Font.DemiBold
                color: root.pal.ink3
            }
        }
    }

    Menu {
        id: menu
        objectName: "menuPickerMenu"
        padding: 4
        background: Rectangle {
            implicitWidth: Math.max(trigger.width, 160)
            radius: 8
            color: root.pal.g100
            border.color: root.pal.line2
            border.width: 1
        }

        Instantiator {
            model: root.options ? root.options.length : 0
            delegate: MenuItem {
                id: item
                required property int index
                readonly property var option: root.options[index]
                readonly property bool isSelected: root.selection !== undefined && root.selection === option
                objectName: "menuPickerItem" + index
                text: root.label(option)
                implicitHeight: 26
                onTriggered: root.edited(option)
                contentItem: Item {
                    implicitWidth: 18 + itemText.implicitWidth + 8
                    implicitHeight: itemText.implicitHeight
                    DSSymbol {
                        visible: item.isSelected
                        symbol: "checkmark"
                        size: 10
                        weight: Font.DemiBold
                        color: root.pal.ink
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        id: itemText
                        x: 18
                        anchors.verticalCenter: parent.verticalCenter
                        text: item.text
                        textFormat: Text.PlainText
                        font: DS.font.settingsLabel
                        color: root.pal.ink
                    }
                }
                background: Rectangle {
                    radius: 5
                    color: item.highlighted ? root.pal.g160 : "transparent"
                }
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
