#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace zarvo::bench {

// The size of the generated Messages database. Environment: ZARVO_BENCH_MESSAGES (1000000),
// ZARVO_BENCH_DIRECT (4000 one-to-one chats), ZARVO_BENCH_GROUPS (1000 group chats),
// ZARVO_BENCH_BIG_CHAT (200000 messages in the first one-to-one chat).
struct MessagesDatabaseSize {
    qint64 messages = 1000000;
    int direct = 4000;
    int groups = 1000;
    qint64 bigChat = 200000;

    static MessagesDatabaseSize fromEnvironment();
};

// The size of the generated WhatsApp cache. Environment: ZARVO_BENCH_WA_MESSAGES (50000),
// ZARVO_BENCH_WA_THREADS (1500); ZARVO_BENCH_WA_KEYS_ONLY=1 keeps only the cache's primary keys
// (its other indexes dropped).
struct WhatsAppCacheSize {
    qint64 messages = 50000;
    int threads = 1500;

    static WhatsAppCacheSize fromEnvironment();
};

// What the generator knows about the database it wrote.
struct MessagesDatabaseFacts {
    qint64 bigChatID = 0; // the chat row id of the big one-to-one chat
    QString home; // the storage home holding Library/Messages/chat.db and .pelta-mcp/messages.db
};

// Generates, once per size, a storage home under /tmp with:
// - chat.db: chats of skewed sizes plus one big chat, dates rising over five years in
//   nanoseconds since 2001, 40% of messages from the user, 0.3% of the others' unread, 30% of
//   the bodies only in attributedBody, 5% tapbacks ("p:0/" and "bp:" targets on recent
//   messages of the same chat, a tenth of them removals), 3% attachments (with their attachment
//   rows), indexes built after the rows, write-ahead-log journal;
// - the WhatsApp cache: threads with messages, contacts for half of them, seen times.
// Points the storage home at it, holds one connection to each database open for the rest of the
// run (as Messages and the WhatsApp service do) and returns what the benchmarks need.
MessagesDatabaseFacts prepareMessagesDatabase();

// The end of the generated chat.db's five years of dates: windows that end "now" should end here
// instead, or a bench run years after 2025 finds no row in them.
QDateTime generatedDatesEnd();

// Throws on any SQLite result other than OK, ROW or DONE.
void check(int rc, sqlite3 *db, const char *what);

// The bare way to run a statement: the sqlite3 C API on a fresh read-only connection, prepare,
// bind, step every row and touch its columns, finalize, close. Parameters are 64-bit integers,
// texts or NULL.
struct BareParam {
    std::optional<qint64> integer;
    std::optional<QByteArray> text;
    static BareParam null() { return {}; }
    static BareParam of(qint64 value) { return { value, std::nullopt }; }
    static BareParam of(const QByteArray &value) { return { std::nullopt, value }; }
};
// Serialized: SQLite's own lock around every call (SQLITE_OPEN_FULLMUTEX, as the readers open by
// default); Unlocked: without it (SQLITE_OPEN_NOMUTEX), as a connection used on one thread at a
// time may be opened.
enum class BareLocking { Serialized, Unlocked };
qint64 runBare(const QString &path, const QByteArray &sql, const QList<BareParam> &params,
    BareLocking locking = BareLocking::Serialized);

// The chats a first list page of `limit` one-to-one and `limit` group rows lists, as the list
// readers find them: the ids a bare preview read is given.
QList<BareParam> listedChatIds(int limit);

// EXPLAIN QUERY PLAN of a statement on the given file, one line per plan row, indented by depth.
QString explainQueryPlan(const QString &path, const QByteArray &sql);

} // namespace zarvo::bench
