import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.KeepTabs

// One watched person: the status glyph, the name over when the last text or call was, and the
// status pill, which gives way to the cadence menu and the snooze and remove buttons while the
// pointer is over the row. A click opens the conversation; the same actions sit in the context
// menu.
Rectangle {
    id: row
    property var entry: ({})
    property var paneModel
    signal open()
    signal snoozeRequested()
    signal unsnoozeRequested()
    signal removeRequested()
    signal frequencyChosen(int days)

    readonly property bool hasInfo: entry.hasInfo === true
    readonly property bool hasLast: entry.lastContactedDays !== undefined && entry.lastContactedDays !== null
    // "snoozed", "unknown", "overdue" or "inTouch", by the row's own comparison of cadence and
    // last contact; the controller's overdue flag only decides whether a snooze is offered.
    readonly property string rowState: entry.snoozed ? "snoozed"
        : !hasInfo ? "unknown"
        : (!hasLast || (entry.targetFrequencyDays || 0) < entry.lastContactedDays) ? "overdue" : "inTouch"
    readonly property bool offersSnooze: !entry.snoozed && hasInfo && entry.isOverdue === true
    readonly property color stateColor: rowState === "snoozed" ? Arcade.text3
        : rowState === "overdue" ? Arcade.coral : rowState === "inTouch" ? Arcade.teal : Arcade.vectorDim
    readonly property string pillText: rowState === "snoozed" ? "Snoozed"
        : rowState === "overdue" ? "Overdue · " + (paneModel ? paneModel.quietLabel(entry.lastContactedDays) : "")
        : rowState === "inTouch" ? "In touch" : ""
    readonly property string lastTouchLabel: {
        const texted = entry.lastTextedDays, called = entry.lastCallDays
        const hasText = texted !== undefined && texted !== null
        const hasCall = called !== undefined && called !== null
        const ago = (d) => paneModel ? paneModel.terseAgo(d) : ""
        if (!hasInfo || (!hasText && !hasCall))
            return "No texts or calls yet"
        if (!hasText)
            return "Called " + ago(called)
        if (!hasCall || called >= texted)
            return "Texted " + ago(texted)
        return "Called " + ago(called)
    }
    readonly property bool isHovering: hover.hovered

    objectName: "watchRow_" + (entry.canonicalKey || "")
    implicitHeight: Math.max(glyph.height, textColumn.implicitHeight, 26) + 20
    radius: 8
    color: Arcade.panel
    border.width: rowState === "overdue" ? 1.25 : 1
    border.color: Qt.rgba(stateColor.r, stateColor.g, stateColor.b, rowState === "overdue" ? 0.85 : 0.42)
    Accessible.role: Accessible.Button
    Accessible.name: (entry.displayName || "") + ", " + lastTouchLabel
    Accessible.onPressAction: row.open()

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && openArea.containsMouse && !contextMenu.visible
    ToolTip.text: "Open conversation with " + (entry.displayName || "")
    ToolTip.delay: 800

    MouseArea {
        id: openArea
        objectName: "openButton"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                contextMenu.popup()
            else
                row.open()
        }
    }

    ArcadeStatusGlyph {
        id: glyph
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        status: row.rowState === "overdue" ? "due" : row.rowState
        shape: row.paneModel ? row.paneModel.glyphShape(row.entry.canonicalKey || "") : 0
    }
    Column {
        id: textColumn
        anchors.left: glyph.right
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "rowName"
            width: parent.width
            text: row.entry.displayName || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: DS.font.rowTitle
            color: Arcade.text
        }
        Text {
            objectName: "rowDetail"
            width: parent.width
            text: row.lastTouchLabel
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: DS.font.settingsCaption
            color: Arcade.text3
        }
    }
    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(pill.visible ? pill.width : 0, controls.opacity > 0 ? controls.implicitWidth : 0)
        height: Math.max(pill.height, controls.implicitHeight)

        Rectangle {
            id: pill
            objectName: "statusPill"
            visible: row.pillText !== "" && !row.isHovering
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: pillLabel.implicitWidth + 16
            height: pillLabel.implicitHeight + 8
            radius: 2
            color: Qt.rgba(row.stateColor.r, row.stateColor.g, row.stateColor.b, 0.12)
            border.width: 1
            border.color: Qt.rgba(row.stateColor.r, row.stateColor.g, row.stateColor.b, 0.55)
            Text { id: pillLabel; anchors.centerIn: parent; text: row.pillText; textFormat: Text.PlainText; font: DS.font.chip; color: row.stateColor }
        }
        Row {
            id: controls
            objectName: "hoverControls"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            opacity: row.isHovering ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { enabled: !Appearance.reduceMotion; NumberAnimation { duration: 140; easing.type: Easing.InOutQuad } }

            ArcadeCadenceMenu {
                objectName: "cadenceButton"
                anchors.verticalCenter: parent.verticalCenter
                frequencies: row.paneModel ? row.paneModel.frequencies : []
                text: row.paneModel ? row.paneModel.shortFrequencyLabel(row.entry.targetFrequencyDays || 7) : ""
                tooltip: "Change cadence"
                onChosen: (days) => row.frequencyChosen(days)
            }
            ArcadeIconButton {
                objectName: "snoozeButton"
                visible: row.entry.snoozed === true || row.offersSnooze
                anchors.verticalCenter: parent.verticalCenter
                symbol: row.entry.snoozed ? "bell.slash" : "bell.badge"
                tooltip: row.entry.snoozed ? "Unsnooze" : "Snooze 1 week"
                onClicked: row.entry.snoozed ? row.unsnoozeRequested() : row.snoozeRequested()
            }
            ArcadeIconButton {
                objectName: "removeButton"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "minus.circle"
                tooltip: "Remove " + (row.entry.displayName || "") + " from Didov"
                onClicked: row.removeRequested()
            }
        }
    }

    Menu {
        id: contextMenu
        objectName: "rowContextMenu"
        MenuItem { objectName: "menuOpen"; text: "Open conversation"; onTriggered: row.open() }
        Menu {
            id: cadenceSubmenu
            objectName: "menuCadence"
            title: "Cadence"
            Instantiator {
                model: row.paneModel ? row.paneModel.frequencies : []
                delegate: MenuItem {
                    required property var modelData
                    objectName: "menuCadence_" + modelData.days
                    text: modelData.label
                    onTriggered: row.frequencyChosen(modelData.days)
                }
                onObjectAdded: (index, object) => cadenceSubmenu.insertItem(index, object)
                onObjectRemoved: (index, object) => cadenceSubmenu.removeItem(object)
            }
        }
        MenuItem {
            objectName: "menuSnooze"
            text: row.entry.snoozed ? "Unsnooze" : "Snooze 1 week"
            visible: row.entry.snoozed === true || row.offersSnooze
            height: visible ? implicitHeight : 0
            onTriggered: row.entry.snoozed ? row.unsnoozeRequested() : row.snoozeRequested()
        }
        MenuSeparator {}
        MenuItem { objectName: "menuRemove"; text: "Remove from orbit"; onTriggered: row.removeRequested() }
    }
}
