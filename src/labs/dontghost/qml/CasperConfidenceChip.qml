import QtQuick
import QtQuick.Controls
import Zarvo.Design
import Zarvo.DontGhost

// How much a reply is called for: a small ghost that fades as the confidence grows, and
// "Reply 72%".
CasperPill {
    id: chip
    property real confidence: 0
    objectName: "casperConfidenceChip"
    horizontalPadding: 9
    verticalPadding: 4
    spacing: 5
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: "Reply-priority signal. AI uses the recent context to estimate whether the conversation still deserves a response."
    CasperGhostView {
        objectName: "casperConfidenceGhost"
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        size: 13
        glow: false
        bodyOpacity: Casper.confidenceOpacity(chip.confidence)
    }
    Text {
        id: label
        objectName: "casperConfidenceText"
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        text: Casper.confidenceText(chip.confidence)
        textFormat: Text.PlainText
        font: Casper.chip
        color: Casper.spectralDeep(chip.dark)
    }
}
