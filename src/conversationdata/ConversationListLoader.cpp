#include "conversationdata/ConversationListLoader.h"

#include "conversationdata/MessagesPageCache.h"
#include "conversations/ConversationPageLoader.h"
#include "conversations/IMessageListReader.h"
#include "conversations/WhatsAppListKeeper.h"
#include "conversations/WhatsAppListReader.h"
#include "core/AppleDate.h"

#include <QMutexLocker>
#include <QSet>
#include <future>
#include <limits>

namespace zarvo {

namespace {

constexpr qsizetype kMemoEntries = 64;

// The WhatsApp threads of one page and the time down to which they are complete.
struct WhatsAppPageRead {
    QList<RecentComposeThread> threads;
    bool hasMore = false;
    // Every thread at or after this time is among `threads`; none when all were read.
    std::optional<qint64> floorMsecs;
};

// One read of a row more than the page tells whether the page's last time is shared by threads
// beyond it. Only then (several threads of one millisecond at the edge) is the read repeated
// with a larger limit until that millisecond is complete; rows older than it are left to the
// next page.
WhatsAppPageRead readWhatsAppPage(int limit, std::optional<qint64> cursor, WhatsAppListKeeper *keeper)
{
    auto loadWhatsApp = [keeper](int rows, std::optional<qint64> before) {
        return keeper ? keeper->load(rows, before) : WhatsAppListReader::loadWhatsApp(rows, before);
    };
    WhatsAppPageRead page;
    if (limit <= 0)
        return page;
    int wider = limit + 1;
    WhatsAppListRead read = loadWhatsApp(wider, cursor);
    const bool partial = read.status == WhatsAppCacheReadStatus::Partial;
    if (read.rawRowCount <= limit && !partial) {
        page.threads = read.threads();
        return page;
    }
    page.hasMore = true;
    if (!read.lastRawTs) {
        page.threads = read.threads();
        return page;
    }
    const qint64 edge = *read.lastRawTs;
    qsizetype above = 0;
    for (const WhatsAppThread &row : read.rows)
        above += row.rawLastMessageTs > edge ? 1 : 0;
    if (above >= limit || partial) {
        // The row past the limit (and any other row of its time) goes to the next page.
        read.rows.removeIf([&](const WhatsAppThread &row) { return row.rawLastMessageTs <= edge; });
        page.threads = read.threads();
        page.floorMsecs = edge + 1;
        return page;
    }
    while (read.rawRowCount >= wider && read.lastRawTs == edge
        && read.status == WhatsAppCacheReadStatus::Complete && wider <= std::numeric_limits<int>::max() / 2) {
        wider *= 2;
        read = loadWhatsApp(wider, cursor);
    }
    read.rows.removeIf([&](const WhatsAppThread &row) { return row.rawLastMessageTs < edge; });
    page.threads = read.threads();
    page.floorMsecs = edge;
    return page;
}

} // namespace

void ConversationListLoader::CursorMemo::remember(qint64 msecs, qint64 chatDbRaw)
{
    QMutexLocker lock(&m_mutex);
    if (!m_raw.contains(msecs))
        m_order.append(msecs);
    m_raw.insert(msecs, chatDbRaw);
    while (m_order.size() > kMemoEntries)
        m_raw.remove(m_order.takeFirst());
}

std::optional<qint64> ConversationListLoader::CursorMemo::recall(qint64 msecs) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_raw.constFind(msecs);
    if (found == m_raw.constEnd())
        return std::nullopt;
    return *found;
}

