import QtQuick
import Zarvo.Design

// Transcript bubbles of both sides and both platforms: sender labels, time lines, receipts,
// reactions, a long wrapping body, a body of spaces, an attachment-only message, a video link,
// and (state "menu") the right-click menu.
GalleryPage {
    id: page
    contentWidth: 480
    readonly property var samples: TranscriptGallerySamples
    states: [
        State { name: "default" },
        State {
            name: "menu"
            StateChangeScript { script: menuBubble.openMenu(menuBubble.width - 330, 34) }
        }
    ]

    BubbleContextMenuModel {
        id: reactionsMenu
        Component.onCompleted: setEntries([
            { id: "love", title: "Love", emoji: "\u2764\ufe0f" },
            { id: "like", title: "Like", emoji: "\ud83d\udc4d" },
            { id: "laugh", title: "Laugh", emoji: "\ud83d\ude02" },
            { separator: true, id: "sep" },
            { id: "remove", title: "Remove reaction", symbol: "xmark.circle", enabled: false },
            { id: "other", title: "Other emoji\u2026", symbol: "face.smiling" }
        ])
    }

    TranscriptDateSeparator { width: 480; date: new Date("2026-03-12T09:00:00Z") }
    ContextBubbleView {
        width: 480; showSender: true
        message: ({ from_me: false, sender_name: "Ada Park", body: "Are we still on for the station at nine?",
                    sent_at: "2026-03-12T09:01:00Z" })
    }
    ContextBubbleView {
        id: menuBubble
        width: 480
        contextMenuItems: reactionsMenu
        message: ({ from_me: true, body: "Yes! I'll bring the tickets.", sent_at: "2026-03-12T09:02:00Z",
                    reactions: [ { kind: "loved", from_me: false, sender_name: "Ada" },
                                 { kind: "loved", from_me: false, sender_name: "Ben" },
                                 { kind: "emoji", emoji: " \ud83c\udf89 ", from_me: false, sender_name: "Cy" } ] })
        receipt: ({ kind: "text", text: "Read 9:03 AM" })
    }
    ContextBubbleView {
        width: 480; showTimestamp: true
        message: ({ from_me: false, sender_handle: "+1 555 0100",
                    body: "A longer message that has to wrap over several lines, because the bubble never grows wider than the transcript allows and never cuts the text short either.",
                    sent_at: "2026-03-11T18:30:00Z",
                    reactions: [ { kind: "questioned", from_me: true } ] })
    }
    ContextBubbleView {
        width: 480
        message: ({ from_me: true, body: "   ", sent_at: "2026-03-12T09:04:00Z" })
    }
    TranscriptDateSeparator { width: 480; date: new Date("2026-03-12T13:40:00Z") }
    ContextBubbleView {
        width: 480; platform: "whatsapp"; showSender: true; showTimestamp: true
        message: ({ from_me: false, sender_name: "Mum", body: "Landed safely \u2708\ufe0f", sent_at: "2026-03-12T13:40:00Z" })
    }
    ContextBubbleView {
        width: 480; platform: "whatsapp"; showTimestamp: true
        message: ({ from_me: true, body: "Great, see you at arrivals", sent_at: "2026-03-12T13:41:00Z",
                    reactions: [ { kind: "liked", from_me: false, sender_name: "Mum" } ] })
        receipt: ({ kind: "whatsappTicks" })
    }
    ContextBubbleView {
        width: 480; platform: "whatsapp"
        message: ({ from_me: false, sender_name: "Mum", sent_at: "2026-03-12T13:42:00Z",
                    attachments: [ page.samples.photo ] })
    }
    ContextBubbleView {
        width: 480
        message: ({ from_me: true, body: "This one is worth it: https://youtu.be/dQw4w9WgXcQ",
                    sent_at: "2026-03-12T14:00:00Z" })
    }
}
