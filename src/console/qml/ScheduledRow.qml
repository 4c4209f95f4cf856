import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// One scheduled draft: recipient and status badge, up to three lines of its text, its three
// actions, all disabled while its "Send now" is in flight or once it has gone out (a failed send
// is said once, below the list). A draft not yet approved is sent by holding "Send now", which fills as
// the hold runs. While a discard waits out its undo window the card shows the undo strip instead.
Item {
    id: card
    property var row: ({})
    signal sendNow()
    signal beginHold()
    signal cancelHold()
    signal backToDraft()
    signal discard()
    signal undoDiscard()
    signal pointerLeft()

    readonly property var palette: Appearance.palette
    readonly property bool sending: row.sending === true
    readonly property bool busy: sending || row.sent === true
    readonly property bool needsHold: row.needsHold === true
    readonly property bool discardPending: row.discardPending === true
    // How far the hold of "Send now" has come, 0 to 1.
    property real holdFill: 0
    readonly property color amberTint: Appearance.dark ? Qt.rgba(224 / 255, 162 / 255, 58 / 255, 0.16)
                                                       : Qt.rgba(185 / 255, 121 / 255, 27 / 255, 0.22)

    implicitHeight: (discardPending ? undoStrip.implicitHeight : content.implicitHeight) + 32

    NumberAnimation {
        id: holdAnimation
        target: card
        property: "holdFill"
        from: 0
        to: 1
        duration: card.row.holdMs || 1000
    }
    Connections {
        target: card
        function onRowChanged() {
            if (card.row.holding === true && !holdAnimation.running && card.holdFill === 0) {
                if (Appearance.reduceMotion) card.holdFill = 1
                else holdAnimation.start()
            } else if (card.row.holding !== true) {
                holdAnimation.stop()
                card.holdFill = 0
            }
        }
    }

    function tracked(f, spacing) {
        const spec = { family: f.family, weight: f.weight, letterSpacing: spacing }
        if (f.pixelSize > 0)
            spec.pixelSize = f.pixelSize
        else
            spec.pointSize = f.pointSize
        return Qt.font(spec)
    }

    HoverHandler {
        onHoveredChanged: if (!hovered) card.pointerLeft()
    }
    // A card that goes mid-hold takes its press with it: nothing may be sent for it.
    Component.onDestruction: if (card.row.holding === true) card.cancelHold()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: card.palette.zarvoShellCardStrong
        antialiasing: true
    }
    DSHairline {
        anchors.fill: parent
        radius: 12
        lineColor: card.palette.zarvoShellLine
    }

    // The discard's undo strip, in the card's place for the undo window.
    Row {
        id: undoStrip
        objectName: "scheduleUndoStrip"
        visible: card.discardPending
        x: 16
        y: 16
        width: card.width - 32
        spacing: 8
        DSSymbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "trash"
            size: 11
            color: card.palette.zarvoShellInk2
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, undoStrip.width - undoButton.width - 40)
            text: card.row.discardText || ""
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font: DS.font.caption
            color: card.palette.zarvoShellInk2
        }
        DSButton {
            id: undoButton
            objectName: "scheduleUndoDiscard"
            anchors.verticalCenter: parent.verticalCenter
            text: "Undo"
            variant: "ghost"
            size: "small"
            Accessible.name: card.row.undoName || ""
            onClicked: card.undoDiscard()
        }
    }

    Column {
        id: content
        visible: !card.discardPending
        x: 16
        y: 16
        width: card.width - 32
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(recipient.implicitHeight, badge.height)
            Text {
                id: recipient
                objectName: "scheduleRecipient"
                anchors.left: parent.left
                anchors.right: badge.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: card.row.recipient || ""
                textFormat: Text.PlainText
                font: DS.font.settingsLabel
                color: card.palette.zarvoShellInk
                wrapMode: Text.Wrap
            }
            // Every reason that holds the draft back, then its time: a hold says why it waits,
            // the time says when it is set for.
            Row {
                id: badge
                objectName: "scheduleBadge"
                property string text: card.row.badgeText || ""
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Repeater {
                    model: card.row.holds || []
                    delegate: Rectangle {
                        objectName: "scheduleHoldPill"
                        required property string modelData
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        width: holdText.implicitWidth + 14
                        height: holdText.implicitHeight + 4
                        radius: 2
                        color: card.amberTint
                        border.width: 1
                        border.color: card.amberTint
                        Text {
                            id: holdText
                            anchors.centerIn: parent
                            text: parent.modelData
                            textFormat: Text.PlainText
                            font: card.tracked(DS.font.monoMicro, 0.6)
                            color: card.palette.amber
                        }
                    }
                }
                Text {
                    id: timeText
                    objectName: "scheduleTime"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text.length > 0
                    text: badge.text
                    textFormat: Text.PlainText
                    font: DS.font.monoValue
                    color: card.row.badgeKind === "overdue" ? card.palette.amber
                         : card.row.badgeKind === "sent" ? card.palette.green : card.palette.zarvoShellMuted
                }
            }
        }

        Text {
            objectName: "scheduleBody"
            width: parent.width
            text: card.row.body || ""
            textFormat: Text.PlainText
            font: DS.font.caption
            color: card.palette.zarvoShellInk2
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }

        Item {
            width: parent.width
            height: sendButton.implicitHeight
            Row {
                spacing: 10
                Item {
                    width: sendButton.implicitWidth
                    height: sendButton.implicitHeight
                    DSButton {
                        id: sendButton
                        objectName: "scheduleSendNow"
                        variant: "primary"
                        size: "regular"
                        symbol: "paperplane"
                        text: card.needsHold ? "Hold to send" : "Send now"
                        enabled: !card.busy
                        Accessible.name: card.needsHold ? "Hold to send now" : "Send now"
                        // What this card would send and when, as the card shows it.
                        Accessible.description: ["To " + (card.row.recipient || ""), card.row.body || "",
                            card.row.badgeText || "", (card.row.holds || []).join(", "),
                            card.needsHold ? "Not approved yet" : ""]
                            .filter(part => part.length > 0).join(". ")
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: card.needsHold ? "Not approved yet: press and hold to send now, overriding quiet hours"
                                                     : "Send immediately, overriding quiet hours"
                        onClicked: if (!card.needsHold) card.sendNow()
                        onPressed: if (card.needsHold) card.beginHold()
                        onReleased: if (card.needsHold) card.cancelHold()
                        onCanceled: if (card.needsHold) card.cancelHold()
                    }
                    // The hold's fill, from the leading edge.
                    Rectangle {
                        objectName: "scheduleHoldFill"
                        x: sendButton.x
                        y: sendButton.y
                        height: sendButton.height
                        width: sendButton.width * card.holdFill
                        visible: card.holdFill > 0
                        radius: sendButton.metrics.cornerRadius
                        color: Qt.rgba(1, 1, 1, Appearance.dark ? 0.22 : 0.32)
                    }
                    // While the send is in flight a turning ring takes the label's place, dimmed like the
                    // disabled button under it.
                    Rectangle {
                        objectName: "scheduleSending"
                        anchors.fill: sendButton
                        visible: card.sending
                        radius: sendButton.metrics.cornerRadius
                        color: card.palette.zarvoShellCardStrong
                        Rectangle {
                            anchors.fill: parent
                            radius: parent.radius
                            color: Qt.rgba(sendButton.look.fill.r, sendButton.look.fill.g, sendButton.look.fill.b, 0.45)
                        }
                        DSSymbol {
                            anchors.centerIn: parent
                            symbol: "circle.dotted"
                            size: 14
                            weight: Font.Bold
                            color: sendButton.look.label
                            RotationAnimation on rotation {
                                running: card.sending && !Appearance.reduceMotion
                                from: 0
                                to: 360
                                duration: 1200
                                loops: Animation.Infinite
                            }
                        }
                    }
                }
                DSButton {
                    objectName: "scheduleBackToDraft"
                    variant: "secondary"
                    size: "regular"
                    text: "Back to draft"
                    enabled: !card.busy
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Cancel the schedule and keep it as an editable draft"
                    onClicked: card.backToDraft()
                }
            }
            DSButton {
                objectName: "scheduleDiscard"
                anchors.right: parent.right
                variant: "destructive"
                size: "regular"
                symbol: "trash"
                text: ""
                enabled: !card.busy
                Accessible.name: "Discard scheduled message to " + (card.row.recipient || "")
                onClicked: card.discard()
            }
        }
    }
}
