#include "conversations/ConversationPageLoader.h"

#include "conversations/ConversationPagingPolicy.h"
#include "conversations/WhatsAppListReader.h"

#include <QHash>
#include <algorithm>
#include <future>
#include <limits>

namespace zarvo {

namespace {

struct Loaded {
    ChatDbListRead oneToOne;
    ChatDbListRead groups;
    ChatDbPreviewsRead previews;
};

// Runs the two list readers at the same time, each on its own thread and connection, and
// waits for both.
Loaded loadSideBySide(int oneToOneLimit, int groupLimit, std::optional<qint64> beforeRaw)
{
    auto oneToOne = std::async(
        std::launch::async, [=] { return IMessageListReader::loadIMessage(oneToOneLimit, beforeRaw); });
    auto groups = std::async(
        std::launch::async, [=] { return IMessageListReader::loadIMessageGroups(groupLimit, beforeRaw); });
    Loaded loaded;
    loaded.oneToOne = oneToOne.get();
    loaded.groups = groups.get();
    return loaded;
}

Loaded loadFrom(const ConversationPageLoader::Source &source, int limit, std::optional<qint64> beforeRaw)
{
    if (!source.sideBySide) {
        Loaded loaded;
        loaded.oneToOne = source.oneToOne(limit, beforeRaw);
        loaded.groups = source.groups(limit, beforeRaw);
        return loaded;
    }
    auto oneToOne = std::async(std::launch::async, [&] { return source.oneToOne(limit, beforeRaw); });
    auto groups = std::async(std::launch::async, [&] { return source.groups(limit, beforeRaw); });
    Loaded loaded;
    loaded.oneToOne = oneToOne.get();
    loaded.groups = groups.get();
    return loaded;
}

// The previews of the listed chats only: the same texts the whole-database preview read gives
// them, at the cost of a few hundred index steps instead of one per chat in the database.
void loadPreviews(Loaded &loaded, const ConversationPageLoader::Source *source = nullptr)
{
    QList<qint64> chatIDs;
    for (const ChatDbListRead *read : { &loaded.oneToOne, &loaded.groups }) {
        for (const ChatDbThread &row : read->rows) {
            if (row.thread.threadID)
                chatIDs.append(*row.thread.threadID);
        }
    }
    loaded.previews
        = source ? source->previews(chatIDs) : IMessageListReader::loadIMessagePreviews(chatIDs);
}

QList<RecentComposeThread> withPreviews(const Loaded &loaded)
{
    QList<RecentComposeThread> rows = loaded.oneToOne.threads() + loaded.groups.threads();
    for (RecentComposeThread &row : rows) {
        if (!row.threadID)
            continue;
        const QString preview = loaded.previews.previews.value(*row.threadID);
        if (!preview.isEmpty())
            row.lastMessagePreview = preview;
    }
    return rows;
}

// The rows of both readers, with previews, cut into a page; the cursor of the page's oldest row.
struct Assembled {
    ConversationPage page;
    std::optional<qint64> cursor;
};

Assembled assemble(const Loaded &loaded, int pageSize)
{
    Assembled result;
    result.page = ConversationPagingPolicy::assemblePage(withPreviews(loaded), pageSize);
    QHash<QString, qint64> rawDates;
    for (const ChatDbListRead *read : { &loaded.oneToOne, &loaded.groups }) {
        for (const ChatDbThread &row : read->rows)
            rawDates.insert(row.thread.id, row.rawLastDate);
    }
    for (const RecentComposeThread &thread : result.page.page) {
        const auto raw = rawDates.constFind(thread.id);
        if (raw != rawDates.constEnd() && (!result.cursor || *raw < *result.cursor))
            result.cursor = *raw;
    }
    return result;
}

bool isPartial(ChatDbReadStatus status)
{
    return status == ChatDbReadStatus::Partial;
}

} // namespace

ConversationPageLoader::Source ConversationPageLoader::statements()
{
    Source source;
    source.oneToOne = [](int limit, std::optional<qint64> before) {
        return IMessageListReader::loadIMessage(limit, before);
    };
    source.groups = [](int limit, std::optional<qint64> before) {
        return IMessageListReader::loadIMessageGroups(limit, before);
    };
    source.previews = [](const QList<qint64> &chatIDs) { return IMessageListReader::loadIMessagePreviews(chatIDs); };
    return source;
}

ConversationPageRead ConversationPageLoader::loadPage(std::optional<qint64> beforeRaw, int pageSize)
{
    return loadPage(statements(), beforeRaw, pageSize);
}

ConversationPageRead ConversationPageLoader::loadPage(
    const Source &source, std::optional<qint64> beforeRaw, int pageSize)
{
    pageSize = std::max(pageSize, 0);
    // One row more than a page from each reader tells whether its limit fell among chats of
    // one instant.
    const int limit = pageSize < std::numeric_limits<int>::max() ? pageSize + 1 : pageSize;
    Loaded loaded = loadFrom(source, limit, beforeRaw);
    // Counted on the raw rows: a reader that dropped duplicate chats from a full page still has
    // older rows to give.
    const bool fullSource
        = pageSize > 0 && (loaded.oneToOne.rawRowCount >= pageSize || loaded.groups.rawRowCount >= pageSize);

    // A reader that filled its limit may have stopped among chats whose newest messages share
    // the time of its last row, so the rows of every reader are only known to be complete above
    // the latest such time (the floor). A page that would reach down to the floor is cut to the
    // rows above it, and the rest is left to the next page; when no row lies above it, the
    // readers that stopped at the floor are asked again with a larger limit.
    struct Reader {
        ChatDbListRead *read;
        const std::function<ChatDbListRead(int, std::optional<qint64>)> *reload;
        int limit;
        [[nodiscard]] std::optional<qint64> boundary() const
        {
            if (limit <= 0 || read->rawRowCount < limit || read->status == ChatDbReadStatus::Partial)
                return std::nullopt;
            return read->lastRawDate;
        }
    };
    Reader sources[] = { { &loaded.oneToOne, &source.oneToOne, limit },
        { &loaded.groups, &source.groups, limit } };
    Assembled assembled;
    for (;;) {
        std::optional<qint64> floor;
        for (const Reader &reader : sources) {
            if (const std::optional<qint64> boundary = reader.boundary();
                boundary && (!floor || *boundary > *floor))
                floor = boundary;
        }
        assembled = assemble(loaded, pageSize);
        if (!floor || !assembled.cursor || *assembled.cursor > *floor)
            break;
        Loaded above = loaded;
        for (ChatDbListRead *read : { &above.oneToOne, &above.groups })
            read->rows.removeIf([&](const ChatDbThread &row) { return row.rawLastDate <= *floor; });
        if (!above.oneToOne.rows.isEmpty() || !above.groups.rows.isEmpty()) {
            loaded.oneToOne.rows = above.oneToOne.rows;
            loaded.groups.rows = above.groups.rows;
            break;
        }
        bool reloaded = false;
        for (Reader &reader : sources) {
            if (reader.boundary() == floor && reader.limit <= std::numeric_limits<int>::max() / 2) {
                reader.limit *= 2;
                *reader.read = (*reader.reload)(reader.limit, beforeRaw);
                reloaded = true;
            }
        }
        if (!reloaded)
            break;
    }

    loadPreviews(loaded, &source);
    assembled = assemble(loaded, pageSize);

    ConversationPageRead result;
    result.threads = assembled.page.page;
    result.nextCursorRaw = assembled.cursor;
    result.partial = isPartial(loaded.oneToOne.status) || isPartial(loaded.groups.status)
        || isPartial(loaded.previews.status);
    const bool partialLists = isPartial(loaded.oneToOne.status) || isPartial(loaded.groups.status);
    result.hasMore = assembled.page.hasMore || fullSource || partialLists;
    return result;
}

QList<RecentComposeThread> ConversationPageLoader::loadAll()
{
    Loaded loaded = loadSideBySide(kAllOneToOneLimit, kAllGroupLimit, std::nullopt);
    loadPreviews(loaded);
    return withPreviews(loaded);
}

QList<RecentComposeThread> ConversationPageLoader::searchAllTime(int limit)
{
    const Loaded loaded = loadSideBySide(limit, limit, std::nullopt);
    return loaded.oneToOne.threads() + loaded.groups.threads();
}

QString ConversationPageLoader::dataFingerprint()
{
    return QStringLiteral("im:") + IMessageListReader::imessageFingerprint();
}

QString ConversationPageLoader::dataFingerprint(bool includeWhatsApp)
{
    QString fingerprint = dataFingerprint();
    if (includeWhatsApp)
        fingerprint += QStringLiteral("|wa:") + WhatsAppListReader::whatsappFingerprint();
    return fingerprint;
}

} // namespace zarvo
