/*
 * Generates a Messages database and a WhatsApp cache of chosen sizes under /tmp and runs plain
 * SQLite statements against such files. prepareMessagesDatabase() derives the folder name from the
 * sizes and variants, sets the storage home variable to it, generates the files when no finished
 * marker is there, and then holds a connection to each. Both generators draw from a random stream
 * with a fixed seed, so an added or moved draw changes the data after it. A home already marked
 * complete is not generated again: changed generator code reaches it only under another folder
 * name.
 */
#include "BenchMessagesDatabase.h"

#include "conversations/IMessageListReader.h"
#include "conversations/WhatsAppListReader.h"
#include "core/AppStoragePaths.h"
#include "support/AttributedBodyWriter.h"
#include "support/ChatDbBuilder.h"
#include "support/WhatsAppCacheBuilder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimeZone>
#include <cstdio>
#include <random>

namespace zarvo::bench {

namespace {

constexpr qint64 kDatesStart = 599616000LL * 1000000000LL; // 2020-01-01 in nanoseconds since 2001
// 1,825 days, with no leap days counted, which is 157,680,000 seconds.
constexpr qint64 kDatesSpan = 5LL * 365 * 86400 * 1000000000LL;

// Falls back when the variable is unset, is not a whole number, or is zero or less: "0" and "12k"
// both give the fallback, so a size cannot be set to nothing this way.
qint64 envNumber(const char *name, qint64 fallback)
{
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok && number > 0 ? number : fallback;
}

// One prepared INSERT used for many rows. The binders return the object, so a row reads as a chain
// that ends in run(). It must be destroyed before its connection is closed, because
// sqlite3_close() refuses a connection that still has statements.
class Insert {
public:
    Insert(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr), db, sql);
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;
    Insert &i64(int index, qint64 value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Insert &text(int index, const QByteArray &value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which callers need: some pass a temporary
        // that is gone before run() is called.
        sqlite3_bind_text(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert &blob(int index, const QByteArray &value)
    {
        sqlite3_bind_blob(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert &null(int index)
    {
        sqlite3_bind_null(m_stmt, index);
        return *this;
    }
    qint64 run()
    {
        check(sqlite3_step(m_stmt), m_db, "insert");
        // A statement must be reset before it can be bound again. Clearing the bindings makes a
        // parameter left out of the next row NULL instead of the value of the row before.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return sqlite3_last_insert_rowid(m_db);
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// The last group holds the whole of k, so different numbers give different GUIDs; the
// multiplication only scatters the first group. For k = 1 the result is
// 9E3779B1-BE7C-4A1D-9F00-000000000001. A negative k fills 16 digits at the end, 40 characters in
// all, which the buffer holds.
QByteArray guidFor(qint64 k)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%08llX-BE7C-4A1D-9F00-%012llX",
        static_cast<unsigned long long>((k * 2654435761ULL) & 0xFFFFFFFFULL),
        static_cast<unsigned long long>(k));
    return QByteArray(buffer);
}

// ZARVO_BENCH_REAL=1: the variant shaped as a real database is: the user's own messages stored
// with is_read 0 (Messages marks only received messages read), the statistics ANALYZE leaves,
// and a WhatsApp cache without any index of its own.
bool realVariant()
{
    return qEnvironmentVariableIntValue("ZARVO_BENCH_REAL") == 1;
}

// ZARVO_BENCH_WA_KEYS_ONLY=1: a WhatsApp cache with its primary keys and no other index (with
// the statistics ANALYZE leaves), in either variant.
bool keysOnlyCache()
{
    return qEnvironmentVariableIntValue("ZARVO_BENCH_WA_KEYS_ONLY") == 1;
}

qint64 generateChatDb(const QString &path, const MessagesDatabaseSize &size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    // A log left beside a deleted database must not meet the new file of the same name.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    sqlite3 *db = nullptr;
    check(sqlite3_open(QFile::encodeName(path).constData(), &db), db, "open");
    // No journal and no waiting for the disk: a run that breaks off may leave a spoilt file, but
    // it also leaves no marker, so the next run starts again.
    check(sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr), db,
        "pragma");
    // Index statements are put aside until the rows are in, since building an index once costs
    // less than updating it with each insert.
    QStringList indexes;
    for (const QString &statement : ChatDbBuilder::schemaStatements()) {
        if (statement.startsWith(QLatin1String("CREATE INDEX")))
            indexes.append(statement);
        else
            check(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr), db, "schema");
    }
    qint64 bigChatID = 0;
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    {
        // The seed is fixed, so the same sizes draw the same stream. The statements live in this
        // inner block so that they are finalized before the connection closes.
        std::mt19937_64 rng(20260101);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        Insert handle(db, "INSERT INTO handle (id, country, service) VALUES (?, 'us', ?)");
        Insert chat(db,
            "INSERT INTO chat (guid, style, chat_identifier, service_name, display_name, account_login) "
            "VALUES (?, ?, ?, ?, ?, 'E:me@example.com')");
        Insert member(db, "INSERT INTO chat_handle_join (chat_id, handle_id) VALUES (?, ?)");
        Insert message(db,
            "INSERT INTO message (guid, text, handle_id, attributedBody, service, date, is_read, "
            "is_from_me, is_sent, is_delivered, is_finished, associated_message_type, "
            "associated_message_guid, cache_has_attachments, date_delivered, date_read) "
            "VALUES (?, ?, ?, ?, 'iMessage', ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?)");
        Insert join(db, "INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (?, ?, ?)");
        Insert attachment(db,
            "INSERT INTO attachment (guid, original_guid, filename, mime_type, transfer_name, total_bytes, "
            "uti, "
            "hide_attachment) VALUES (?1, ?1, ?2, 'image/jpeg', ?3, ?4, 'public.jpeg', ?5)");
        Insert attachmentJoin(
            db, "INSERT INTO message_attachment_join (message_id, attachment_id) VALUES (?, ?)");

        struct Chat {
            qint64 row;
            QList<qint64> handles;
            QList<QByteArray> recent; // GUIDs of the latest messages, tapback targets
        };
        QList<Chat> chats;
        QList<qint64> people;
        for (int i = 0; i < size.direct; ++i) {
            const QByteArray id = "+1555" + QByteArray::number(1000000 + i);
            // Every tenth direct chat is SMS except the first, which is to be the big chat and
            // stays iMessage.
            const bool sms = i % 10 == 0 && i > 0;
            const QByteArray service = sms ? "SMS" : "iMessage";
            const qint64 h = handle.text(1, id).text(2, service).run();
            people.append(h);
            const qint64 c
                = chat.text(1, service + ";-;" + id).i64(2, 45).text(3, id).text(4, service).null(5).run();
            member.i64(1, c).i64(2, h).run();
            chats.append(Chat { c, QList<qint64> { h }, {} });
        }
        // The first direct chat is the big one, so at least one direct chat has to exist.
        bigChatID = chats.first().row;
        for (int i = 0; i < size.groups; ++i) {
            const QByteArray identifier = "chat" + QByteArray::number(100000 + i);
            const qint64 c
                = chat.text(1, "iMessage;+;" + identifier)
                      .i64(2, 43)
                      .text(3, identifier)
                      .text(4, "iMessage")
                      .text(5, i % 3 == 0 ? QByteArray("Group ") + QByteArray::number(i) : QByteArray())
                      .run();
            Chat entry { c, {}, {} };
            // Two to seven draws from the people of the direct chats. A person drawn twice is
            // added once, so a group can end up with fewer members than draws.
            const int count = 2 + int(rng() % 6);
            for (int m = 0; m < count && !people.isEmpty(); ++m) {
                const qint64 h = people[qsizetype(rng() % quint64(people.size()))];
                if (!entry.handles.contains(h)) {
                    member.i64(1, c).i64(2, h).run();
                    entry.handles.append(h);
                }
            }
            chats.append(entry);
        }

        const qint64 start = kDatesStart;
        const qint64 span = kDatesSpan;
        // Each message gets its own slot of time. With 1,000,000 messages a slot is 157.68
        // seconds, and the date falls at random inside it, so dates rise with the row numbers.
        const qint64 step = span / std::max<qint64>(size.messages, 1);
        // The chance that a message goes to the big chat; its final count is therefore near
        // size.bigChat, not exactly that.
        const double bigShare = double(size.bigChat) / double(std::max<qint64>(size.messages, 1));
        qint64 attachmentCount = 0;
        for (qint64 k = 0; k < size.messages; ++k) {
            Chat *target = nullptr;
            if (unit(rng) < bigShare) {
                target = &chats.first();
            } else {
                // Skewed: u^3 puts most of the other messages in the first chats.
                const double u = unit(rng);
                // Index 0 is left out here, as the big chat has its own share; there must be at
                // least one other chat. With 100 others and u = 0.5, 100 * 0.125 gives 12, so
                // index 13: half of these messages land in the first 13.
                target = &chats[1 + qsizetype(double(chats.size() - 1) * u * u * u) % (chats.size() - 1)];
            }
            const bool fromMe = unit(rng) < 0.4;
            const bool unread = !fromMe && unit(rng) < 0.003;
            const double kind = unit(rng);
            const qint64 date = start + k * step + qint64(rng() % quint64(std::max<qint64>(step, 1)));
            const QByteArray guid = guidFor(k);
            const QByteArray text = "message " + QByteArray::number(k) + " about the plan for later";
            // One draw sets the kind: below 0.05 a tapback, above 0.97 an attachment. A chat with
            // no earlier message to react to gets an ordinary message instead. Of the rest, about
            // 30% have their text only in the blob, with the text column NULL.
            const bool tapback = kind < 0.05 && !target->recent.isEmpty();
            const bool withAttachment = !tapback && kind > 0.97;
            const bool bodyOnlyInBlob = !tapback && !withAttachment && unit(rng) < 0.30;

            message.text(1, guid);
            qint64 type = 0;
            if (tapback) {
                const QByteArray &targetGuid
                    = target->recent[qsizetype(rng() % quint64(target->recent.size()))];
                // About one tapback in ten gets a type from 3000 to 3005, the others one from 2000
                // to 2005. The target is one of the chat's remembered messages, so it is always an
                // earlier row.
                type = (unit(rng) < 0.1 ? 3000 : 2000) + qint64(rng() % 6);
                message
                    .text(2,
                        "Loved \xE2\x80\x9C"
                        "message\xE2\x80\x9D")
                    .null(4)
                    .text(11, (unit(rng) < 0.8 ? "p:0/" : "bp:") + targetGuid);
            } else if (withAttachment) {
                message.text(2, "\xEF\xBF\xBC")
                    .blob(4, AttributedBodyWriter::encodeUtf8("\xEF\xBF\xBC"))
                    .null(11);
            } else if (bodyOnlyInBlob) {
                message.null(2).blob(4, AttributedBodyWriter::encodeUtf8(text)).null(11);
            } else {
                message.text(2, text).blob(4, AttributedBodyWriter::encodeUtf8(text)).null(11);
            }
            // Own messages have handle 0. Received ones go round the members by message number:
            // with three members, message 7 comes from the one at index 1.
            const qint64 sender = fromMe
                ? 0
                : target->handles.value(qsizetype(k % std::max<qsizetype>(target->handles.size(), 1)), 0);
            // Delivery is set two seconds after an own message and reading, for about 70% of them,
            // sixty seconds after it; 0 stands for neither. The conditions around the draws decide
            // whether a number is taken from the stream at all.
            const qint64 row = message.i64(3, sender)
                                   .i64(5, date)
                                   .i64(6, unread || (fromMe && realVariant()) ? 0 : 1)
                                   .i64(7, fromMe ? 1 : 0)
                                   .i64(8, fromMe ? 1 : 0)
                                   .i64(9, fromMe ? 1 : 0)
                                   .i64(10, type)
                                   .i64(12, withAttachment ? 1 : 0)
                                   .i64(13, fromMe ? date + 2000000000LL : 0)
                                   .i64(14, fromMe && unit(rng) < 0.7 ? date + 60000000000LL : 0)
                                   .run();
            join.i64(1, target->row).i64(2, row).i64(3, date).run();
            if (withAttachment) {
                ++attachmentCount;
                const QByteArray name = "IMG_" + QByteArray::number(attachmentCount) + ".jpeg";
                // Attachments count down from -2 while messages count up from 0, so the two never
                // share a GUID.
                const qint64 a = attachment.text(1, guidFor(-attachmentCount - 1))
                                     .text(2, "~/Library/Messages/Attachments/ab/" + name)
                                     .text(3, name)
                                     .i64(4, 100000 + qint64(rng() % 4000000))
                                     .i64(5, attachmentCount % 20 == 0 ? 1 : 0)
                                     .run();
                attachmentJoin.i64(1, row).i64(2, a).run();
            }
            // Tapbacks are not remembered, so none of them becomes the target of another. Only the
            // latest 40 messages of a chat are kept, which bounds the memory used.
            if (!tapback) {
                target->recent.append(guid);
                if (target->recent.size() > 40)
                    target->recent.removeFirst();
            }
        }
    }
    for (const QString &statement : indexes)
        check(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr), db, "index");
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    // Runs after the rows and indexes are in place, since the statistics describe what is there at
    // that moment.
    if (realVariant())
        check(sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr), db, "analyze");
    // WAL can only be switched on outside a transaction, hence after the commit. The mode is
    // stored in the file, so later connections find it in WAL.
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db, "wal");
    sqlite3_close(db);
    return bigChatID;
}

// Fills the cache through WhatsAppCacheBuilder. Every eighth thread is a group; groups and every
// third thread have a display name, and direct threads with an even number have a contact.
void generateWhatsAppCache(const QString &path, const WhatsAppCacheSize &size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    WhatsAppCacheBuilder cache(path);
    std::mt19937_64 rng(20260202);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    QStringList jids;
    cache.begin();
    for (int i = 0; i < size.threads; ++i) {
        const bool group = i % 8 == 0;
        const QString jid = group ? QStringLiteral("1203630%1@g.us").arg(100000 + i)
                                  : QStringLiteral("1555%1@s.whatsapp.net").arg(2000000 + i);
        WhatsAppCacheBuilder::ThreadSpec thread;
        thread.jid = jid;
        if (group || i % 3 == 0)
            thread.displayName = QStringLiteral("Thread %1").arg(i);
        cache.addThread(thread);
        if (!group && i % 2 == 0) {
            WhatsAppCacheBuilder::ContactSpec contact;
            contact.jid = jid;
            contact.pushName = QStringLiteral("Person %1").arg(i);
            cache.addContact(contact);
        }
        jids.append(jid);
    }
    const qint64 spanMs = 2LL * 365 * 86400 * 1000;
    for (qint64 k = 0; k < size.messages; ++k) {
        const double u = unit(rng);
        WhatsAppCacheBuilder::MessageSpec message;
        // Squaring u favours the first threads: with 400 threads, u = 0.5 gives index 100, so half
        // of the messages fall in the first quarter.
        message.threadJid = jids[qsizetype(double(jids.size()) * u * u) % jids.size()];
        message.fromMe = unit(rng) < 0.4;
        // Evenly spaced and rising with k: 200,000 messages over two years of 365 days lie 315.36
        // seconds apart.
        message.at = start.addMSecs(k * (spanMs / std::max<qint64>(size.messages, 1)));
        message.body = QStringLiteral("whatsapp message %1").arg(k);
        cache.addMessage(message);
    }
    // Every second thread gets a last-seen time near the middle of the span, a few milliseconds
    // apart; the others get none.
    for (int i = 0; i < size.threads; i += 2)
        cache.setLastSeen(jids[i], start.addMSecs(spanMs / 2 + i));
    cache.commit();
    // Tested first, so with both variables set the tables keep their primary keys.
    if (keysOnlyCache()) {
        cache.exec(QStringLiteral("DROP INDEX messages_thread_ts; DROP INDEX threads_last_message_ts; ANALYZE"));
    } else if (realVariant()) {
        // CREATE TABLE AS SELECT copies columns and rows but neither keys nor indexes, so putting
        // the copies in place of messages and contacts takes away their primary keys as well.
        cache.exec(
            QStringLiteral("DROP INDEX messages_thread_ts; DROP INDEX threads_last_message_ts;"
                           "CREATE TABLE plain_messages AS SELECT * FROM messages; DROP TABLE messages;"
                           "ALTER TABLE plain_messages RENAME TO messages;"
                           "CREATE TABLE plain_contacts AS SELECT * FROM contacts; DROP TABLE contacts;"
                           "ALTER TABLE plain_contacts RENAME TO contacts; ANALYZE"));
    }
    cache.close();
}

} // namespace

