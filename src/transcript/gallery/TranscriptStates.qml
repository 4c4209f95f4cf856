import QtQuick
import Zarvo.Design
import Zarvo.Transcript

// One open conversation in each of its states: loading, WhatsApp reconnecting, empty, a group
// transcript with date lines, senders, reactions, an attachment and a receipt, a staged draft,
// direct sends in flight and failed, and a refusal under the composer.
Item {
    id: page
    width: 640
    height: 620
    property string which: "messages"

    states: [
        State { name: "loading"; PropertyChanges { target: page; which: "loading" } },
        State { name: "reconnecting"; PropertyChanges { target: page; which: "reconnecting" } },
        State { name: "empty"; PropertyChanges { target: page; which: "empty" } },
        State { name: "messages"; PropertyChanges { target: page; which: "messages" } },
        State { name: "staged"; PropertyChanges { target: page; which: "staged" } },
        State { name: "optimistic"; PropertyChanges { target: page; which: "optimistic" } },
        State { name: "error"; PropertyChanges { target: page; which: "error" } }
    ]

    Rectangle { anchors.fill: parent; color: Appearance.palette.zarvoShellContent }
    Loader {
        anchors.fill: parent
        sourceComponent: MessageConversationDetail {
            still: true
            detail: TranscriptGalleryDetails.detail(page.which)
        }
    }
}
