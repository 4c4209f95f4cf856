import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The repair card under the page header while a transport that is on has a failing service:
// one row per failing transport and the buttons that repair, re-check and show the logs.
Rectangle {
    id: card
    objectName: "messagingRepairCard"
    property var section
    readonly property DSPalette pal: Appearance.palette

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight + 28
    radius: 10
    antialiasing: true
    color: Qt.rgba(pal.red.r, pal.red.g, pal.red.b, Appearance.dark ? 0.16 : 0.10)
    border.width: 1
    border.color: Qt.rgba(pal.red.r, pal.red.g, pal.red.b, 0.25)
    Accessible.role: Accessible.Grouping
    Accessible.name: "Messaging needs attention"

    component IssueRow: RowLayout {
        id: issue
        property string title
        property string detail
        property string symbol
        width: parent ? parent.width : implicitWidth
        spacing: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: title + ": " + detail
        Item {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 14
            Layout.alignment: Qt.AlignTop
            DSSymbol { anchors.centerIn: parent; symbol: issue.symbol; size: 11; color: Appearance.palette.red }
        }
        Text {
            Layout.alignment: Qt.AlignTop
            text: issue.title
            textFormat: Text.PlainText
            font.family: DS.font.caption.family
            font.pointSize: DS.font.caption.pointSize
            font.weight: Font.DemiBold
            color: Appearance.palette.ink
        }
        Text {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            text: issue.detail
            textFormat: Text.PlainText
            font: DS.font.caption
            color: Appearance.palette.ink3
            wrapMode: Text.Wrap
        }
    }

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 12

        RowLayout {
            width: parent.width
            spacing: 10
            DSSymbol {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                symbol: "exclamationmark.triangle.fill"
                size: 15
                color: card.pal.red
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    text: "Messaging needs attention"
                    textFormat: Text.PlainText
                    font: DS.systemFont(13, Font.DemiBold)
                    color: card.pal.ink
                }
                Text {
                    objectName: "repairSummary"
                    Layout.fillWidth: true
                    text: card.section ? card.section.repairSummary : ""
                    textFormat: Text.PlainText
                    font: DS.font.caption
                    color: card.pal.ink3
                    wrapMode: Text.Wrap
                }
            }
        }

        Column {
            width: parent.width
            spacing: 6
            IssueRow {
                objectName: "repairIssue:imessage"
                visible: card.section ? card.section.imessageFailing : false
                title: "iMessage reader"
                symbol: "message.fill"
                detail: card.section ? card.section.imessageRepairDetail : ""
            }
            IssueRow {
                objectName: "repairIssue:whatsapp"
                visible: card.section ? card.section.whatsappFailing : false
                title: "WhatsApp"
                symbol: "circle.fill"
                detail: card.section ? card.section.whatsappRepairDetail : ""
            }
        }

        Flow {
            width: parent.width
            spacing: 10
            DSButton {
                objectName: "repairRestartIMessage"
                visible: card.section ? card.section.imessageFailing : false
                text: "Restart iMessage Reader"
                symbol: "arrow.clockwise"
                variant: "primary"
                size: "small"
                onClicked: card.section.restartIMessage()
            }
            DSButton {
                objectName: "repairWhatsApp"
                visible: card.section ? card.section.whatsappFailing : false
                enabled: card.section ? card.section.whatsappRepairEnabled : false
                text: card.section ? card.section.whatsappRepairTitle : ""
                symbol: "arrow.clockwise"
                variant: "primary"
                size: "small"
                onClicked: card.section.repairWhatsApp()
            }
            DSButton {
                objectName: "repairRecheck"
                text: "Re-check"
                variant: "secondary"
                size: "small"
                onClicked: card.section.recheck()
            }
            DSButton {
                objectName: "repairRevealLogs"
                text: "Reveal Logs"
                variant: "secondary"
                size: "small"
                onClicked: card.section.revealLogs()
            }
        }
    }
}
