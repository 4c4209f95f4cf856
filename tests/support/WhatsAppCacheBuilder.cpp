/*
 * Writes a message cache database for tests through SqliteFixtureDb. The constructor creates the
 * schema, after which each add method inserts one row, with absent optionals stored as NULL.
 * addMessage() also keeps the threads table in step, so a test can add messages without adding
 * their thread first.
 */
#include "support/WhatsAppCacheBuilder.h"

#include <QCryptographicHash>

namespace zarvo {

namespace {

QVariant optionalText(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant optMillis(const std::optional<QDateTime> &value)
{
    return value ? QVariant::fromValue<qint64>(value->toMSecsSinceEpoch()) : QVariant();
}

} // namespace

QStringList WhatsAppCacheBuilder::schemaStatements()
{
    return {
        QStringLiteral("CREATE TABLE threads (thread_jid TEXT PRIMARY KEY, display_name TEXT, "
                       "is_group INTEGER NOT NULL DEFAULT 0, last_message_ts INTEGER, last_seen_at INTEGER, "
                       "archived INTEGER NOT NULL DEFAULT 0, muted_until INTEGER, updated_at INTEGER)"),
        QStringLiteral("CREATE TABLE contacts (jid TEXT PRIMARY KEY, display_name TEXT, push_name TEXT, "
                       "is_business INTEGER NOT NULL DEFAULT 0, phone_number TEXT, updated_at INTEGER)"),
        QStringLiteral(
            "CREATE TABLE messages (message_id TEXT NOT NULL, thread_jid TEXT NOT NULL, sender_jid TEXT, "
            "from_me INTEGER NOT NULL DEFAULT 0, ts INTEGER NOT NULL, body TEXT, media_type TEXT, "
            "media_mime TEXT, media_file_name TEXT, media_size INTEGER, quoted_message_id TEXT, "
            "PRIMARY KEY (thread_jid, message_id))"),
        QStringLiteral("CREATE INDEX messages_thread_ts ON messages(thread_jid, ts)"),
        QStringLiteral("CREATE INDEX threads_last_message_ts ON threads(last_message_ts)"),
    };
}

WhatsAppCacheBuilder::WhatsAppCacheBuilder(const QString &path, bool walJournal)
    : m_db(path)
{
    // SQLite cannot switch to write-ahead logging inside a transaction, so this comes before
    // begin().
    if (walJournal)
        m_db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    m_db.begin();
    for (const QString &statement : schemaStatements())
        m_db.exec(statement);
    m_db.commit();
}

void WhatsAppCacheBuilder::addThread(const ThreadSpec &spec)
{
    // This is a plain INSERT on the primary key, so it throws when the thread already has a row,
    // including one that addMessage() created. Call it before adding the thread's messages.
    // updated_at takes the last message's time.
    m_db.run(QStringLiteral(
                 "INSERT INTO threads (thread_jid, display_name, is_group, last_message_ts, last_seen_at, "
                 "archived, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        { spec.jid, optionalText(spec.displayName), spec.isGroup.value_or(isGroupJid(spec.jid)) ? 1 : 0,
            optMillis(spec.lastMessageAt), optMillis(spec.lastSeenAt), spec.archived ? 1 : 0,
            optMillis(spec.lastMessageAt) });
}

void WhatsAppCacheBuilder::addContact(const ContactSpec &spec)
{
    const QString number = spec.jid.section(QLatin1Char('@'), 0, 0);
    m_db.run(QStringLiteral("INSERT INTO contacts (jid, display_name, push_name, is_business, phone_number) "
                            "VALUES (?, ?, ?, ?, ?)"),
        { spec.jid, optionalText(spec.displayName), optionalText(spec.pushName), spec.isBusiness ? 1 : 0,
            isGroupJid(spec.jid) ? QVariant() : QVariant(QStringLiteral("+") + number) });
}

QString WhatsAppCacheBuilder::addMessage(const MessageSpec &spec)
{
    QString id = spec.messageId.value_or(QString());
    // An explicitly empty id counts as absent. Only generated ids advance the counter.
    if (id.isEmpty()) {
        // WhatsApp message ids are upper-case hex; derive one from a counter so builds repeat.
        const QByteArray seed = spec.threadJid.toUtf8() + '#' + QByteArray::number(++m_counter);
        // Keeps 20 of the 40 hex digits of the SHA-1. The same sequence of calls on a new builder
        // gives the same ids.
        id = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(20))
                 .toUpper();
    }
    const qint64 ts = millis(spec.at);
    // The sender stays NULL for own messages and for others' group messages unless the spec names
    // one.
    QVariant sender;
    if (spec.senderJid)
        sender = *spec.senderJid;
    else if (!spec.fromMe && !isGroupJid(spec.threadJid))
        sender = spec.threadJid;

    // OR IGNORE leaves an existing thread row as it is. A new one gets only its id and group flag.
    m_db.run(QStringLiteral("INSERT OR IGNORE INTO threads (thread_jid, is_group) VALUES (?, ?)"),
        { spec.threadJid, isGroupJid(spec.threadJid) ? 1 : 0 });
    // The size is stored only along with a media type, so 0 with a type is stored as 0 and not as
    // NULL.
    m_db.run(QStringLiteral(
                 "INSERT INTO messages (message_id, thread_jid, sender_jid, from_me, ts, body, media_type, "
                 "media_mime, media_file_name, media_size, quoted_message_id) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { id, spec.threadJid, sender, spec.fromMe ? 1 : 0, ts, optionalText(spec.body),
            optionalText(spec.mediaType), optionalText(spec.mediaMime), optionalText(spec.mediaFileName),
            spec.mediaType ? QVariant::fromValue<qint64>(spec.mediaSize) : QVariant(),
            optionalText(spec.quotedMessageId) });
    // COALESCE is needed because SQLite's two-argument MAX returns NULL if either value is NULL.
    // An older message never lowers last_message_ts: with 2000 stored, one at 1000 leaves 2000,
    // though updated_at becomes 1000.
    if (spec.touchThread)
        m_db.run(QStringLiteral("UPDATE threads SET last_message_ts = MAX(COALESCE(last_message_ts, 0), ?), "
                                "updated_at = ? WHERE thread_jid = ?"),
            { ts, ts, spec.threadJid });
    return id;
}

void WhatsAppCacheBuilder::setLastSeen(const QString &jid, std::optional<QDateTime> at)
{
    // Only updates: a jid without a thread row changes nothing and raises no error.
    m_db.run(
        QStringLiteral("UPDATE threads SET last_seen_at = ? WHERE thread_jid = ?"), { optMillis(at), jid });
}

} // namespace zarvo
