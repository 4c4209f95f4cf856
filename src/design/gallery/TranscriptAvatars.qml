import QtQuick
import Zarvo.Design

// Contact avatars (initials, a photo, a group, an empty title, WhatsApp badges at three sizes),
// the platform and service badges and the induced-draft caution.
GalleryPage {
    id: page
    readonly property var samples: TranscriptGallerySamples

    GalleryLabel { text: "AVATARS" }
    Row {
        spacing: 12
        ContactAvatarView { size: 40; title: "Mary-Jane Watson" }
        ContactAvatarView { size: 40; title: "\u00e9mile zola"; platform: "whatsapp" }
        ContactAvatarView { size: 40; title: "+1 555 0100" }
        ContactAvatarView { size: 40; title: "Ada"; photo: page.samples.avatarPhoto }
        ContactAvatarView { size: 40; title: "Ada"; photo: page.samples.avatarPhoto; platform: "whatsapp" }
        ContactAvatarView { size: 40; title: "Book club"; isGroup: true; photo: page.samples.avatarPhoto }
        ContactAvatarView { size: 40; title: "" }
    }
    Row {
        spacing: 12
        ContactAvatarView { size: 28; title: "jean_luc picard"; platform: "whatsapp" }
        ContactAvatarView { size: 56; title: "R2 D2"; platform: "whatsapp" }
        ContactAvatarView { size: 72; title: "Family"; isGroup: true; platform: "whatsapp" }
    }
    GalleryLabel { text: "BADGES" }
    Row {
        spacing: 10
        PlatformBadge { platform: "imessage" }
        PlatformBadge { platform: "whatsapp" }
        ServiceBadge { serviceName: "sms" }
        ServiceBadge { serviceName: "RCS" }
        ServiceBadge { serviceName: "iMessage" }
    }
    InducedDraftBadge { width: 420 }
}
