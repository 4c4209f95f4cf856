import QtQuick
import Zarvo.Design

// Bubble outlines (both tails and none, short and tall), a card and an input field.
GalleryPage {
    id: page
    GalleryLabel { text: "BUBBLES" }
    Row {
        spacing: 12
        DSBubbleShape {
            width: 160; height: 36; tail: "incoming"; radius: 18
            color: Appearance.palette.imsgInBg
        }
        DSBubbleShape {
            width: 160; height: 36; tail: "outgoing"; radius: 18
            gradientTop: DS.imsgBlueTop; gradientBottom: DS.imsgBlueBottom
        }
        DSBubbleShape {
            width: 120; height: 36; tail: "none"; radius: 18
            color: Appearance.palette.waOutBg
        }
    }
    Row {
        spacing: 12
        DSBubbleShape {
            width: 200; height: 90; tail: "incoming"; radius: 18
            color: Appearance.dark ? Appearance.palette.waInBg : Appearance.palette.g160
            strokeColor: Appearance.palette.line2; strokeWidth: 1
        }
        DSBubbleShape {
            width: 200; height: 90; tail: "outgoing"; radius: 18
            color: Appearance.palette.waOutBg
        }
        DSBubbleShape { width: 40; height: 12; tail: "outgoing"; radius: 18; color: Appearance.palette.ink3 }
        DSBubbleShape { width: 60; height: 30; tail: "incoming"; radius: 0; color: Appearance.palette.ink3 }
    }

    GalleryLabel { text: "CARD AND INPUT" }
    Row {
        spacing: 12
        DSCard {
            width: 220
            height: 80
            Column {
                x: 12; y: 12; spacing: 4
                Text { text: "Section card"; font: DS.font.rowTitle; color: Appearance.palette.ink; textFormat: Text.PlainText }
                Text { text: "12 pt of padding, radius 12"; font: DS.font.settingsCaption; color: Appearance.palette.ink3; textFormat: Text.PlainText }
            }
        }
        Column {
            spacing: 8
            DSTextField { width: 220; placeholderText: "Search conversations" }
            DSTextArea { width: 220; minHeight: 58; text: "A growing field" }
        }
    }
}
