import QtQuick
import Zarvo.Design
import Zarvo.DontGhost

// Which nudge a card is: "Waiting on you" for an owed reply, "Reach out" for a follow-up.
CasperPill {
    id: badge
    property string kind: "owedReply"
    readonly property string word: Casper.kindWord(kind)
    objectName: "casperKindBadge"
    Accessible.role: Accessible.StaticText
    Accessible.name: word
    DSSymbol {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        symbol: Casper.kindSymbol(badge.kind)
        size: 8.5
        weight: Font.Bold
        color: Casper.spectralDeep(badge.dark)
        Accessible.ignored: true
    }
    Text {
        objectName: "casperKindWord"
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        text: badge.word
        textFormat: Text.PlainText
        font: Casper.chip
        color: Casper.spectralDeep(badge.dark)
        Accessible.ignored: true
    }
}
