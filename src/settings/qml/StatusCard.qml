import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design

// The Status card: both services at a glance, and the installation's health behind a
// disclosure.
SettingsCard {
    id: card
    objectName: "statusSection"
    property var section
    spacing: 10

    Text {
        text: "Status"
        textFormat: Text.PlainText
        font: DS.font.settingsLabel
        color: card.pal.ink
    }
    StatusRowView { objectName: "statusRow:imessage"; row: card.section ? card.section.imessageRow : ({}) }
    StatusRowView { objectName: "statusRow:whatsapp"; row: card.section ? card.section.whatsappRow : ({}) }

    AbstractButton {
        objectName: "advancedStatusDisclosure"
        Layout.fillWidth: true
        padding: 0
        background: null
        Accessible.name: "Advanced diagnostics"
        Accessible.description: card.section && card.section.showAdvanced ? "expanded" : "collapsed"
        onClicked: card.section.showAdvanced = !card.section.showAdvanced
        contentItem: RowLayout {
            spacing: 6
            DSSymbol {
                symbol: card.section && card.section.showAdvanced ? "chevron.down" : "chevron.right"
                size: 10
                color: card.pal.ink3
            }
            Text {
                Layout.fillWidth: true
                text: "Advanced diagnostics"
                textFormat: Text.PlainText
                font: DS.font.settingsLabel
                color: card.pal.ink
            }
        }
    }

    Column {
        objectName: "advancedStatusDetails"
        Layout.fillWidth: true
        visible: card.section ? card.section.showAdvanced : false
        topPadding: 8
        spacing: 10
        Rectangle { width: parent.width; height: 1; color: card.pal.line }
        Repeater {
            model: card.section ? card.section.advancedRows : []
            delegate: StatusRowView {
                required property var modelData
                objectName: "statusRow:" + modelData.label
                width: parent ? parent.width : 0
                row: modelData
            }
        }
        Flow {
            width: parent.width
            topPadding: 4
            spacing: 10
            DSButton {
                objectName: "statusRerunWalkthrough"
                text: "Re-run setup walkthrough"
                variant: "secondary"
                size: "small"
                onClicked: card.section.rerunWalkthrough()
            }
            DSButton {
                objectName: "statusRecheck"
                text: "Re-check"
                variant: "secondary"
                size: "small"
                onClicked: card.section.recheck()
            }
            DSButton {
                objectName: "statusRevealLogs"
                text: "Reveal logs"
                variant: "secondary"
                size: "small"
                onClicked: card.section.revealLogs()
            }
        }
    }
}
