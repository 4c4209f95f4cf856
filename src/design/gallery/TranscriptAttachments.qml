import QtQuick
import Zarvo.Design

// Attachment bubbles in each state: photo and portrait thumbnails, a video poster with its
// length, WhatsApp media before, during and after a failed download, a document card, and file
// pills for a file that exists and one that has gone.
GalleryPage {
    id: page
    readonly property var samples: TranscriptGallerySamples

    GalleryLabel { text: "PHOTOS AND VIDEO" }
    Row {
        spacing: 12
        AttachmentBubbleView { attachment: page.samples.photo }
        AttachmentBubbleView { attachment: page.samples.portrait }
        AttachmentBubbleView { attachment: page.samples.video }
    }
    GalleryLabel { text: "WHATSAPP MEDIA: PHOTO, VIDEO, LOADING, FAILED, DOCUMENT" }
    Row {
        spacing: 12
        AttachmentBubbleView { attachment: page.samples.whatsappMedia("image/jpeg", "idle") }
        AttachmentBubbleView { attachment: page.samples.whatsappMedia("video/mp4", "idle") }
        AttachmentBubbleView {
            attachment: page.samples.whatsappMedia("image/jpeg", "loading")
            Component.onCompleted: controller.activate()
        }
    }
    Row {
        spacing: 12
        AttachmentBubbleView {
            attachment: page.samples.whatsappMedia("video/mp4", "failed")
            Component.onCompleted: controller.activate()
        }
        AttachmentBubbleView { attachment: page.samples.whatsappMedia("application/pdf", "idle") }
    }
    GalleryLabel { text: "FILES: PRESENT, MISSING, NAMELESS" }
    Row {
        spacing: 12
        AttachmentBubbleView { attachment: page.samples.document }
        AttachmentBubbleView { attachment: ({ path: "/nonexistent/Itinerary with a very long file name.docx", byteCount: 0 }) }
        AttachmentBubbleView { attachment: ({ byteCount: 0 }) }
    }
}
