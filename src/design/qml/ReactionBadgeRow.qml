import QtQuick
import Zarvo.Design

// The reactions of a message as one capsule of badges: one badge per kind and emoji, with a count
// from two on.
Item {
    id: root
    property var reactions: []
    readonly property var groups: TranscriptWidgets.reactionGroups(reactions)
    readonly property var tokens: Appearance.palette

    implicitWidth: capsule.width
    implicitHeight: capsule.height
    visible: groups.length > 0
    Accessible.role: Accessible.StaticText
    Accessible.name: TranscriptWidgets.reactionLabel(reactions)

    // A soft shadow one point below the capsule (drawn by hand: the software renderer has no blur).
    Repeater {
        model: 3
        Rectangle {
            required property int index
            x: -index
            y: 1 - index
            width: capsule.width + 2 * index
            height: capsule.height + 2 * index
            radius: height / 2
            color: "black"
            opacity: (root.tokens.dark ? 0.28 : 0.1) / (index + 1.6)
        }
    }

    Rectangle {
        id: capsule
        width: badges.implicitWidth + 10
        height: badges.implicitHeight + 6
        radius: height / 2
        color: root.tokens.g050
        border.width: 1
        border.color: root.tokens.line

        Row {
            id: badges
            anchors.centerIn: parent
            spacing: 4
            Repeater {
                model: root.groups
                Row {
                    id: badge
                    required property var modelData
                    objectName: "reactionBadge"
                    spacing: 2
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: badge.modelData.glyph
                        textFormat: Text.PlainText
                        font: DS.emojiFont(13)
                        color: root.tokens.ink
                    }
                    Text {
                        objectName: "reactionCount"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: badge.modelData.count >= 2
                        text: badge.modelData.count
                        textFormat: Text.PlainText
                        font: DS.systemFont(9, Font.Bold)
                        color: root.tokens.ink2
                    }
                }
            }
        }
    }
}