ConversationPage ConversationListLoader::loadPage(std::optional<QDateTime> before, qsizetype pageSize,
    bool includeWhatsApp, CursorMemo *memo, WhatsAppListKeeper *whatsapp, MessagesPageCache *messages)
{
    const int size = int(std::clamp<qsizetype>(pageSize, 0, std::numeric_limits<int>::max() - 1));
    std::optional<qint64> imCursor;
    std::optional<qint64> waCursor;
    if (before) {
        const std::optional<qint64> remembered
            = memo ? memo->recall(before->toMSecsSinceEpoch()) : std::nullopt;
        imCursor = remembered ? *remembered : IMessageListReader::cursorFor(*before);
        waCursor = WhatsAppListReader::cursorFor(*before);
    }

    auto waRead = includeWhatsApp
        ? std::async(std::launch::async, [=] { return readWhatsAppPage(size, waCursor, whatsapp); })
        : std::future<WhatsAppPageRead>();
    const ConversationPageRead imessage
        = messages ? messages->load(imCursor, size) : ConversationPageLoader::loadPage(imCursor, size);
    const WhatsAppPageRead wa = includeWhatsApp ? waRead.get() : WhatsAppPageRead {};

    // The oldest time down to which every source has given all its rows.
    std::optional<qint64> floorMsecs;
    if (imessage.hasMore && imessage.nextCursorRaw)
        floorMsecs = AppleDate::toDateTime(*imessage.nextCursorRaw).toMSecsSinceEpoch();
    const bool waMore = wa.hasMore;
    if (wa.floorMsecs && (!floorMsecs || *wa.floorMsecs > *floorMsecs))
        floorMsecs = wa.floorMsecs;

    QList<RecentComposeThread> candidates = imessage.threads + wa.threads;
    bool dropped = false;
    if (floorMsecs) {
        dropped = candidates.removeIf([&](const RecentComposeThread &thread) {
            return lastMessageSortKey(thread) < *floorMsecs;
        }) > 0;
    }
    ConversationPage page = ConversationPagingPolicy::assemblePage(candidates, size);
    page.hasMore = page.hasMore || imessage.hasMore || waMore || dropped;

    // Remember the exact chat.db date behind the next cursor when the page's oldest row is a
    // Messages chat whose stored date lies inside that millisecond.
    const std::optional<QDateTime> next = ConversationPagingPolicy::nextCursor(page.page);
    if (memo && next && imessage.nextCursorRaw) {
        const qint64 nextMsecs = next->toMSecsSinceEpoch();
        QSet<QString> kept;
        for (const RecentComposeThread &thread : page.page)
            kept.insert(thread.id);
        bool imessageCut = false;
        for (const RecentComposeThread &thread : imessage.threads)
            imessageCut = imessageCut || !kept.contains(thread.id);
        if (!imessageCut && AppleDate::toDateTime(*imessage.nextCursorRaw).toMSecsSinceEpoch() == nextMsecs)
            memo->remember(nextMsecs, *imessage.nextCursorRaw);
    }
    return page;
}

QList<RecentComposeThread> ConversationListLoader::loadAll(bool includeWhatsApp)
{
    auto whatsapp = includeWhatsApp
        ? std::async(std::launch::async, [] { return WhatsAppListReader::loadWhatsApp(kAllWhatsAppLimit); })
        : std::future<WhatsAppListRead>();
    QList<RecentComposeThread> rows = ConversationPageLoader::loadAll();
    if (includeWhatsApp)
        rows += whatsapp.get().threads();
    return rows;
}

QList<RecentComposeThread> ConversationListLoader::searchAllTime(bool includeWhatsApp, int limit)
{
    auto whatsapp = includeWhatsApp
        ? std::async(std::launch::async, [limit] { return WhatsAppListReader::loadWhatsApp(limit); })
        : std::future<WhatsAppListRead>();
    QList<RecentComposeThread> rows = ConversationPageLoader::searchAllTime(limit);
    if (includeWhatsApp)
        rows += whatsapp.get().threads();
    return rows;
}

QList<RecentComposeThread> ConversationListLoader::loadIMessageThreads(const QList<qint64> &chatIDs)
{
    QList<RecentComposeThread> threads = IMessageListReader::loadIMessageThreads(chatIDs).threads();
    QList<qint64> found;
    for (const RecentComposeThread &thread : threads) {
        if (thread.threadID)
            found.append(*thread.threadID);
    }
    if (found.isEmpty())
        return threads;
    const ChatDbPreviewsRead previews = IMessageListReader::loadIMessagePreviews(found);
    for (RecentComposeThread &thread : threads) {
        const QString preview = thread.threadID ? previews.previews.value(*thread.threadID) : QString();
        if (!preview.isEmpty())
            thread.lastMessagePreview = preview;
    }
    return threads;
}

} // namespace zarvo