// A size whose variable is unset or unusable keeps the default of its field.
MessagesDatabaseSize MessagesDatabaseSize::fromEnvironment()
{
    MessagesDatabaseSize size;
    size.messages = envNumber("ZARVO_BENCH_MESSAGES", size.messages);
    size.direct = int(envNumber("ZARVO_BENCH_DIRECT", size.direct));
    size.groups = int(envNumber("ZARVO_BENCH_GROUPS", size.groups));
    size.bigChat = envNumber("ZARVO_BENCH_BIG_CHAT", size.bigChat);
    return size;
}

WhatsAppCacheSize WhatsAppCacheSize::fromEnvironment()
{
    WhatsAppCacheSize size;
    size.messages = envNumber("ZARVO_BENCH_WA_MESSAGES", size.messages);
    size.threads = int(envNumber("ZARVO_BENCH_WA_THREADS", size.threads));
    return size;
}

// Accepts the three codes that mean success for the calls made here; anything else becomes an
// exception with the connection's own error text.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Does its work once per process and returns the same facts afterwards, so changes to the size
// variables after the first call have no effect.
MessagesDatabaseFacts prepareMessagesDatabase()
{
    static std::optional<MessagesDatabaseFacts> facts;
    if (facts)
        return *facts;
    const MessagesDatabaseSize size = MessagesDatabaseSize::fromEnvironment();
    const WhatsAppCacheSize wa = WhatsAppCacheSize::fromEnvironment();
    // Everything that shapes the data is part of the name, so homes of different sizes and
    // variants lie side by side. 1000 messages, 10 direct chats, 5 groups, 200 in the big chat and
    // a cache of 100 messages in 8 threads, in the real variant, end in
    // m1000-d10-g5-b200-w100-t8-v2-real.
    const QString home = QStringLiteral("/tmp/zarvo-bench-home-m%1-d%2-g%3-b%4-w%5-t%6-v2%7")
                             .arg(size.messages)
                             .arg(size.direct)
                             .arg(size.groups)
                             .arg(size.bigChat)
                             .arg(wa.messages)
                             .arg(wa.threads)
                             .arg(realVariant() ? QStringLiteral("-real") : QString())
                         + (keysOnlyCache() ? QStringLiteral("-keys") : QString());
    // Has to be set before the database paths are asked for below, as they are to lie in this
    // home.
    qputenv(AppStoragePaths::kHomeOverrideVariable, QFile::encodeName(home));
    const QString marker = home + QStringLiteral("/complete");
    MessagesDatabaseFacts made;
    made.home = home;
    if (!QFile::exists(marker)) {
        QElapsedTimer timer;
        timer.start();
        made.bigChatID = generateChatDb(AppStoragePaths::messagesDatabasePath(), size);
        generateWhatsAppCache(WhatsAppListReader::cachePath(), wa);
        // Written only after both files are finished, so a run that broke off is generated again.
        // It keeps the big chat's row ID, which later runs read back instead of searching for it.
        QFile file(marker);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(made.bigChatID));
        std::fprintf(stderr, "generated %s in %.1f s\n", qPrintable(home), double(timer.elapsed()) / 1000.0);
    } else {
        QFile file(marker);
        if (file.open(QIODevice::ReadOnly))
            made.bigChatID = file.readAll().trimmed().toLongLong();
    }
    // Messages and the WhatsApp service keep their databases open while the application reads
    // them. Without such a connection every first reader of an idle WAL database rebuilds the
    // shared-memory index under an exclusive lock, and readers that start together meet a busy
    // database: one connection to each file is therefore held for the whole run.
    for (const QString &path : { AppStoragePaths::messagesDatabasePath(), WhatsAppListReader::cachePath() }) {
        sqlite3 *keeper = nullptr;
        check(sqlite3_open_v2(QFile::encodeName(path).constData(), &keeper, SQLITE_OPEN_READONLY, nullptr),
            keeper, "open keeper");
        // SQLite does not touch the file when it opens a connection; only this first read attaches
        // it to the WAL index. The connection is left open on purpose.
        check(sqlite3_exec(keeper, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr), keeper,
            "keeper read");
    }
    facts = made;
    return made;
}

