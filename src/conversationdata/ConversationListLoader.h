#pragma once

#include "conversations/ConversationPagingPolicy.h"
#include "conversations/RecentComposeThread.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

namespace zarvo {

class MessagesPageCache;
class WhatsAppListKeeper;

// The conversation list over both databases: the Messages chats (one-to-one and group, with
// previews) and, when asked, the WhatsApp threads, read side by side and joined. Blocking;
// callers run it off the main thread.
class ConversationListLoader {
public:
    // The list pages ask for the next page by the date of the oldest row they hold, which is
    // rounded to the millisecond; the exact stored chat.db date behind each page's oldest row is
    // remembered here so that the next page starts exactly there. Shared by the copies of the
    // loaders; safe on any thread.
    class CursorMemo {
    public:
        void remember(qint64 msecs, qint64 chatDbRaw);
        [[nodiscard]] std::optional<qint64> recall(qint64 msecs) const;

    private:
        mutable QMutex m_mutex;
        QHash<qint64, qint64> m_raw;
        QList<qint64> m_order;
    };

    // One page of at least `pageSize` rows when that many exist (more when rows share the oldest
    // kept time), newest first. Every source is read down to the same cursor; a source that has
    // more rows bounds the page, so that no row of any source falls between this page and the
    // next one asked for by the date of this page's oldest row. The WhatsApp threads come from
    // `whatsapp` when given (what it kept, brought up to date), else from a read of their own;
    // the Messages share from `messages` when given (a page kept while the database stays).
    [[nodiscard]] static ConversationPage loadPage(std::optional<QDateTime> before, qsizetype pageSize,
        bool includeWhatsApp, CursorMemo *memo = nullptr, WhatsAppListKeeper *whatsapp = nullptr,
        MessagesPageCache *messages = nullptr);

    // Up to 260 one-to-one chats, 80 group chats and 160 WhatsApp threads, with previews:
    // iMessage rows first, in reader order.
    [[nodiscard]] static QList<RecentComposeThread> loadAll(bool includeWhatsApp);

    // Up to `limit` rows from each source, without previews: one-to-one, group, WhatsApp.
    [[nodiscard]] static QList<RecentComposeThread> searchAllTime(bool includeWhatsApp, int limit);

    // The one-to-one Messages chats with the given row ids, newest first, with previews; no
    // limit. Group chats and unknown ids give no row.
    [[nodiscard]] static QList<RecentComposeThread> loadIMessageThreads(const QList<qint64> &chatIDs);

    static constexpr int kAllWhatsAppLimit = 160;
};

} // namespace zarvo
