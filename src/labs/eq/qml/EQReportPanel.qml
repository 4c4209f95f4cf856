import QtQuick
import Zarvo.Design
import Zarvo.EQ

// The report: an empty-state card until there is one, then "Session notes" on the legal pad
// with a Copy button. The report is the model's text: it is shown escaped, with only bold,
// italics and inline code formatted, and nothing in it can be opened.
Item {
    id: panel
    property QtObject model: null
    readonly property string report: model ? model.report : ""
    objectName: "eqReportPanel"
    implicitHeight: report.length > 0 ? notes.implicitHeight : empty.implicitHeight
    // A new report, or its clearing, fades in what takes its place (ease-out, 0.35 s); at once
    // under Reduce Motion.
    property bool started: false
    Component.onCompleted: started = true
    onReportChanged: {
        if (Office.reduceMotion || !started)
            return
        reveal.restart()
    }
    NumberAnimation {
        id: reveal
        targets: [empty, notes]
        property: "opacity"
        from: 0
        to: 1
        duration: 350
        easing.type: Easing.OutQuad
    }

    OfficeCard {
        id: empty
        objectName: "eqReportEmpty"
        width: panel.width
        visible: panel.report.length === 0
        implicitHeight: emptyRow.implicitHeight + 36
        Row {
            id: emptyRow
            width: empty.width - 36
            spacing: 14
            OfficePlant { y: 2; size: 36 }
            Column {
                width: emptyRow.width - 50
                spacing: 8
                Row {
                    spacing: 6
                    DSSymbol { anchors.verticalCenter: parent.verticalCenter; symbol: "doc.text.magnifyingglass"; size: 13; color: Office.ink }
                    Text {
                        text: "No session notes yet"
                        textFormat: Text.PlainText
                        font: Office.label
                        color: Office.ink
                    }
                }
                Text {
                    width: parent.width
                    text: "Choose a person and generate an EQ report. The output is meant for reflection, not a diagnosis, and AI can miss context or make mistakes."
                    textFormat: Text.PlainText
                    font: Office.body
                    color: Office.ink3
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    OfficeLegalPad {
        id: notes
        objectName: "eqReportNotes"
        width: panel.width
        visible: panel.report.length > 0
        padding: 20
        horizontalPadding: 22
        implicitHeight: notesColumn.implicitHeight + 40
        Column {
            id: notesColumn
            width: notes.width - 44
            spacing: 12
            Item {
                width: parent.width
                height: copyButton.implicitHeight
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    DSSymbol { anchors.verticalCenter: parent.verticalCenter; symbol: "heart.text.square"; size: 13; color: Office.ink }
                    Text {
                        text: "Session notes"
                        textFormat: Text.PlainText
                        font: Office.label
                        color: Office.ink
                    }
                }
                OfficeButton {
                    id: copyButton
                    objectName: "eqCopyButton"
                    anchors.right: parent.right
                    variant: "secondary"
                    symbol: "doc.on.doc"
                    text: "Copy"
                    onClicked: panel.model.copyReport()
                }
            }
            TextEdit {
                objectName: "eqReportText"
                x: 34
                width: parent.width - 34
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.RichText
                text: panel.model ? panel.model.reportRichText : ""
                font: Office.reportBody
                color: Office.ink
                wrapMode: TextEdit.Wrap
                // Nothing in a report is a link that opens.
                onLinkActivated: {}
            }
        }
    }
}
