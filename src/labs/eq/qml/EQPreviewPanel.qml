import QtQuick
import Zarvo.Design
import Zarvo.EQ

// The newest messages of the chosen thread, so the user can check the right conversation was
// picked; absent while no person is chosen. Bodies are plain text.
OfficeCard {
    id: panel
    property QtObject model: null
    readonly property var rows: model ? model.previewRows : []
    objectName: "eqPreviewPanel"
    visible: model ? model.hasSelectedPerson : false
    implicitWidth: 356
    implicitHeight: visible ? column.implicitHeight + 36 : 0

    Column {
        id: column
        width: panel.width - 36
        spacing: 10
        Row {
            spacing: 6
            DSSymbol { anchors.verticalCenter: parent.verticalCenter; symbol: "text.bubble"; size: 13; color: Office.ink }
            Text {
                text: "Recent thread preview"
                textFormat: Text.PlainText
                font: Office.label
                color: Office.ink
            }
        }
        Text {
            objectName: "eqPreviewEmpty"
            visible: panel.rows.length === 0
            width: parent.width
            text: "Select a person to load recent readable messages."
            textFormat: Text.PlainText
            font: Office.body
            color: Office.ink3
            wrapMode: Text.Wrap
        }
        Repeater {
            model: panel.rows
            delegate: Row {
                required property var modelData
                objectName: "eqPreviewRow"
                spacing: 8
                width: column.width
                Text {
                    width: 96
                    text: modelData.sender
                    textFormat: Text.PlainText
                    font: Office.chip
                    color: modelData.fromMe ? Office.sageDeep : Office.ink3
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width - 104
                    text: modelData.body
                    textFormat: Text.PlainText
                    font: Office.caption
                    color: Office.ink3
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }
    }
}
