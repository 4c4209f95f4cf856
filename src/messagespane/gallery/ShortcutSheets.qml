import QtQuick
import Zarvo.MessagesPane
import Zarvo.Design

// The keyboard-shortcut sheet and the emoji grid of the Messages pane.
Rectangle {
    id: page
    width: 380
    height: 300
    color: Appearance.palette.g080
    property bool emoji: false

    states: [
        State { name: "shortcuts" },
        State { name: "emoji"; PropertyChanges { target: page; emoji: true } }
    ]

    MessagesShortcutsOverlay {
        visible: !page.emoji
        width: parent.width
        rows: [
            { keys: "Ctrl+N", description: "New message" },
            { keys: "Ctrl+F", description: "Search conversations" },
            { keys: "Ctrl+E", description: "Insert emoji" },
            { keys: "Alt+↑ / Alt+↓", description: "Previous / next conversation" },
            { keys: "Enter", description: "Send message" },
            { keys: "Ctrl+/", description: "Show these shortcuts" }
        ]
    }

    EmojiGrid {
        visible: page.emoji
        anchors.centerIn: parent
        emoji: ["😀\uFE0F", "😂\uFE0F", "😊", "😍", "😘", "😉", "😎", "🤔", "😅", "😢", "😮", "🙄",
                "👍", "👎", "👏", "🙏", "👋", "💪", "❤️", "🔥", "🎉", "🎂", "✅", "⭐"]
    }
}
