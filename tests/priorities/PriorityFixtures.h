/*
 * Builders for the conversation rows used by the priority tests, so that a test spells out only
 * the id, handle, title or date it depends on.
 */
#pragma once

#include "conversations/MessageConversation.h"
#include "conversations/RecentComposeThread.h"

#include <QDateTime>
#include <optional>

namespace zarvo::testing {

// An iMessage row with a chat row id (or none).
inline RecentComposeThread imessageThread(std::optional<qint64> rowID,
    const QString &title = QStringLiteral("Ana"), std::optional<QDateTime> last = std::nullopt)
{
    RecentComposeThread t;
    // Row id 42 gives the id "imessage-42" and the handle "+1555010042".
    t.id = rowID ? QStringLiteral("imessage-%1").arg(*rowID) : QStringLiteral("draft-x");
    t.platform = Platform::IMessage;
    t.handle = QStringLiteral("+15550100%1").arg(rowID.value_or(0));
    t.title = title;
    t.threadID = rowID;
    t.lastMessageDate = std::move(last);
    return t;
}

// Leaves `threadID` unset, so the handle is all that can identify the row, and an empty handle
// gives a row without a priority key.
inline RecentComposeThread whatsappThread(const QString &handle, const QString &title = QStringLiteral("Ana"))
{
    RecentComposeThread t;
    t.id = QStringLiteral("whatsapp-") + handle;
    t.platform = Platform::WhatsApp;
    t.handle = handle;
    t.title = title;
    return t;
}

inline MessageConversation conversation(RecentComposeThread thread)
{
    return MessageConversation { std::move(thread), std::nullopt };
}

} // namespace zarvo::testing