// Runs one statement on a connection of its own, so opening, preparing and closing are part of
// what a caller measures. Parameters are bound in list order, and one with neither integer nor
// text is bound as NULL.
qint64 runBare(const QString &path, const QByteArray &sql, const QList<BareParam> &params, BareLocking locking)
{
    sqlite3 *db = nullptr;
    // FULLMUTEX takes the connection's mutex on its calls; NOMUTEX leaves it out, which is allowed
    // here because the connection stays within this call.
    const int lock = locking == BareLocking::Serialized ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | lock, nullptr)
        != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and it has to be closed
        // too.
        sqlite3_close(db);
        throw std::runtime_error("open failed");
    }
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr), db, "prepare");
    for (qsizetype i = 0; i < params.size(); ++i) {
        const BareParam &p = params[i];
        if (p.integer)
            sqlite3_bind_int64(stmt, int(i + 1), *p.integer);
        else if (p.text)
            sqlite3_bind_text(stmt, int(i + 1), p.text->constData(), int(p.text->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(stmt, int(i + 1));
    }
    qint64 rows = 0;
    // Reading the values makes SQLite fetch them, long blobs included, instead of only stepping
    // over the rows.
    qint64 touched = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++rows;
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                touched += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_BLOB:
                touched += sqlite3_column_bytes(stmt, c) + (sqlite3_column_blob(stmt, c) ? 1 : 0);
                break;
            case SQLITE_TEXT:
                touched += sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) ? 1 : 0);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // Checked after the cleanup, so a failed step does not leave the connection open.
    if (rc != SQLITE_DONE)
        throw std::runtime_error("step failed");
    // The low bit of the sum keeps the reads from being optimised away. The result can thus be one
    // more than the row count: 10 rows with an odd sum give 11.
    return rows + (touched & 1);
}

