#pragma once

#include "core/AppStoragePaths.h"
#include "imessage/IMessageResolvedChat.h"

#include <QString>
#include <optional>

namespace zarvo {

// Finds the existing one-to-one chat of a handle in the Messages database, so that a send can
// address that chat by its guid. Each call opens and closes its own read-only connection; safe
// to use from any thread.
class IMessageDirectChatResolver {
public:
    // The database file; by default <storage home>/Library/Messages/chat.db as it is now.
    explicit IMessageDirectChatResolver(QString dbPath = AppStoragePaths::messagesDatabasePath());

    [[nodiscard]] const QString &dbPath() const { return m_dbPath; }

    // The chat with exactly one participant whose handle is the same person as `handle` and
    // whose guid a send may address. Two handles are the same person when their contact keys are
    // equal, except that two full international numbers (each written with a leading "+") must
    // also agree in all their digits. With several such chats the most recently used one wins.
    // Nothing when the handle has no contact key, no chat matches, or the database is missing or
    // unreadable.
    [[nodiscard]] std::optional<IMessageResolvedChat> resolveDirectChat(const QString &handle) const;

    // True when the guid's service part (the text before its first ";", or the whole guid),
    // compared without regard to case, is "iMessage", "SMS" or "RCS".
    [[nodiscard]] static bool isAddressableChatGUID(const QString &guid);

    // True when `chatHandle` may stand for `handle` as the recipient of a send (the rule above).
    [[nodiscard]] static bool isSameRecipient(const QString &handle, const QString &chatHandle);

private:
    QString m_dbPath;
};

} // namespace zarvo
