#pragma once

#include "conversations/ComposeRecipient.h"
#include "models/Platform.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace zarvo {

// One conversation as read from the Messages database or the WhatsApp cache, or made up for
// drafts that match no conversation. A plain value: copying it copies every field.
struct RecentComposeThread {
    // "imessage-<chat row id>" for a Messages chat, "whatsapp-<thread id>" for a WhatsApp
    // thread, "draft-<draft thread id>" for a row that only holds drafts.
    QString id;
    Platform platform = Platform::IMessage;
    // Phone number or e-mail of a one-to-one chat, chat identifier of a group chat (or
    // "group-<chat row id>"), WhatsApp id of a WhatsApp thread.
    QString handle;
    QString title;
    // Empty when the title already names the person.
    QString subtitle;
    // The chat row id in the Messages database; none for WhatsApp threads.
    std::optional<qint64> threadID;
    std::optional<QDateTime> lastMessageDate;
    int unreadCount = 0;
    // Set for Messages group chats only; WhatsApp groups are told by their handle.
    bool isGroup = false;
    std::optional<QString> chatGUID;
    std::optional<QString> serviceName;
    QString lastMessagePreview;
    bool lastMessageFromMe = false;
    // The other chats of the same person folded into this row, newest first; empty on rows
    // that were not folded. Siblings always share the row's platform.
    QList<RecentComposeThread> consolidatedSiblings;
    // The other people of a Messages group (as the database or a draft to a group not yet made
    // names them); empty for one-to-one chats and WhatsApp threads.
    QStringList participantHandles;

    // The contact keys (ContactAvatarStore::canonicalKey) of the handle and of each
    // consolidated sibling's handle; handles without a key are left out. A group's handle names
    // the chat, not a person: a group has no keys. (ConversationHandleMatcher.cpp)
    [[nodiscard]] QSet<QString> canonicalHandleKeys() const;
    // The contact keys of the group's people; empty for a one-to-one chat.
    // (ConversationHandleMatcher.cpp)
    [[nodiscard]] QSet<QString> participantKeys() const;

    // A group chat: a Messages group, or a WhatsApp thread whose handle is a group id.
    [[nodiscard]] bool isGroupConversation() const;

    // The recipient of this listed conversation: id "recent-<id>", its title, subtitle,
    // handle, platform and chat row id, and its title as the name unless the title is exactly
    // the handle.
    [[nodiscard]] ComposeRecipient recipient() const;

    // Every field takes part, siblings element by element. (Written out rather than defaulted:
    // a defaulted comparison would have to look through the list of its own type.)
    friend bool operator==(const RecentComposeThread &a, const RecentComposeThread &b);
};

// Covers the same fields as equality.
size_t qHash(const RecentComposeThread &thread, size_t seed = 0);

// The last-message date as a sortable number in which a missing date is the distant past.
qint64 lastMessageSortKey(const RecentComposeThread &thread);

} // namespace zarvo
