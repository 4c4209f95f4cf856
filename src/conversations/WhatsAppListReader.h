#pragma once

#include "conversations/RecentComposeThread.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace zarvo {

class ContactNameResolver;
class SqliteDatabase;

// How a read of the WhatsApp service's message cache ended.
enum class WhatsAppCacheReadStatus {
    Complete, // every row the statement had was read
    NoDatabase, // no cache file (WhatsApp not set up): an empty result, the file is not created
    Unreadable, // the open or the preparation failed: an empty result
    // The cache stayed busy or a step failed after a few brief retries: the rows read by the
    // last attempt are kept, but more may exist.
    Partial,
};

[[nodiscard]] QString toString(WhatsAppCacheReadStatus status);

// One listed WhatsApp thread with the stored integer time of its newest message (milliseconds
// since 1970), so that paging goes on from the exact stored value.
struct WhatsAppThread {
    RecentComposeThread thread;
    qint64 rawLastMessageTs = 0;
};

struct WhatsAppListRead {
    QList<WhatsAppThread> rows;
    // Rows the statement returned, before rows without a usable id or repeating an id (letter
    // case aside) were dropped: a full page of raw rows means more may follow even when fewer
    // records survived.
    qsizetype rawRowCount = 0;
    // The stored newest-message time of the last row the statement returned, dropped or not:
    // the cursor for the next page.
    std::optional<qint64> lastRawTs;
    WhatsAppCacheReadStatus status = WhatsAppCacheReadStatus::Complete;

    [[nodiscard]] QList<RecentComposeThread> threads() const;
};

// The WhatsApp conversation list, read from <storage home>/.pelta-mcp/messages.db. Each call
// opens its own read-only connection (no busy timeout), runs one statement with bound
// parameters and closes it before returning; contact names are loaded once per call. The cache
// is never written. Safe to call on any thread.
class WhatsAppListReader {
public:
    // <storage home>/.pelta-mcp/messages.db.
    [[nodiscard]] static QString cachePath();

    // The exclusive paging cursor for the cache: milliseconds since 1970, computed in double
    // precision and truncated toward zero.
    [[nodiscard]] static qint64 cursorFor(const QDateTime &before);

    // At most `limit` threads that have at least one message and whose stored newest-message
    // time is below `beforeRaw` (all when absent), newest first. Of several threads whose ids
    // differ only in letter case only the first (newest) is listed. A cache written by an
    // older service without thread names, seen times or contacts is read with those values
    // absent (no names from the cache, no unread counts).
    [[nodiscard]] static WhatsAppListRead loadWhatsApp(
        int limit, std::optional<qint64> beforeRaw = std::nullopt);
    // The same with a date cursor (see cursorFor).
    [[nodiscard]] static WhatsAppListRead loadWhatsAppBefore(
        int limit, const std::optional<QDateTime> &before);

    // "<newest message time>:<latest seen time>" over all threads, in milliseconds; "none" without
    // a cache file, "err" when it cannot be read. A cache without seen times reads them as 0.
    [[nodiscard]] static QString whatsappFingerprint();
    [[nodiscard]] static QByteArray fingerprintStatement(bool lastSeenAtColumn = true);

    // A WhatsApp id as shown to the user: a group id or a text without "@" unchanged; a user
    // id whose number part has eleven digits starting with 1 as "+1 NNN-NNN-NNNN"; any other
    // number part as "+" and its digits; an id with no number before its "@" unchanged.
    [[nodiscard]] static QString prettyWhatsAppHandle(const QString &id);

    // The statement for a cache with the given optional parts (all present: the current
    // service's schema), and the plain statement it returns the rows of, in the same order.
    // Exposed so tests and benchmarks can hold the one to the other.
    struct Schema {
        bool threadDisplayName = true;
        bool threadLastSeenAt = true;
        bool contactsTable = true;
        bool contactDisplayName = true;
        bool contactPushName = true;
    };
    // `statement` reads the messages table once, whatever indexes the cache has;
    // `indexedStatement` returns its rows in its order and reads only a page's messages, through
    // an index of the cache that starts with the thread id (the reader uses it when the cache
    // has one and `statement` otherwise).
    [[nodiscard]] static QByteArray statement(const Schema &schema);
    [[nodiscard]] static QByteArray indexedStatement(const Schema &schema);
    [[nodiscard]] static QByteArray referenceStatement(const Schema &schema);

    // The optional parts the open cache has.
    [[nodiscard]] static Schema schemaOf(SqliteDatabase &db);

    // Every thread, newest first in the one-pass statement's order, without looking at the
    // messages. Columns: row id, thread id, name, newest-message time, seen time (NULL when the
    // cache has none).
    [[nodiscard]] static QByteArray threadsStatement(const Schema &schema);

    // Turns the statement's rows into the listed threads, as loadWhatsApp does: rows without a
    // usable id or repeating an id (letter case aside) are counted and dropped, names are
    // resolved through the address book loaded at the first row.
    class RowCollector {
    public:
        explicit RowCollector(WhatsAppListRead &read);
        ~RowCollector();
        RowCollector(const RowCollector &) = delete;
        RowCollector &operator=(const RowCollector &) = delete;

        void add(const std::optional<QString> &rawId, std::optional<QString> name, qint64 ts, qint64 unread);
        // Forgets the rows added (a retried read starts again).
        void restart();

    private:
        WhatsAppListRead &m_read;
        std::unique_ptr<ContactNameResolver> m_resolver;
        QSet<QString> m_seen;
    };

    // Whether the cache's messages table has an index (not partial, with the plain binary
    // collation) whose first column is the thread id: what picks `indexedStatement`. False when
    // that cannot be told.
    [[nodiscard]] static bool messagesIndexedByThread(SqliteDatabase &db);
};

} // namespace zarvo
