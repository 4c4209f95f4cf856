import QtQuick
import Zarvo.Design
import Zarvo.KeepTabs

// One watched person: glyph, name, how quiet it has been, the cadence, and the row's actions
// (open, snooze or unsnooze, remove, change the cadence).
Rectangle {
    id: row
    property var entry: ({})
    property var paneModel
    property int shape: 0
    signal open()
    signal snoozeRequested()
    signal unsnoozeRequested()
    signal removeRequested()
    signal frequencyChosen(int days)

    objectName: "watchRow_" + (entry.canonicalKey || "")
    implicitHeight: 56
    radius: 8
    color: Arcade.panel
    border.width: 1
    border.color: hover.hovered ? Arcade.vectorDim : Arcade.vectorFaint
    HoverHandler { id: hover }

    readonly property string quiet: !entry.hasInfo ? "" :
        (entry.lastContactedDays === undefined || entry.lastContactedDays === null)
            ? "no recent contact"
            : "quiet " + (paneModel ? paneModel.quietLabel(entry.lastContactedDays) : "")

    ArcadeStatusGlyph {
        id: glyph
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        status: row.entry.status || "unknown"
        shape: row.shape
    }
    Column {
        anchors.left: glyph.right
        anchors.leftMargin: 12
        anchors.right: actions.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            objectName: "rowName"
            width: parent.width
            text: row.entry.displayName || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: DS.font.settingsLabel
            color: Arcade.text
        }
        Text {
            objectName: "rowDetail"
            width: parent.width
            text: (row.entry.snoozed ? "Snoozed · " : "") + (row.quiet !== "" ? row.quiet + " · " : "")
                  + (row.paneModel ? row.paneModel.frequencyLabel(row.entry.targetFrequencyDays || 7) : "")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: DS.font.settingsCaption
            color: row.entry.isOverdue ? Arcade.coral : Arcade.text3
        }
    }
    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        ArcadeButton {
            objectName: "cadenceButton"
            size: "small"
            text: row.paneModel ? row.paneModel.frequencyLabel(row.entry.targetFrequencyDays || 7) : ""
            onClicked: {
                // Steps through the named cadences.
                const all = row.paneModel ? row.paneModel.frequencies : []
                let next = all.length ? all[0].days : 7
                for (let i = 0; i < all.length; ++i) {
                    if (all[i].days > (row.entry.targetFrequencyDays || 0)) { next = all[i].days; break }
                }
                row.frequencyChosen(next)
            }
        }
        ArcadeButton { objectName: "openButton"; size: "small"; text: "Open"; onClicked: row.open() }
        ArcadeButton {
            objectName: "snoozeButton"
            size: "small"
            text: row.entry.snoozed ? "Unsnooze" : "Snooze"
            onClicked: row.entry.snoozed ? row.unsnoozeRequested() : row.snoozeRequested()
        }
        ArcadeButton { objectName: "removeButton"; size: "small"; text: "Remove"; onClicked: row.removeRequested() }
    }
}
