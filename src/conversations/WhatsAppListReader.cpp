/*
 * Reads pages of WhatsApp conversations from the messages.db cache, and a short fingerprint of its
 * newest times. A load opens the cache read-only, picks one of two SQL forms by whether messages
 * are indexed by thread, and runs it through SqliteRetryingRead, which feeds each row to a
 * RowCollector. The collector drops unusable and repeated ids, works out titles and fills the
 * WhatsAppListRead the caller gets. The statement builders take a Schema and put NULL or 0 where a
 * column is absent, so a statement's result columns keep their positions. Nothing is kept between
 * calls: connection, collector and contact names live for one load.
 */
#include "conversations/WhatsAppListReader.h"

#include "core/SqliteRetryingRead.h"

#include "conversations/ContactNameResolver.h"
#include "conversations/ConversationTitlePolicy.h"
#include "conversations/WhatsAppHandle.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <thread>

namespace zarvo {

namespace {

constexpr const char *kGroupSuffix = "@g.us";

// Positions in the result of statement() and indexedStatement(); a column added or moved in either
// SELECT list must be changed here and in the other one.
enum Column { kThreadJid, kDisplayName, kLastMessageTs, kUnread };

} // namespace

WhatsAppListReader::Schema WhatsAppListReader::schemaOf(SqliteDatabase &db)
{
    WhatsAppListReader::Schema schema;
    const std::optional<QStringList> threads = db.tableColumns(QStringLiteral("threads"));
    const std::optional<QStringList> contacts = db.tableColumns(QStringLiteral("contacts"));
    // A table whose columns could not be listed counts as having none. Case is ignored because
    // SQLite column names are case-insensitive.
    auto has = [](const std::optional<QStringList> &columns, const char *name) {
        return columns && columns->contains(QLatin1String(name), Qt::CaseInsensitive);
    };
    schema.threadDisplayName = has(threads, "display_name");
    schema.threadLastSeenAt = has(threads, "last_seen_at");
    // The join needs the contact's id; without it the contacts table is of no use.
    schema.contactsTable = has(contacts, "jid");
    schema.contactDisplayName = has(contacts, "display_name");
    schema.contactPushName = has(contacts, "push_name");
    return schema;
}

namespace {

// Numbers in the sense of Unicode (digits of any script, kept as written), code point by code
// point so characters outside the basic plane count too.
QString numberCharacters(QStringView text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isNumber(c))
            out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

} // namespace

QString toString(WhatsAppCacheReadStatus status)
{
    switch (status) {
    case WhatsAppCacheReadStatus::Complete:
        return QStringLiteral("complete");
    case WhatsAppCacheReadStatus::NoDatabase:
        return QStringLiteral("noDatabase");
    case WhatsAppCacheReadStatus::Unreadable:
        return QStringLiteral("unreadable");
    case WhatsAppCacheReadStatus::Partial:
        return QStringLiteral("partial");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new status is not handled.
    return QString();
}

QList<RecentComposeThread> WhatsAppListRead::threads() const
{
    QList<RecentComposeThread> out;
    out.reserve(rows.size());
    for (const WhatsAppThread &row : rows)
        out.append(row.thread);
    return out;
}

QString WhatsAppListReader::cachePath()
{
    return QDir(AppStoragePaths::peltaDataFolder()).filePath(QStringLiteral("messages.db"));
}

// The time passes through seconds as a double, and the cast back truncates toward zero, so the
// result can be one millisecond lower than the input: 1005 becomes 1.005, then 1004. A row's
// rawLastMessageTs goes through no such conversion and can be given to loadWhatsApp as it is.
qint64 WhatsAppListReader::cursorFor(const QDateTime &before)
{
    const double seconds = double(before.toMSecsSinceEpoch()) / 1000.0;
    return qint64(seconds * 1000.0);
}

namespace {

// The thread's name column: the first of the names the cache has that is not NULL.
QByteArray nameExpression(const WhatsAppListReader::Schema &schema)
{
    // The order of appending is the order of preference. COALESCE skips NULL only, so an empty
    // display_name still wins over a push_name.
    QByteArrayList names;
    if (schema.threadDisplayName)
        names.append("threads.display_name");
    if (schema.contactsTable && schema.contactDisplayName)
        names.append("contacts.display_name");
    if (schema.contactsTable && schema.contactPushName)
        names.append("contacts.push_name");
    // A literal NULL keeps the name column in place, so the columns after it do not shift.
    if (names.isEmpty())
        return "NULL";
    // SQLite's COALESCE needs at least two arguments, so a single name is used bare.
    if (names.size() == 1)
        return names.first();
    return "COALESCE(" + names.join(", ") + ")";
}

} // namespace

// Counts unread messages with a subquery per thread. Threads of equal time have no defined order
// here, unlike in the two statements below. The placeholders are the cursor twice and then the
// limit, as in those statements.
QByteArray WhatsAppListReader::referenceStatement(const Schema &schema)
{
    const QByteArray unread = schema.threadLastSeenAt
        ? QByteArray("CASE WHEN threads.last_seen_at IS NULL THEN 0 ELSE (\n"
                     "         SELECT COUNT(*) FROM messages mm\n"
                     "         WHERE mm.thread_jid = threads.thread_jid\n"
                     "           AND mm.from_me = 0\n"
                     "           AND mm.ts > threads.last_seen_at\n"
                     "       ) END")
        : QByteArray("0");

    QByteArray sql = "SELECT threads.thread_jid,\n       " + nameExpression(schema)
        + " AS display_name,\n       threads.last_message_ts,\n       " + unread + "\nFROM threads\n";
    if (schema.contactsTable)
        sql += "LEFT JOIN contacts ON contacts.jid = threads.thread_jid\n";
    sql += "WHERE EXISTS (\n"
           "  SELECT 1 FROM messages WHERE messages.thread_jid = threads.thread_jid\n"
           ")\n"
           "  AND (? IS NULL OR threads.last_message_ts < ?)\n"
           "ORDER BY threads.last_message_ts DESC\n"
           "LIMIT ?";
    return sql;
}

// The cache's indexes belong to the service, so the statement needs none: one pass over the
// messages counts, for every distinct (thread, seen time), its messages and the unread ones
// (each message finds its thread through a lookup the planner builds itself when the cache has
// no index for it). Threads are then ordered by their stored time alone; threads of one time
// come newest row first, as a walk down an index on last_message_ts gives them.
QByteArray WhatsAppListReader::statement(const Schema &schema)
{
    const QByteArray seenAt = schema.threadLastSeenAt ? "last_seen_at" : "NULL";
    const QByteArray threadSeenAt = schema.threadLastSeenAt ? "threads.last_seen_at" : "NULL";
    // DISTINCT matters: two threads rows with the same jid and seen time would otherwise match
    // each message twice and double the count. CROSS JOIN makes SQLite keep the written join
    // order, messages outermost. With messages from others at 10, 20 and 30 and a seen time of 20,
    // the sum is 1. A thread without messages gets no counts row, so the later join leaves it out.
    // That join compares seen times with IS, because = would never match a NULL one.
    QByteArray sql = "WITH seen AS MATERIALIZED (\n"
                     "  SELECT DISTINCT thread_jid, "
        + seenAt
        + " AS last_seen_at FROM threads\n"
          "),\n"
          "counts AS MATERIALIZED (\n"
          "  SELECT s.thread_jid AS thread_jid,\n"
          "         s.last_seen_at AS last_seen_at,\n"
          "         SUM(CASE WHEN mm.from_me = 0 AND mm.ts > s.last_seen_at THEN 1 ELSE 0 END) AS unread\n"
          "  FROM messages mm NOT INDEXED\n"
          "  CROSS JOIN seen s ON s.thread_jid = mm.thread_jid\n"
          "  GROUP BY s.thread_jid, s.last_seen_at\n"
          ")\n"
          "SELECT threads.thread_jid,\n       "
        + nameExpression(schema)
        + " AS display_name,\n"
          "       threads.last_message_ts,\n"
          "       CASE WHEN counts.last_seen_at IS NULL THEN 0 ELSE counts.unread END\n"
          "FROM threads NOT INDEXED\n"
          "CROSS JOIN counts ON counts.thread_jid = threads.thread_jid\n"
          "  AND counts.last_seen_at IS "
        + threadSeenAt + "\n";
    if (schema.contactsTable)
        sql += "LEFT JOIN contacts ON contacts.jid = threads.thread_jid\n";
    // A NULL cursor switches the bound off. Otherwise the comparison is strict, so a thread whose
    // time equals the cursor is not returned. SQLite takes a negative limit as no limit.
    sql += "WHERE (? IS NULL OR threads.last_message_ts < ?)\n"
           "ORDER BY threads.last_message_ts DESC, threads.rowid DESC\n"
           "LIMIT ?";
    return sql;
}

// A page first, from the threads alone (each thread's messages found through the index), then
// the unread counts of that page's threads only; the order is the one-pass statement's.
QByteArray WhatsAppListReader::indexedStatement(const Schema &schema)
{
    const QByteArray seenAt = schema.threadLastSeenAt ? "threads.last_seen_at" : "NULL";
    // The limit sits inside the CTE, so unread messages are counted for at most that many threads.
    // The page's order is not guaranteed to outlive the CTE, which is why row_id is carried along
    // and the ORDER BY is repeated outside.
    QByteArray sql = "WITH page AS MATERIALIZED (\n"
                     "  SELECT threads.rowid AS row_id,\n"
                     "         threads.thread_jid AS thread_jid,\n"
                     "         "
        + nameExpression(schema)
        + " AS display_name,\n"
          "         threads.last_message_ts AS last_message_ts,\n"
          "         "
        + seenAt
        + " AS last_seen_at\n"
          "  FROM threads NOT INDEXED\n";
    if (schema.contactsTable)
        sql += "  LEFT JOIN contacts ON contacts.jid = threads.thread_jid\n";
    sql += "  WHERE EXISTS (\n"
           "    SELECT 1 FROM messages WHERE messages.thread_jid = threads.thread_jid\n"
           "  )\n"
           "    AND (? IS NULL OR threads.last_message_ts < ?)\n"
           "  ORDER BY threads.last_message_ts DESC, threads.rowid DESC\n"
           "  LIMIT ?\n"
           ")\n"
           "SELECT page.thread_jid,\n"
           "       page.display_name,\n"
           "       page.last_message_ts,\n"
           "       CASE WHEN page.last_seen_at IS NULL THEN 0 ELSE (\n"
           "         SELECT COUNT(*) FROM messages mm\n"
           "         WHERE mm.thread_jid = page.thread_jid\n"
           "           AND mm.from_me = 0\n"
           "           AND mm.ts > page.last_seen_at\n"
           "       ) END\n"
           "FROM page\n"
           "ORDER BY page.last_message_ts DESC, page.row_id DESC";
    return sql;
}

// Tells whether an index can serve a lookup by thread_jid alone: it must cover every row (not
// partial), have the column first (seqno 0) and compare it as BINARY. A failed query also gives
// false, which leads to the one-pass statement that needs no such index.
bool WhatsAppListReader::messagesIndexedByThread(SqliteDatabase &db)
{
    // The table name is a bound value of the table-valued pragmas, never part of the SQL text.
    SqliteResult<SqliteStatement> query = db.prepare("SELECT 1 FROM pragma_index_list(?1) AS list\n"
                                                     "JOIN pragma_index_xinfo(list.name) AS info\n"
                                                     "WHERE list.partial = 0 AND info.seqno = 0\n"
                                                     "  AND info.name = 'thread_jid' COLLATE NOCASE\n"
                                                     "  AND info.coll = 'BINARY' COLLATE NOCASE\n"
                                                     "LIMIT 1");
    if (!query || !query->bindText(1, QStringLiteral("messages")))
        return false;
    return query->step() == SqliteStatement::StepResult::Row;
}

// Holds a reference to the caller's read, which must outlive the collector.
WhatsAppListReader::RowCollector::RowCollector(WhatsAppListRead &read)
    : m_read(read)
{
}

// Defined here, where ContactNameResolver is a complete type, as destroying m_resolver requires.
WhatsAppListReader::RowCollector::~RowCollector() = default;

// Both parts must go together: rows left over would mix two attempts, and ids left in m_seen would
// make the repeated rows look like duplicates. The contact names already loaded stay.
void WhatsAppListReader::RowCollector::restart()
{
    m_read = WhatsAppListRead();
    m_seen.clear();
}

void WhatsAppListReader::RowCollector::add(
    const std::optional<QString> &rawId, std::optional<QString> name, qint64 ts, qint64 unread)
{
    // Counted before any row is dropped, so paging can follow what the statement gave: 50 raw rows
    // of which 3 are dropped leave 47 rows, while rawRowCount stays 50 and lastRawTs is the time
    // of the 50th.
    ++m_read.rawRowCount;
    m_read.lastRawTs = ts;
    if (!rawId)
        return;
    const QString id = rawId->trimmed();
    if (id.isEmpty())
        return;
    // Ids that differ only in case or outer spaces are one conversation. Rows come newest first,
    // so the newest one is kept, with its id in the case it was written in.
    const QString folded = id.toLower();
    if (m_seen.contains(folded))
        return;
    m_seen.insert(folded);
    // Loaded at the first usable row, so a read without one never loads the contacts, and then
    // shared by the rows that follow.
    if (!m_resolver)
        m_resolver = std::make_unique<ContactNameResolver>(ContactNameResolver::load());

    if (name)
        name = name->trimmed();
    const QString shown = prettyWhatsAppHandle(id);
    const std::optional<QString> resolved = m_resolver->name(id);

    QString title;
    bool named = false;
    // A group takes the cache's name first, then the contact's, then its id. The suffix is matched
    // with case, so an id ending in "@G.US" takes the other branch.
    if (id.endsWith(QLatin1String(kGroupSuffix))) {
        const bool hasName = name && !name->isEmpty();
        title = hasName ? *name : resolved ? *resolved : shown;
        named = hasName || resolved.has_value();
    } else {
        title = ConversationTitlePolicy::preferredDisplayTitle(name, resolved, shown);
        // Only a resolved contact name counts here. A person titled by the cache's name alone
        // still gets the handle as subtitle.
        named = resolved.has_value();
    }

    WhatsAppThread row;
    RecentComposeThread &thread = row.thread;
    thread.id = QStringLiteral("whatsapp-") + id;
    thread.platform = Platform::WhatsApp;
    thread.handle = id;
    thread.title = title;
    thread.subtitle = named ? QString() : shown;
    thread.lastMessageDate = QDateTime::fromMSecsSinceEpoch(ts, Qt::UTC);
    // The count is 64-bit, so it is clamped before the cast to int.
    thread.unreadCount = int(std::clamp<qint64>(unread, 0, std::numeric_limits<int>::max()));
    row.rawLastMessageTs = ts;
    m_read.rows.append(row);
}

// Gives every thread, those without messages included, with no cursor, limit or unread count;
// whoever runs it has to apply those. The order is that of the paged statements, and a missing
// seen time is NULL, so there are always five columns.
QByteArray WhatsAppListReader::threadsStatement(const Schema &schema)
{
    const QByteArray seenAt = schema.threadLastSeenAt ? "threads.last_seen_at" : "NULL";
    QByteArray sql = "SELECT threads.rowid, threads.thread_jid, " + nameExpression(schema)
        + ", threads.last_message_ts, " + seenAt + "\nFROM threads NOT INDEXED\n";
    if (schema.contactsTable)
        sql += "LEFT JOIN contacts ON contacts.jid = threads.thread_jid\n";
    sql += "ORDER BY threads.last_message_ts DESC, threads.rowid DESC";
    return sql;
}

WhatsAppListRead WhatsAppListReader::loadWhatsAppBefore(int limit, const std::optional<QDateTime> &before)
{
    return loadWhatsApp(limit, before ? std::optional<qint64>(cursorFor(*before)) : std::nullopt);
}

WhatsAppListRead WhatsAppListReader::loadWhatsApp(int limit, std::optional<qint64> beforeRaw)
{
    WhatsAppListRead read;
    const QString path = cachePath();
    if (!QFileInfo::exists(path)) {
        read.status = WhatsAppCacheReadStatus::NoDatabase;
        return read;
    }
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
    if (!db) {
        read.status = WhatsAppCacheReadStatus::Unreadable;
        return read;
    }

    // The collector writes straight into read, and restart() replaces the whole object, status
    // included. The status is therefore set only after the run has ended.
    RowCollector collector(read);

    // The cursor fills two placeholders, the NULL test and the comparison, so both must get the
    // same value.
    auto bind = [&](SqliteStatement &statement) {
        const bool cursorBound = beforeRaw
            ? statement.bindInt64(1, *beforeRaw) && statement.bindInt64(2, *beforeRaw)
            : statement.bindNull(1) && statement.bindNull(2);
        return cursorBound && statement.bindInt(3, limit);
    };

    auto onRow = [&](const SqliteStatement &statement) {
        collector.add(statement.columnText(kThreadJid), statement.columnText(kDisplayName),
            statement.columnInt64(kLastMessageTs), statement.columnInt64(kUnread));
    };

    auto restart = [&] { collector.restart(); };

    // The service writes the cache while we read it: a busy cache is retried briefly, and a cache
    // written by an older service gets the statement built from its actual columns.
    const auto statementFor = messagesIndexedByThread(*db) ? &indexedStatement : &statement;
    // The form is chosen once, so the statement for the default Schema and the one for the actual
    // columns are of the same kind and share the bindings and column positions.
    switch (SqliteRetryingRead::run(
        *db, statementFor(Schema {}), [&] { return statementFor(schemaOf(*db)); }, bind, onRow, restart)) {
    case SqliteRetryingRead::Outcome::Complete:
        read.status = WhatsAppCacheReadStatus::Complete;
        break;
    case SqliteRetryingRead::Outcome::Unreadable:
        read.status = WhatsAppCacheReadStatus::Unreadable;
        break;
    // The rows collected so far stay in the result, so callers must look at the status before
    // taking the list as whole.
    case SqliteRetryingRead::Outcome::Partial:
        read.status = WhatsAppCacheReadStatus::Partial;
        break;
    }
    return read;
}

// An aggregate without GROUP BY gives one row even for an empty table. COALESCE counts a thread
// never seen as 0. A change that moves neither maximum, such as a new display name, leaves the
// fingerprint as it was.
QByteArray WhatsAppListReader::fingerprintStatement(bool lastSeenAtColumn)
{
    return lastSeenAtColumn
        ? QByteArrayLiteral("SELECT MAX(last_message_ts), MAX(COALESCE(last_seen_at, 0)) FROM threads")
        : QByteArrayLiteral("SELECT MAX(last_message_ts), 0 FROM threads");
}

// Gives "none" without a cache, "err" when it cannot be read in full, else the two maxima joined
// by a colon, such as "5000:4200".
QString WhatsAppListReader::whatsappFingerprint()
{
    const QString path = cachePath();
    if (!QFileInfo::exists(path))
        return QStringLiteral("none");
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
    if (!db)
        return QStringLiteral("err");
    QString fingerprint;
    auto onRow = [&](const SqliteStatement &row) {
        if (fingerprint.isEmpty())
            fingerprint = QString::number(row.columnInt64(0)) + QLatin1Char(':')
                + QString::number(row.columnInt64(1));
    };
    // The statement has no placeholders, hence the empty binder. The restart must clear the text,
    // or the isEmpty() test in onRow would keep the value of the abandoned attempt.
    const SqliteRetryingRead::Outcome outcome = SqliteRetryingRead::run(
        *db, fingerprintStatement(true),
        [&] {
            return fingerprintStatement(
                db->tableHasColumn(QStringLiteral("threads"), QStringLiteral("last_seen_at")));
        },
        {}, onRow, [&] { fingerprint.clear(); });
    if (outcome != SqliteRetryingRead::Outcome::Complete || fingerprint.isEmpty())
        return QStringLiteral("err");
    return fingerprint;
}

QString WhatsAppListReader::prettyWhatsAppHandle(const QString &id)
{
    const qsizetype at = id.indexOf(QLatin1Char('@'));
    if (at < 0)
        return id;
    if (QStringView(id).mid(at) == QLatin1String(kGroupSuffix))
        return id;
    const QString digits = numberCharacters(QStringView(id).left(at));
    if (digits.isEmpty())
        return id;
    // Only eleven digits starting with 1 are grouped: the 1, then three, three and four.
    if (digits.size() == 11 && digits.startsWith(QLatin1Char('1'))) {
        return QStringLiteral("+1 ") + digits.mid(1, 3) + QLatin1Char('-') + digits.mid(4, 3)
            + QLatin1Char('-') + digits.mid(7, 4);
    }
    return QLatin1Char('+') + digits;
}

} // namespace zarvo