// Direct chats come first, then groups. The limit is handed to each loader separately and is not a
// limit on the joined list. Every row must carry a thread ID, as it is dereferenced unchecked.
QList<BareParam> listedChatIds(int limit)
{
    QList<BareParam> out;
    for (const ChatDbThread &row : IMessageListReader::loadIMessage(limit).rows)
        out.append(BareParam::of(*row.thread.threadID));
    for (const ChatDbThread &row : IMessageListReader::loadIMessageGroups(limit).rows)
        out.append(BareParam::of(*row.thread.threadID));
    return out;
}

// Returns the plan as indented text, or SQLite's message in brackets when the statement cannot be
// prepared. The query itself is not run, so its parameters need no values.
QString explainQueryPlan(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray explain = "EXPLAIN QUERY PLAN " + sql;
    QString out;
    if (sqlite3_prepare_v2(db, explain.constData(), int(explain.size()), &stmt, nullptr) == SQLITE_OK) {
        QHash<int, int> depth;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const int id = sqlite3_column_int(stmt, 0);
            const int parent = sqlite3_column_int(stmt, 1);
            // A parent's row comes before its children, so its depth is already known. A step with
            // id 3 and parent 0 is at level 0; one with parent 3 is at level 1 and is indented by
            // two spaces.
            const int level = parent == 0 ? 0 : depth.value(parent) + 1;
            depth.insert(id, level);
            out += QString(level * 2, QLatin1Char(' '))
                + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)))
                + QLatin1Char('\n');
        }
    } else {
        out = QStringLiteral("(cannot explain: %1)\n").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// The upper bound of the generated message dates, 757,296,000 seconds after the start of 2001.
// Each message is dated before it, so it can stand in for the present when a benchmark needs
// recent messages.
QDateTime generatedDatesEnd()
{
    const QDateTime appleEpoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return appleEpoch.addSecs((kDatesStart + kDatesSpan) / 1000000000LL);
}

} // namespace zarvo::bench
