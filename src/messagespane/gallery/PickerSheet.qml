import QtQuick
import Zarvo.MessagesPane
import Zarvo.Design

// The new-message picker: nothing typed with nothing loaded, and a text matching conversations
// and address-book people.
Item {
    id: page
    width: 420
    height: 480
    property bool typed: false

    states: [
        State { name: "empty" },
        State { name: "results"; PropertyChanges { target: page; typed: true } }
    ]

    QtObject {
        id: preview
        property string query: page.typed ? "ma" : ""
        property var conversationRows: page.typed ? [
            { id: "imessage-1", title: "Maya Chen", subtitle: "See you at ten", handle: "+15552013344", isGroup: false, platform: "iMessage" },
            { id: "whatsapp-2", title: "Market crew", subtitle: "Sam: I'll bring bags", handle: "120363-1@g.us", isGroup: true, platform: "WhatsApp" }
        ] : []
        property var contactRows: page.typed ? [
            { index: 0, title: "Marco Diaz", subtitle: "+1 (555) 310-7788", handle: "+1 (555) 310-7788", isGroup: false, platform: "iMessage" }
        ] : []
        property string emptyText: page.typed ? "" : "Type a name, number, or email."
        function submitFirstResult() {}
        function pickConversation(id) {}
        function pickContact(index) {}
    }

    MessagesComposePicker {
        anchors.fill: parent
        model: preview
    }
}
