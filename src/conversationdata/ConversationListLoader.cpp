#include "conversationdata/ConversationListLoader.h"

#include "conversations/ConversationPageLoader.h"
#include "conversations/IMessageListReader.h"
#include "conversations/WhatsAppListReader.h"
#include "core/AppleDate.h"

#include <QMutexLocker>
#include <QSet>
#include <future>
#include <limits>

namespace zarvo {

namespace {

constexpr qsizetype kMemoEntries = 64;

// The WhatsApp threads of one page, read until the page's oldest instant is complete: a read
// that filled its limit is repeated with a larger one while its last row still shares the time
// of the first read's last row.
WhatsAppListRead readWhatsAppPage(int limit, std::optional<qint64> cursor)
{
    WhatsAppListRead read = WhatsAppListReader::loadWhatsApp(limit, cursor);
    if (limit <= 0 || read.rawRowCount < limit || read.status != WhatsAppCacheReadStatus::Complete
        || !read.lastRawTs)
        return read;
    const qint64 boundary = *read.lastRawTs;
    int wider = limit;
    while (read.rawRowCount >= wider && read.lastRawTs == boundary
        && read.status == WhatsAppCacheReadStatus::Complete && wider <= std::numeric_limits<int>::max() / 2) {
        wider *= 2;
        read = WhatsAppListReader::loadWhatsApp(wider, cursor);
    }
    // Rows past the boundary instant are left to the next page, which reads them again.
    read.rows.removeIf([&](const WhatsAppThread &row) { return row.rawLastMessageTs < boundary; });
    read.rawRowCount = std::max<qsizetype>(read.rawRowCount, limit);
    read.lastRawTs = boundary;
    return read;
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

ConversationPage ConversationListLoader::loadPage(
    std::optional<QDateTime> before, qsizetype pageSize, bool includeWhatsApp, CursorMemo *memo)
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

    auto whatsapp = includeWhatsApp
        ? std::async(std::launch::async, [=] { return readWhatsAppPage(size, waCursor); })
        : std::future<WhatsAppListRead>();
    const ConversationPageRead imessage = ConversationPageLoader::loadPage(imCursor, size);
    const WhatsAppListRead wa = includeWhatsApp ? whatsapp.get() : WhatsAppListRead {};

    // The oldest time down to which every source has given all its rows.
    std::optional<qint64> floorMsecs;
    if (imessage.hasMore && imessage.nextCursorRaw)
        floorMsecs = AppleDate::toDateTime(*imessage.nextCursorRaw).toMSecsSinceEpoch();
    const bool waMore = size > 0 && (wa.rawRowCount >= size || wa.status == WhatsAppCacheReadStatus::Partial);
    if (waMore && wa.lastRawTs && (!floorMsecs || *wa.lastRawTs > *floorMsecs))
        floorMsecs = wa.lastRawTs;

    QList<RecentComposeThread> candidates = imessage.threads + wa.threads();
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

} // namespace zarvo
