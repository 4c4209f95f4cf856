import QtQuick
import Zarvo.MessagesPane
import Zarvo.Design

// The chips over the conversation list (menus, switches on and off) and rows of both densities.
Rectangle {
    id: page
    width: 360
    height: 420
    color: Appearance.palette.g080

    Column {
        anchors { fill: parent; margins: 14 }
        spacing: 10
        Row {
            spacing: 6
            MessageFilterChip {
                title: "Priority"
                systemImage: "arrow.up.arrow.down"
                accessibilityLabel: "Sort conversations"
            }
            MessageFilterChip {
                title: "Work"
                systemImage: "circle.lefthalf.filled"
                accessibilityLabel: "Work/Personal filter"
            }
            FilterToggleChip {
                symbol: "briefcase"
                label: "Business filter"
                on: true
                slashed: true
            }
            FilterToggleChip {
                symbol: "list.dash"
                title: "Compact"
                label: "Compact mode"
            }
        }
        Row {
            spacing: 6
            MessageFilterChip {
                title: "Recent"
                systemImage: "arrow.up.arrow.down"
                accessibilityLabel: "Sort conversations"
            }
            FilterToggleChip {
                symbol: "briefcase"
                label: "Business filter"
            }
            FilterToggleChip {
                symbol: "list.bullet"
                title: "Compact"
                label: "Compact mode"
                on: true
            }
        }
        ConversationRow {
            width: parent.width
            selected: true
            rowData: ({ title: "Ana Berg", preview: "See you at six", rowDate: "9:41 AM", unread: true,
                        handle: "+15551234567", platform: "iMessage", draftCount: 2, scheduledCount: 1,
                        priorityLevel: 1, labelSymbol: "briefcase" })
        }
        ConversationRow {
            width: parent.width
            rowData: ({ title: "Book club", preview: "Chapter nine for Thursday", rowDate: "Yesterday",
                        handle: "chat123", isGroup: true, platform: "iMessage", priorityLevel: 3 })
        }
        ConversationRow {
            width: parent.width
            rowData: ({ title: "Mo Patel", preview: "", rowDate: "Monday", handle: "+447700900123",
                        platform: "WhatsApp", serviceName: "SMS", labelSymbol: "person" })
        }
        ConversationRow {
            width: parent.width
            compact: true
            selected: true
            rowData: ({ title: "Ana Berg", rowDate: "9:41 AM", unread: true, draftCount: 2, priorityLevel: 2 })
        }
        ConversationRow {
            width: parent.width
            compact: true
            rowData: ({ title: "Mo Patel", rowDate: "3/2/26", scheduledCount: 4, serviceName: "SMS" })
        }
    }
}
