import QtQuick
import Zarvo.Design

// The small transcript pieces: reaction badge rows, date separators at each distance, the
// WhatsApp ticks and video link cards with previews off and on.
GalleryPage {
    id: page
    readonly property var samples: TranscriptGallerySamples

    GalleryLabel { text: "REACTIONS" }
    Row {
        spacing: 16
        ReactionBadgeRow { reactions: [ { kind: "loved" } ] }
        ReactionBadgeRow { reactions: [ { kind: "loved" }, { kind: "loved" }, { kind: "loved" }, { kind: "liked" } ] }
        ReactionBadgeRow {
            reactions: [ { kind: "laughed" }, { kind: "emphasized" }, { kind: "questioned" }, { kind: "disliked" },
                         { kind: "emoji", emoji: "\ud83d\udd25" }, { kind: "emoji", emoji: "\ud83d\udd25 " }, { kind: "reacted" } ]
        }
    }
    GalleryLabel { text: "DATE SEPARATORS" }
    Column {
        width: 420
        TranscriptDateSeparator { width: 420; date: new Date("2026-03-12T08:15:00Z") }
        TranscriptDateSeparator { width: 420; date: new Date("2026-03-11T21:40:00Z") }
        TranscriptDateSeparator { width: 420; date: new Date("2026-03-08T12:00:00Z") }
        TranscriptDateSeparator { width: 420; date: new Date("2026-02-14T19:30:00Z") }
        TranscriptDateSeparator { width: 420; date: new Date("2025-12-31T23:05:00Z") }
    }
    GalleryLabel { text: "TICKS" }
    Row {
        spacing: 16
        WhatsAppTicks { }
        WhatsAppTicks { color: Appearance.palette.ink3 }
    }
    GalleryLabel { text: "VIDEO LINKS: PREVIEWS OFF, VIMEO WITH PREVIEWS ON" }
    Row {
        spacing: 12
        VideoLinkCardView {
            link: TranscriptWidgets.videoLinks({ body: "https://www.youtube.com/watch?v=dQw4w9WgXcQ" })[0]
        }
        VideoLinkCardView {
            embeddedPreviews: true
            link: TranscriptWidgets.videoLinks({ body: "https://vimeo.com/76979871" })[0]
        }
    }
}
