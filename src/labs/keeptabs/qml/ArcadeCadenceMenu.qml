import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.KeepTabs

// A cadence choice in the arcade look: pressing it opens a menu of the seven named cadences in
// their order; choosing one reports its days. As a chip it shows the short label with the clock
// symbol; as a picker, the full label with a chevron, 144 wide. No item is marked as current.
Item {
    id: root
    // [{days, label}] in menu order.
    property var frequencies: []
    property string text: ""
    property bool picker: false
    property string tooltip: ""
    signal chosen(int days)
    readonly property bool menuOpen: menuLoader.item ? menuLoader.item.visible : false
    readonly property bool hovered: area.containsMouse

    implicitWidth: picker ? 144 : chipRow.implicitWidth + 16
    implicitHeight: picker ? 26 : chipRow.implicitHeight + 8
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: tooltip !== "" ? tooltip : text
    Accessible.description: text
    Accessible.onPressAction: root.openMenu()
    ToolTip.visible: tooltip !== "" && area.containsMouse && !root.menuOpen
    ToolTip.text: tooltip
    ToolTip.delay: 500

    Rectangle {
        anchors.fill: parent
        radius: root.picker ? 6 : 2
        color: area.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : Arcade.control
        border.width: 1
        border.color: Arcade.vectorDim
    }
    Row {
        id: chipRow
        visible: !root.picker
        anchors.centerIn: parent
        spacing: 3
        DSSymbol { anchors.verticalCenter: parent.verticalCenter; symbol: "clock.arrow.circlepath"; size: 10; weight: Font.DemiBold; color: Arcade.text2 }
        Text { anchors.verticalCenter: parent.verticalCenter; text: root.text; textFormat: Text.PlainText; font: DS.font.chip; color: Arcade.text2 }
    }
    Text {
        visible: root.picker
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.right: pickerChevron.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: DS.font.settingsCaption
        color: Arcade.text
    }
    DSSymbol {
        id: pickerChevron
        visible: root.picker
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        symbol: "chevron.down"
        size: 9
        weight: Font.DemiBold
        color: Arcade.text3
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.openMenu()
    }

    function openMenu() {
        menuLoader.active = true
        menuLoader.item.popup(root, 0, root.height + 2)
    }
    // The menu is made the first time it opens, and kept: every row of the pane has one, and made
    // with their rows, the menus of a page of recommendations held the window for tens of
    // milliseconds as the page came.
    Loader {
        id: menuLoader
        active: false
        sourceComponent: Menu {
            id: menu
            objectName: "cadenceMenu"
            Instantiator {
                model: root.frequencies
                delegate: MenuItem {
                    required property var modelData
                    objectName: "cadence_" + modelData.days
                    text: modelData.label
                    onTriggered: root.chosen(modelData.days)
                }
                onObjectAdded: (index, object) => menu.insertItem(index, object)
                onObjectRemoved: (index, object) => menu.removeItem(object)
            }
        }
    }
}
