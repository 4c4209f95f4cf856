import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// The Schedule pane: every scheduled draft not yet sent, earliest first, with its hold reason or
// send time, and "Send now", "Back to draft" and discard. `model` is a SchedulePaneModel (or an
// object with `rows`, `sendNow`, `beginHold`, `cancelHold`, `backToDraft`, `discard`,
// `undoDiscard`, `pointerLeft`); when none is given the
// pane asks `controller` for a fresh one.
Rectangle {
    id: pane
    objectName: "scheduledPane"

    property var controller
    property var model: null
    property var ownModel: null
    readonly property var schedule: model ? model : ownModel
    readonly property var rows: schedule ? schedule.rows : []
    readonly property var palette: Appearance.palette

    color: palette.zarvoShellContent

    Component.onCompleted: {
        if (!model && controller)
            ownModel = controller.createScheduleModel(pane)
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 56
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            x: 28
            y: 28
            width: Math.min(680, scroller.width - 56)
            spacing: 16

            Column {
                width: parent.width
                spacing: 6
                Row {
                    spacing: 8
                    DSSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "clock"
                        size: 20
                        weight: Font.Bold
                        color: pane.palette.zarvoShellInk
                    }
                    Text {
                        text: "Schedule"
                        textFormat: Text.PlainText
                        font: DS.font.paneTitle
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        color: pane.palette.zarvoShellInk
                    }
                }
                Text {
                    width: parent.width
                    text: "Scheduled messages wait here until their time. Send one now, turn it back into a draft, or discard it."
                    textFormat: Text.PlainText
                    font: DS.font.caption
                    color: pane.palette.zarvoShellMuted
                    wrapMode: Text.Wrap
                }
            }

            Text {
                objectName: "schedulePaused"
                readonly property string notice: pane.controller && pane.controller.scheduling ? pane.controller.scheduling.schedulingPausedNotice : ""
                visible: notice.length > 0
                width: parent.width
                text: notice
                textFormat: Text.PlainText
                font: DS.font.caption
                color: pane.palette.amber
                wrapMode: Text.Wrap
            }

            Text {
                objectName: "scheduleLoading"
                visible: !!pane.schedule && pane.schedule.loaded === false
                text: "Loading drafts…"
                textFormat: Text.PlainText
                font: DS.font.settingsCaption
                color: pane.palette.zarvoShellMuted
            }

            Item {
                objectName: "scheduleEmptyState"
                visible: pane.rows.length === 0 && !(!!pane.schedule && pane.schedule.loaded === false)
                width: parent.width
                height: emptyColumn.implicitHeight + 32
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: pane.palette.zarvoShellCardStrong
                }
                DSHairline {
                    anchors.fill: parent
                    radius: 12
                    lineColor: pane.palette.zarvoShellLine
                }
                Column {
                    id: emptyColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 4
                    Text {
                        text: "Nothing scheduled"
                        textFormat: Text.PlainText
                        font: DS.font.settingsLabel
                        color: pane.palette.zarvoShellInk
                    }
                    Text {
                        width: parent.width
                        text: "Drafts staged with a send time appear here until they go out."
                        textFormat: Text.PlainText
                        font: DS.font.settingsCaption
                        color: pane.palette.zarvoShellMuted
                        wrapMode: Text.Wrap
                    }
                }
            }

            Column {
                objectName: "scheduleRows"
                width: parent.width
                spacing: 10
                Repeater {
                    // Cards that stay while their rows change, so a held "Send now" keeps its press.
                    model: KeyedRows { rows: pane.rows; keyName: "id" }
                    delegate: ScheduledRow {
                        required property var modelData
                        width: column.width
                        row: modelData
                        onSendNow: pane.schedule.sendNow(modelData.id)
                        onBeginHold: pane.schedule.beginHold(modelData.id)
                        onCancelHold: pane.schedule.cancelHold()
                        onBackToDraft: pane.schedule.backToDraft(modelData.id)
                        onDiscard: pane.schedule.discard(modelData.id)
                        onUndoDiscard: pane.schedule.undoDiscard(modelData.id)
                        onPointerLeft: pane.schedule.pointerLeft(modelData.id)
                    }
                }
            }

            // The latest "Send now" that failed, or a draft that changed during its hold: one
            // line below the list, naming the person.
            Text {
                objectName: "scheduleErrorText"
                visible: text.length > 0
                width: parent.width
                text: pane.schedule && pane.schedule.errorText ? pane.schedule.errorText : ""
                textFormat: Text.PlainText
                font: DS.font.caption
                color: pane.palette.red
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

        }
    }
}
