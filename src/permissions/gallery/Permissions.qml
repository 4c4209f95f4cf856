import QtQuick
import Zarvo.Design
import Zarvo.Permissions

// The access card, the address-book card in each of its states and the service attention card
// with one and two rows, over stand-ins with the texts the application shows.
GalleryPage {
    id: page
    contentWidth: 460

    property int contactsStatus: 0
    property var attentionRows: []

    states: [
        State { name: "access-card" },
        State {
            name: "contacts-not-determined"
            PropertyChanges { target: page; contactsStatus: 0 }
        },
        State {
            name: "contacts-denied"
            PropertyChanges { target: page; contactsStatus: 2 }
        },
        State {
            name: "contacts-restricted"
            PropertyChanges { target: page; contactsStatus: 1 }
        },
        State {
            name: "contacts-unavailable"
            PropertyChanges { target: page; contactsStatus: 7 }
        },
        State {
            name: "attention-two-rows"
            PropertyChanges { target: page; attentionRows: [imessageRow, disconnectedRow] }
        },
        State {
            name: "attention-reconnect"
            PropertyChanges { target: page; attentionRows: [reconnectRow] }
        }
    ]

    readonly property var imessageRow: ({ id: "restartIMessage", title: "iMessage sender stopped",
        detail: "Drafts can't send until it's running again.", action: "Restart",
        accessibleAction: "Restart iMessage sender stopped" })
    readonly property var disconnectedRow: ({ id: "restartWhatsApp", title: "WhatsApp disconnected",
        detail: "Drafts can't send until it reconnects.", action: "Restart",
        accessibleAction: "Restart WhatsApp disconnected" })
    readonly property var reconnectRow: ({ id: "reconnectWhatsApp", title: "WhatsApp needs to reconnect",
        detail: "Scan a new QR code to send WhatsApp drafts again.", action: "Reconnect",
        accessibleAction: "Reconnect WhatsApp needs to reconnect" })

    QtObject {
        id: gate
        property real spacing: 14
        property bool cardShown: true
        property string title: "Allow access to your messages"
        property string explanation: "Messages reads your Messages history locally, on this computer. The Messages database /home/sam/Library/Messages/chat.db is not readable by this account: give this account read access to it, then come back. This updates on its own."
        property string accessibleLabel: "Messages can't read your Messages history: /home/sam/Library/Messages/chat.db is not readable by this account."
        property string settingsButtonText: ""
    }

    QtObject {
        id: contacts
        readonly property var texts: ({
            0: ["Allow Contacts access", "Zarvo uses Contacts to resolve recipient names. It reads them as vCards from /home/sam/Library/Contacts, where there is nothing yet. Put a vCard file or folder there, then click Allow...", "Allow...", false],
            1: ["Contacts access restricted by policy", "Your organization's device policy disallows Contacts access. Names will fall back to the local address book and may miss iCloud-only contacts.", "Show in File Manager", true],
            2: ["Contacts access denied", "Zarvo can't read the address book at /home/sam/Library/Contacts. Make it readable by this account. Then click Recheck.", "Show in File Manager", true],
            7: ["Contacts access unavailable", "An unexpected Contacts authorization status was reported.", "Show in File Manager", false]
        })
        readonly property var current: texts[page.contactsStatus]
        property bool shown: true
        readonly property string headlineText: current[0]
        readonly property string bodyText: current[1]
        readonly property string primaryButtonText: current[2]
        readonly property bool recheckShown: current[3]
    }

    QtObject {
        id: attention
        readonly property bool shown: page.attentionRows.length > 0
        readonly property var rows: page.attentionRows
    }

    Text {
        text: "Header of the pane"
        font: DS.font.settingsLabel
        color: Appearance.palette.ink
    }
    PermissionGateCard {
        width: page.contentWidth
        gate: gate
        visible: page.state === "" || page.state === "access-card"
        height: visible ? implicitHeight : 0
    }
    ContactsPermissionCard {
        width: page.contentWidth
        banner: contacts
        visible: page.state.indexOf("contacts") === 0
        height: visible ? implicitHeight : 0
    }
    DaemonAttentionCard {
        width: page.contentWidth
        banner: attention
        height: implicitHeight
    }
}
