/*
 * Builds a Messages-style SQLite database for tests: the constructor creates the tables, indexes
 * and property rows, and the add functions then insert rows. Data flows by row id: handles are
 * created first, a chat is joined to those handles, a message is joined to the chat, and an
 * attachment is joined to the message, so each step takes the value returned by an earlier one.
 * The convenience functions fill a spec and pass it on, so chats go through addChat and messages
 * through addMessage. One seeded generator supplies GUIDs and group chat identifiers, which makes
 * the generated values depend on the order of calls.
 */
#include "support/ChatDbBuilder.h"

#include <QUuid>
#include <cmath>
#include <stdexcept>

namespace zarvo {

namespace {

// Seconds from 1970-01-01 to 2001-01-01 UTC: 31 years with 8 leap days are 11323 days, and 11323 *
// 86400 = 978307200.
constexpr qint64 kUnixTo2001 = 978307200;

// Turns an absent optional into an invalid QVariant, which stands for SQL NULL in the bound
// values. A present value is passed on as it is, so absent and present stay distinguishable in the
// row.
QVariant optText(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

// The constructor runs these in list order, one statement per entry. SQLite rejects CREATE INDEX
// on a table that does not exist yet, so an index has to come after the table it names. The add
// functions rely on the UNIQUE constraints declared here, so relaxing one changes how they treat
// duplicates.
QStringList ChatDbBuilder::schemaStatements()
{
    return {
        // Bookkeeping tables.
        QStringLiteral("CREATE TABLE _SqliteDatabaseProperties (key TEXT, value TEXT, UNIQUE(key))"),
        QStringLiteral("CREATE TABLE deleted_messages (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, guid "
                       "TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE sync_deleted_messages (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, "
                       "guid TEXT NOT NULL, recordID TEXT)"),
        QStringLiteral("CREATE TABLE sync_deleted_chats (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, "
                       "guid TEXT NOT NULL, recordID TEXT, timestamp INTEGER)"),
        QStringLiteral(
            "CREATE TABLE sync_deleted_attachments (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, "
            "guid TEXT NOT NULL, recordID TEXT)"),
        QStringLiteral(
            "CREATE TABLE message_processing_task (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, "
            "guid TEXT NOT NULL, task_flags INTEGER NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE kvtable (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, key TEXT UNIQUE NOT NULL, "
            "value BLOB NOT NULL)"),
        // Handles.
        QStringLiteral(
            "CREATE TABLE handle (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, id TEXT NOT NULL, "
            "country TEXT, service TEXT NOT NULL, uncanonicalized_id TEXT, person_centric_id TEXT, "
            "UNIQUE (id, service))"),
        // Messages.
        QStringLiteral(
            "CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, text "
            "TEXT, "
            "replace INTEGER DEFAULT 0, service_center TEXT, handle_id INTEGER DEFAULT 0, subject TEXT, "
            "country TEXT, "
            "attributedBody BLOB, version INTEGER DEFAULT 0, type INTEGER DEFAULT 0, service TEXT, account "
            "TEXT, "
            "account_guid TEXT, error INTEGER DEFAULT 0, date INTEGER, date_read INTEGER, date_delivered "
            "INTEGER, "
            "is_delivered INTEGER DEFAULT 0, is_finished INTEGER DEFAULT 0, is_emote INTEGER DEFAULT 0, "
            "is_from_me INTEGER DEFAULT 0, is_empty INTEGER DEFAULT 0, is_delayed INTEGER DEFAULT 0, "
            "is_auto_reply INTEGER DEFAULT 0, is_prepared INTEGER DEFAULT 0, is_read INTEGER DEFAULT 0, "
            "is_system_message INTEGER DEFAULT 0, is_sent INTEGER DEFAULT 0, has_dd_results INTEGER DEFAULT "
            "0, "
            "is_service_message INTEGER DEFAULT 0, is_forward INTEGER DEFAULT 0, was_downgraded INTEGER "
            "DEFAULT 0, "
            "is_archive INTEGER DEFAULT 0, cache_has_attachments INTEGER DEFAULT 0, cache_roomnames TEXT, "
            "was_data_detected INTEGER DEFAULT 0, was_deduplicated INTEGER DEFAULT 0, is_audio_message "
            "INTEGER DEFAULT 0, "
            "is_played INTEGER DEFAULT 0, date_played INTEGER, item_type INTEGER DEFAULT 0, other_handle "
            "INTEGER DEFAULT 0, "
            "group_title TEXT, group_action_type INTEGER DEFAULT 0, share_status INTEGER DEFAULT 0, "
            "share_direction INTEGER DEFAULT 0, is_expirable INTEGER DEFAULT 0, expire_state INTEGER DEFAULT "
            "0, "
            "message_action_type INTEGER DEFAULT 0, message_source INTEGER DEFAULT 0, "
            "associated_message_guid TEXT, "
            "associated_message_type INTEGER DEFAULT 0, balloon_bundle_id TEXT, payload_data BLOB, "
            "expressive_send_style_id TEXT, associated_message_range_location INTEGER DEFAULT 0, "
            "associated_message_range_length INTEGER DEFAULT 0, time_expressive_send_played INTEGER, "
            "message_summary_info BLOB, ck_sync_state INTEGER DEFAULT 0, ck_record_id TEXT, "
            "ck_record_change_tag TEXT, "
            "destination_caller_id TEXT, is_corrupt INTEGER DEFAULT 0, reply_to_guid TEXT, sort_id INTEGER, "
            "is_spam INTEGER DEFAULT 0, has_unseen_mention INTEGER DEFAULT 0, thread_originator_guid TEXT, "
            "thread_originator_part TEXT, syndication_ranges TEXT, synced_syndication_ranges TEXT, "
            "was_delivered_quietly INTEGER DEFAULT 0, did_notify_recipient INTEGER DEFAULT 0, date_retracted "
            "INTEGER, "
            "date_edited INTEGER, was_detonated INTEGER DEFAULT 0, part_count INTEGER, is_stewie INTEGER "
            "DEFAULT 0, "
            "is_kt_verified INTEGER DEFAULT 0, is_sos INTEGER DEFAULT 0, is_critical INTEGER DEFAULT 0, "
            "bia_reference_id TEXT DEFAULT NULL, fallback_hash TEXT DEFAULT NULL, associated_message_emoji "
            "TEXT DEFAULT NULL, "
            "is_pending_satellite_send INTEGER DEFAULT 0, needs_relay INTEGER DEFAULT 0, schedule_type "
            "INTEGER DEFAULT 0, "
            "schedule_state INTEGER DEFAULT 0, sent_or_received_off_grid INTEGER DEFAULT 0)"),
        // Chats.
        QStringLiteral(
            "CREATE TABLE chat (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, style "
            "INTEGER, "
            "state INTEGER, account_id TEXT, properties BLOB, chat_identifier TEXT, service_name TEXT, "
            "room_name TEXT, "
            "account_login TEXT, is_archived INTEGER DEFAULT 0, last_addressed_handle TEXT, display_name "
            "TEXT, "
            "group_id TEXT, is_filtered INTEGER DEFAULT 0, successful_query INTEGER, engram_id TEXT, "
            "server_change_token TEXT, ck_sync_state INTEGER DEFAULT 0, original_group_id TEXT, "
            "last_read_message_timestamp INTEGER DEFAULT 0, cloudkit_record_id TEXT, last_addressed_sim_id "
            "TEXT, "
            "is_blackholed INTEGER DEFAULT 0, syndication_date INTEGER DEFAULT 0, syndication_type INTEGER "
            "DEFAULT 0, "
            "is_recovered INTEGER DEFAULT 0, is_deleting_incoming_messages INTEGER DEFAULT 0, "
            "is_pending_review INTEGER DEFAULT 0)"),
        // Attachments.
        QStringLiteral(
            "CREATE TABLE attachment (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, "
            "created_date INTEGER DEFAULT 0, start_date INTEGER DEFAULT 0, filename TEXT, uti TEXT, "
            "mime_type TEXT, "
            "transfer_state INTEGER DEFAULT 0, is_outgoing INTEGER DEFAULT 0, user_info BLOB, transfer_name "
            "TEXT, "
            "total_bytes INTEGER DEFAULT 0, is_sticker INTEGER DEFAULT 0, sticker_user_info BLOB, "
            "attribution_info BLOB, "
            "hide_attachment INTEGER DEFAULT 0, ck_sync_state INTEGER DEFAULT 0, ck_server_change_token_blob "
            "BLOB, "
            "ck_record_id TEXT, original_guid TEXT UNIQUE NOT NULL, sr_ck_sync_state INTEGER DEFAULT 0, "
            "sr_ck_server_change_token_blob BLOB, sr_ck_record_id TEXT, is_commsafety_sensitive INTEGER "
            "DEFAULT 0, "
            "emoji_image_content_identifier TEXT DEFAULT NULL, emoji_image_short_description TEXT DEFAULT "
            "NULL, "
            "preview_generation_state INTEGER DEFAULT 0)"),
        // Joins.
        QStringLiteral(
            "CREATE TABLE chat_handle_join (chat_id INTEGER REFERENCES chat (ROWID) ON DELETE CASCADE, "
            "handle_id INTEGER REFERENCES handle (ROWID) ON DELETE CASCADE, UNIQUE(chat_id, handle_id))"),
        QStringLiteral(
            "CREATE TABLE chat_message_join (chat_id INTEGER REFERENCES chat (ROWID) ON DELETE CASCADE, "
            "message_id INTEGER REFERENCES message (ROWID) ON DELETE CASCADE, message_date INTEGER DEFAULT "
            "0, "
            "PRIMARY KEY (chat_id, message_id))"),
        QStringLiteral(
            "CREATE TABLE message_attachment_join (message_id INTEGER REFERENCES message (ROWID) ON DELETE "
            "CASCADE, attachment_id INTEGER REFERENCES attachment (ROWID) ON DELETE CASCADE, "
            "UNIQUE(message_id, attachment_id))"),
        QStringLiteral(
            "CREATE TABLE chat_recoverable_message_join (chat_id INTEGER REFERENCES chat (ROWID) ON DELETE "
            "CASCADE, message_id INTEGER REFERENCES message (ROWID) ON DELETE CASCADE, delete_date INTEGER, "
            "ck_sync_state INTEGER DEFAULT 0, PRIMARY KEY (chat_id, message_id), CHECK (delete_date != 0))"),
        QStringLiteral("CREATE TABLE recoverable_message_part (chat_id INTEGER REFERENCES chat (ROWID) ON "
                       "DELETE CASCADE, "
                       "message_id INTEGER REFERENCES message (ROWID) ON DELETE CASCADE, part_index INTEGER, "
                       "delete_date INTEGER, part_text BLOB NOT NULL, ck_sync_state INTEGER DEFAULT 0, "
                       "PRIMARY KEY (chat_id, message_id, part_index), CHECK (delete_date != 0))"),
        QStringLiteral(
            "CREATE TABLE unsynced_removed_recoverable_messages (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, "
            "chat_guid TEXT NOT NULL, message_guid TEXT NOT NULL, part_index INTEGER)"),
        QStringLiteral("CREATE TABLE chat_lookup (identifier TEXT NOT NULL, domain TEXT NOT NULL, "
                       "chat INTEGER REFERENCES chat (ROWID) ON DELETE CASCADE, priority INTEGER DEFAULT 0, "
                       "UNIQUE (identifier, chat, domain))"),
        QStringLiteral("CREATE TABLE chat_service (service TEXT, chat INTEGER REFERENCES chat (ROWID) ON "
                       "DELETE CASCADE, "
                       "UNIQUE (service, chat))"),
        // Indexes.
        QStringLiteral("CREATE INDEX message_idx_is_read ON message(is_read, is_from_me, is_finished)"),
        QStringLiteral("CREATE INDEX message_idx_failed ON message(is_finished, is_from_me, error)"),
        QStringLiteral("CREATE INDEX message_idx_handle ON message(handle_id, date)"),
        QStringLiteral("CREATE INDEX message_idx_handle_id ON message(handle_id)"),
        QStringLiteral("CREATE INDEX message_idx_cache_has_attachments ON message(cache_has_attachments)"),
        QStringLiteral("CREATE INDEX message_idx_expire_state ON message(expire_state)"),
        QStringLiteral("CREATE INDEX message_idx_was_downgraded ON message(was_downgraded)"),
        QStringLiteral("CREATE INDEX message_idx_associated_message ON message(associated_message_guid)"),
        QStringLiteral("CREATE INDEX message_idx_thread_originator_guid ON message(thread_originator_guid)"),
        QStringLiteral("CREATE INDEX message_idx_date ON message(date)"),
        QStringLiteral("CREATE INDEX message_idx_other_handle ON message(other_handle)"),
        QStringLiteral(
            "CREATE INDEX message_idx_undelivered_one_to_one_imessage ON message(cache_roomnames, service, "
            "is_sent, is_delivered, was_downgraded, item_type) WHERE cache_roomnames IS NULL AND "
            "service = 'iMessage' AND is_sent = 1 AND is_delivered = 0 AND was_downgraded = 0 AND "
            "item_type == 0"),
        QStringLiteral("CREATE INDEX chat_idx_chat_identifier ON chat(chat_identifier)"),
        QStringLiteral(
            "CREATE INDEX chat_idx_chat_identifier_service_name ON chat(chat_identifier, service_name)"),
        QStringLiteral("CREATE INDEX chat_idx_chat_room_name_service_name ON chat(room_name, service_name)"),
        QStringLiteral("CREATE INDEX chat_idx_is_archived ON chat(is_archived)"),
        QStringLiteral("CREATE INDEX chat_idx_group_id ON chat(group_id)"),
        QStringLiteral("CREATE INDEX chat_handle_join_idx_handle_id ON chat_handle_join(handle_id)"),
        QStringLiteral("CREATE INDEX chat_message_join_idx_message_id_only ON chat_message_join(message_id)"),
        QStringLiteral(
            "CREATE INDEX chat_message_join_idx_message_date_id_chat_id ON chat_message_join(chat_id, "
            "message_date, message_id)"),
        QStringLiteral(
            "CREATE INDEX message_attachment_join_idx_message_id ON message_attachment_join(message_id)"),
        QStringLiteral("CREATE INDEX message_attachment_join_idx_attachment_id ON "
                       "message_attachment_join(attachment_id)"),
        QStringLiteral(
            "CREATE INDEX attachment_idx_purged_attachments_v2 ON attachment(hide_attachment, ck_sync_state, "
            "transfer_state) WHERE hide_attachment = 0 AND (ck_sync_state = 1 OR ck_sync_state = 4) AND "
            "transfer_state = 0"),
        QStringLiteral("CREATE INDEX chat_lookup_idx_chat ON chat_lookup(chat)"),
    };
}

// Members are initialised in the order the class declares them, not the order written here, so
// m_options has to stay declared before m_rng, which reads the seed from it. The seed comes from
// m_options rather than from options because the parameter has already been moved from.
ChatDbBuilder::ChatDbBuilder(const QString &path, Options options)
    : m_options(std::move(options))
    , m_db(path)
    , m_rng(m_options.seed)
{
    // This has to run before begin(), because SQLite cannot switch into WAL mode inside a
    // transaction. The mode is stored in the database file, so later connections open it in WAL
    // mode too.
    if (m_options.walJournal)
        m_db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // One transaction covers the schema and the property rows, which avoids a separate commit for
    // each statement. If a statement throws, commit() below is not reached.
    m_db.begin();
    // Statements go through exec() one at a time, while the inserts below use run(), whose result
    // the add functions use as the new row id.
    for (const QString &statement : schemaStatements())
        m_db.exec(statement);
    // The same number goes into user_version below, so change the two together.
    m_db.run(QStringLiteral(
        "INSERT INTO _SqliteDatabaseProperties (key, value) VALUES ('_ClientVersion', '18026')"));
    m_db.run(
        QStringLiteral("INSERT INTO _SqliteDatabaseProperties (key, value) VALUES ('counter_in_all', '0')"));
    // SQLite keeps user_version in the database header and treats the write as part of the open
    // transaction, so it takes effect together with the tables.
    m_db.exec(QStringLiteral("PRAGMA user_version = 18026"));
    m_db.commit();
}

// Delegates with the default Options: nanosecond dates, WAL journal and the fixed seed. Two
// builders made this way and called in the same order therefore produce the same GUIDs.
ChatDbBuilder::ChatDbBuilder(const QString &path)
    : ChatDbBuilder(path, Options())
{
}

ChatDbBuilder::~ChatDbBuilder() = default;

// Every call advances m_rng, which addGroupChat also draws from, so adding, removing or reordering
// calls changes all the values generated afterwards. The standard does not fix the algorithm of
// uniform_int_distribution, so a test should not hard-code a generated GUID that has to match
// across standard libraries.
QString ChatDbBuilder::nextGuid()
{
    // Version-4 layout from the seeded generator, so GUIDs repeat from build to build.
    std::uniform_int_distribution<quint32> dist;
    // Four 32-bit words make up the 128 bits of the UUID.
    quint32 words[4];
    for (quint32 &w : words)
        w = dist(m_rng);
    // Overwrites bits 12 to 15 with the version digit 4, which becomes the first digit of the
    // third group. For example 0x12345678 becomes 0x12344678 and prints as "1234-4678".
    words[1] = (words[1] & 0xFFFF0FFFu) | 0x00004000u;
    // Forces the top two bits to binary 10, the UUID variant, so the fourth group starts with 8,
    // 9, A or B. For example 0xF2345678 becomes 0xB2345678 and that group prints as "B234".
    words[2] = (words[2] & 0x3FFFFFFFu) | 0x80000000u;
    // Zero padding keeps the 8-4-4-4-12 layout when a word has leading zeros: 0x1A prints as
    // "0000001A" in the first group. The last group is joined from two pieces, the low half of
    // words[2] (4 digits) and all of words[3] (8 digits).
    return QStringLiteral("%1-%2-%3-%4-%5%6")
        .arg(words[0], 8, 16, QLatin1Char('0'))
        .arg(words[1] >> 16, 4, 16, QLatin1Char('0'))
        .arg(words[1] & 0xFFFF, 4, 16, QLatin1Char('0'))
        .arg(words[2] >> 16, 4, 16, QLatin1Char('0'))
        .arg(words[2] & 0xFFFF, 4, 16, QLatin1Char('0'))
        .arg(words[3], 8, 16, QLatin1Char('0'))
        .toUpper();
}

// Converts through UTC milliseconds, so the time zone held in `when` does not affect the result.
// For 2001-01-01 00:00:01.5 UTC the units give 1500000000, 1 and 978307201 in enum order; the two
// second units drop the fraction.
qint64 ChatDbBuilder::storedDate(const QDateTime &when, DateUnit unit)
{
    // For the example above this is 978307201500.
    const qint64 ms = when.toMSecsSinceEpoch();
    switch (unit) {
    case DateUnit::NanosecondsSince2001:
        // The epoch is subtracted while still in milliseconds, before scaling up, to keep the
        // product small. A qint64 holds nanoseconds for about 292 years on either side of 2001.
        return (ms - kUnixTo2001 * 1000) * 1000000;
    case DateUnit::SecondsSince2001:
        // floor() rounds towards the past for times before 1970 as well: -1500 ms gives -2, where
        // integer division would give -1. The double represents millisecond counts exactly up to
        // 2^53, far beyond ordinary dates.
        return static_cast<qint64>(std::floor(double(ms) / 1000.0)) - kUnixTo2001;
    case DateUnit::SecondsSince1970:
        return static_cast<qint64>(std::floor(double(ms) / 1000.0));
    }
    // Reached only when `unit` holds a value outside the enumerators, since each case above
    // returns.
    return 0;
}

// Uses the unit chosen for the whole database, so message dates share one scale. addAttachment
// does not go through this overload and names its unit itself.
qint64 ChatDbBuilder::storedDate(const QDateTime &when) const
{
    return storedDate(when, m_options.dateUnit);
}

// Looks the pair up before inserting because UNIQUE (id, service) would reject a second row. The
// same id on two services gives two rows. For an existing pair `country` is ignored and the stored
// row stays as it was.
qint64 ChatDbBuilder::addHandle(const QString &id, const QString &service, const QString &country)
{
    const QVariant existing = m_db.scalar(
        QStringLiteral("SELECT ROWID FROM handle WHERE id = ? AND service = ?"), { id, service });
    // Both an invalid and a null result count as "no such row".
    if (existing.isValid() && !existing.isNull())
        return existing.toLongLong();
    // An id starting with "+" leaves uncanonicalized_id NULL; another form, such as an e-mail
    // address, is stored there a second time.
    return m_db.run(
        QStringLiteral("INSERT INTO handle (id, country, service, uncanonicalized_id) VALUES (?, ?, ?, ?)"),
        { id, country, service, id.startsWith(QLatin1Char('+')) ? QVariant() : QVariant(id) });
}

// The chat GUID is the identity here. A first call inserts the chat, its handle joins and its
// service row; a later call with the same GUID returns the existing row id and writes nothing.
ChatDbBuilder::ChatRef ChatDbBuilder::addChat(const ChatSpec &spec)
{
    // Only style 43 counts as a group; other values take the one-to-one path. The flag picks the
    // GUID separator and the room name here, and addMessage reads it from the returned ChatRef.
    const bool group = spec.style == 43;
    // For example, service "iMessage" with identifier "chat123" and style 43 gives
    // "iMessage;+;chat123".
    const QString guid = spec.guid.value_or(
        spec.service + (group ? QStringLiteral(";+;") : QStringLiteral(";-;")) + spec.identifier);
    const QVariant existing = m_db.scalar(QStringLiteral("SELECT ROWID FROM chat WHERE guid = ?"), { guid });

    // Filled from the spec before the branch, so both exits return the same fields and differ only
    // in where rowId comes from.
    ChatRef ref;
    ref.guid = guid;
    ref.identifier = spec.identifier;
    ref.service = spec.service;
    ref.handleRowIds = spec.handleRowIds;
    ref.isGroup = group;
    // For an existing chat the other ChatRef fields still describe the spec that was passed in,
    // not the stored row. addMessage picks its default sender from those fields, so pass the same
    // handles as before.
    if (existing.isValid() && !existing.isNull()) {
        ref.rowId = existing.toLongLong();
        return ref;
    }

    // state, successful_query and last_read_message_timestamp are fixed in the SQL; the rest are
    // bound by position. A group without a roomName uses its identifier as room name, and a
    // one-to-one chat gets NULL. mid(2) drops the two-character prefix of the account, "E:" in the
    // default. Braced lists are evaluated left to right, so the first GUID drawn is account_id and
    // the second group_id.
    ref.rowId = m_db.run(
        QStringLiteral(
            "INSERT INTO chat (guid, style, state, account_id, chat_identifier, service_name, room_name, "
            "account_login, is_archived, last_addressed_handle, display_name, group_id, successful_query, "
            "last_read_message_timestamp) VALUES (?, ?, 3, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0)"),
        { guid, spec.style, nextGuid(), spec.identifier, spec.service,
            spec.roomName ? QVariant(*spec.roomName) : (group ? QVariant(spec.identifier) : QVariant()),
            m_options.account, spec.isArchived ? 1 : 0, m_options.account.mid(2),
            spec.displayName ? QVariant(*spec.displayName) : QVariant(QString()), nextGuid() });
    // OR IGNORE lets the list name a handle twice: { 4, 4 } stores one join row, because (chat_id,
    // handle_id) is unique. It runs after the chat insert because it needs the new row id.
    for (qint64 handle : spec.handleRowIds)
        m_db.run(QStringLiteral("INSERT OR IGNORE INTO chat_handle_join (chat_id, handle_id) VALUES (?, ?)"),
            { ref.rowId, handle });
    m_db.run(QStringLiteral("INSERT OR IGNORE INTO chat_service (service, chat) VALUES (?, ?)"),
        { spec.service, ref.rowId });
    return ref;
}

// The derived GUID depends only on service and id, so a second call with the same pair returns the
// first chat, and a different displayName in that call is not stored.
ChatDbBuilder::ChatRef ChatDbBuilder::addDirectChat(
    const QString &id, const QString &service, std::optional<QString> displayName)
{
    ChatSpec spec;
    spec.identifier = id;
    spec.service = service;
    spec.style = 45;
    spec.displayName = std::move(displayName);
    // The handle has to exist first, since addChat joins chats to handles by row id.
    spec.handleRowIds = { addHandle(id, service) };
    return addChat(spec);
}

// The identifier is drawn afresh on each call, so calling twice with the same ids makes two
// separate chats, unlike addDirectChat.
ChatDbBuilder::ChatRef ChatDbBuilder::addGroupChat(
    const QStringList &ids, std::optional<QString> displayName, const QString &service)
{
    ChatSpec spec;
    // Messages names group chats "chat" followed by a long decimal number.
    std::uniform_int_distribution<quint64> dist(100000000000000000ULL, 999999999999999999ULL);
    // The range above has 18 digits throughout, so the identifier is always 22 characters long.
    spec.identifier = QStringLiteral("chat") + QString::number(dist(m_rng));
    spec.service = service;
    spec.style = 43;
    spec.displayName = std::move(displayName);
    // A repeated id yields the same handle row twice, which addChat stores as one join. The order
    // of ids matters: the first handle is the default sender of incoming messages.
    for (const QString &id : ids)
        spec.handleRowIds.append(addHandle(id, service));
    return addChat(spec);
}

// Resolves the defaults that depend on the chat, inserts the message and then joins it to the
// chat. The two inserts are not wrapped in a transaction here; callers adding many rows can put
// begin() and commit() around them.
ChatDbBuilder::MessageRef ChatDbBuilder::addMessage(const ChatRef &chat, const MessageSpec &spec)
{
    MessageRef ref;
    // value_or evaluates its argument even when a GUID is given, so the generator advances either
    // way. Setting spec.guid on one message therefore does not shift the GUIDs of later ones.
    ref.guid = spec.guid.value_or(nextGuid());
    // rawDate bypasses the unit conversion, and the chosen value is used for both the message row
    // and its chat join.
    ref.storedDate = spec.rawDate.value_or(storedDate(spec.date));

    // With handles { 3, 5 }, an incoming group message without an explicit sender gets 3 and one
    // from the user gets 0. In a one-to-one chat the user's own messages also carry the other
    // party's handle. 0 remains too when the chat has no handles; it matches no row, as automatic
    // row ids start at 1.
    qint64 handle = 0;
    if (spec.handleRowId)
        handle = *spec.handleRowId;
    else if (!(chat.isGroup && spec.fromMe) && !chat.handleRowIds.isEmpty())
        handle = chat.handleRowIds.first();

    // Raw bytes win over encoded text, and bodyText wins over text. The variant stays invalid, and
    // so NULL, when encoding is switched off or neither text is set.
    QVariant body;
    if (spec.rawAttributedBody) {
        body = *spec.rawAttributedBody;
    } else if (spec.withAttributedBody) {
        const std::optional<QString> source = spec.bodyText ? spec.bodyText : spec.text;
        if (source)
            body = AttributedBodyWriter::encode(*source, spec.lengthForm);
    }

    // Used for date_read and date_delivered, where "not set" is stored as 0.
    const auto dateOrZero = [this](const std::optional<QDateTime> &d) -> QVariant {
        return d ? QVariant::fromValue<qint64>(storedDate(*d)) : QVariant::fromValue<qint64>(0);
    };
    // Used for date_retracted and date_edited, where "not set" is stored as NULL instead, so code
    // reading the table meets both forms.
    const auto dateOrNull = [this](const std::optional<QDateTime> &d) -> QVariant {
        return d ? QVariant::fromValue<qint64>(storedDate(*d)) : QVariant();
    };
    // The flags are independent of the dates: a message from the user with no dateDelivered is
    // stored with is_delivered 1 and date_delivered 0.
    const bool sent = spec.isSent.value_or(spec.fromMe);
    const bool delivered = spec.isDelivered.value_or(spec.fromMe);
    const QString service = spec.service.value_or(chat.service);

    // Values are bound by position, so a new column needs its name, its placeholder and its value
    // at the same place in all three lists. version, type, is_finished, other_handle and
    // part_count are constants in the SQL and take no bound value. cache_roomnames holds the chat
    // identifier for groups and NULL otherwise, a column the partial index on undelivered messages
    // tests.
    ref.rowId = m_db.run(QStringLiteral("INSERT INTO message (guid, text, handle_id, attributedBody, "
                                        "version, type, service, account, account_guid, "
                                        "error, date, date_read, date_delivered, is_delivered, is_finished, "
                                        "is_from_me, is_read, is_sent, "
                                        "cache_roomnames, is_audio_message, item_type, other_handle, "
                                        "group_title, associated_message_guid, "
                                        "associated_message_type, balloon_bundle_id, "
                                        "expressive_send_style_id, associated_message_range_length, "
                                        "destination_caller_id, reply_to_guid, thread_originator_guid, "
                                        "thread_originator_part, date_retracted, "
                                        "date_edited, part_count, associated_message_emoji) VALUES (?, ?, ?, "
                                        "?, 10, 0, ?, ?, ?, ?, ?, ?, ?, ?, 1, "
                                        "?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
        { ref.guid, optText(spec.text), handle, body, service, m_options.account, nextGuid(), spec.error,
            ref.storedDate, dateOrZero(spec.dateRead), dateOrZero(spec.dateDelivered), delivered ? 1 : 0,
            spec.fromMe ? 1 : 0, spec.isRead ? 1 : 0, sent ? 1 : 0,
            chat.isGroup ? QVariant(chat.identifier) : QVariant(), spec.isAudioMessage ? 1 : 0, spec.itemType,
            optText(spec.groupTitle), optText(spec.associatedMessageGuid), spec.associatedMessageType,
            optText(spec.balloonBundleId), optText(spec.expressiveSendStyleId),
            spec.associatedMessageGuid && spec.text ? QVariant::fromValue<qint64>(spec.text->size())
                                                    : QVariant(0),
            spec.destinationCallerId ? QVariant(*spec.destinationCallerId)
                                     : QVariant(m_options.account.mid(2)),
            optText(spec.replyToGuid), optText(spec.threadOriginatorGuid),
            spec.threadOriginatorGuid ? QVariant(QStringLiteral("0:0:0")) : QVariant(),
            dateOrNull(spec.dateRetracted), dateOrNull(spec.dateEdited),
            optText(spec.associatedMessageEmoji) });
    // message_date repeats message.date so that the (chat_id, message_date, message_id) index can
    // order a chat's messages without reading the message table. Code that changes one of the two
    // has to change the other.
    m_db.run(
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (?, ?, ?)"),
        { chat.rowId, ref.rowId, ref.storedDate });
    return ref;
}

// bodyText is left unset, so addMessage encodes attributedBody from the same text. isRead sets
// only the flag; date_read stays 0.
ChatDbBuilder::MessageRef ChatDbBuilder::addText(
    const ChatRef &chat, const QString &text, const QDateTime &date, bool fromMe, bool isRead)
{
    MessageSpec spec;
    spec.text = text;
    spec.date = date;
    spec.fromMe = fromMe;
    spec.isRead = isRead;
    // Outgoing messages get a delivery time two seconds after sending, which is 2000000000 more
    // than `date` in the nanosecond unit. Incoming ones keep date_delivered at 0.
    if (fromMe)
        spec.dateDelivered = date.addSecs(2);
    return addMessage(chat, spec);
}

// The last three digits choose the wording and the thousands choose between adding and removing:
// 2003 gives "Laughed at" and 3003 gives "Removed a laugh from", each followed by the quoted text.
QString ChatDbBuilder::reactionText(int type, const QString &quotedText, const std::optional<QString> &emoji)
{
    // Curly quotes, U+201C and U+201D, so a comparison against straight quotes fails.
    const QString quoted = QStringLiteral("\u201C") + quotedText + QStringLiteral("\u201D");
    const bool removal = type >= 3000;
    switch (type % 1000) {
    case 0:
        return removal ? QStringLiteral("Removed a heart from ") + quoted : QStringLiteral("Loved ") + quoted;
    case 1:
        return removal ? QStringLiteral("Removed a like from ") + quoted : QStringLiteral("Liked ") + quoted;
    case 2:
        return removal ? QStringLiteral("Removed a dislike from ") + quoted
                       : QStringLiteral("Disliked ") + quoted;
    case 3:
        return removal ? QStringLiteral("Removed a laugh from ") + quoted
                       : QStringLiteral("Laughed at ") + quoted;
    case 4:
        return removal ? QStringLiteral("Removed an exclamation from ") + quoted
                       : QStringLiteral("Emphasized ") + quoted;
    case 5:
        return removal ? QStringLiteral("Removed a question mark from ") + quoted
                       : QStringLiteral("Questioned ") + quoted;
    // Takes every remainder other than 0 to 5, not just 6, and is the only branch that reads
    // `emoji`. Type 2006 with a star emoji gives "Reacted", the star, "to" and the quoted text;
    // 3006 gives "Removed", the star, "from" and the quoted text.
    default:
        return (removal ? QStringLiteral("Removed ") : QStringLiteral("Reacted ")) + emoji.value_or(QString())
            + (removal ? QStringLiteral(" from ") : QStringLiteral(" to ")) + quoted;
    }
}

// A reaction is a message row of its own that points at its target by GUID. The target is not
// looked up, so the caller supplies its text in quotedText. Without a handleRowId, addMessage
// chooses the sender by its usual rule.
ChatDbBuilder::MessageRef ChatDbBuilder::addReaction(const ChatRef &chat, const ReactionSpec &spec)
{
    MessageSpec message;
    message.text = reactionText(spec.type, spec.quotedText, spec.emoji);
    message.fromMe = spec.fromMe;
    message.handleRowId = spec.handleRowId;
    message.date = spec.date;
    message.associatedMessageType = spec.type;
    message.associatedMessageEmoji = spec.emoji;
    switch (spec.form) {
    case TargetForm::Part:
        // arg() runs before the GUID is appended, so only the part number is substituted and the
        // GUID text is left alone. `part` is used in this form only.
        message.associatedMessageGuid = QStringLiteral("p:%1/").arg(spec.part) + spec.targetGuid;
        break;
    case TargetForm::BubblePart:
        message.associatedMessageGuid = QStringLiteral("bp:") + spec.targetGuid;
        break;
    case TargetForm::Bare:
        message.associatedMessageGuid = spec.targetGuid;
        break;
    }
    // The delivery time equals the reaction's own date, without the two-second gap addText uses.
    if (spec.fromMe)
        message.dateDelivered = spec.date;
    return addMessage(chat, message);
}

// Takes the MessageRef of a stored message and writes in three steps: the attachment row, the join
// row and the flag on the message. It can be called repeatedly for one message, adding a join each
// time.
qint64 ChatDbBuilder::addAttachment(const MessageRef &message, const AttachmentSpec &spec)
{
    const QString guid = spec.guid.value_or(nextGuid());
    // Attachment dates are stored in seconds since 2001 whatever dateUnit the options name.
    // Without createdDate the current time is used, so set it when a test needs the same row on
    // each run.
    const qint64 created = spec.createdDate
        ? storedDate(*spec.createdDate, DateUnit::SecondsSince2001)
        : storedDate(QDateTime::currentDateTimeUtc(), DateUnit::SecondsSince2001);
    // Takes the part after the last slash: "a/b/photo.png" gives "photo.png", and a name without a
    // slash is used whole.
    const QString transferName = spec.transferName.value_or(spec.filename.section(QLatin1Char('/'), -1));
    // The GUID is bound twice, first and last, to fill guid and original_guid. Both columns are
    // UNIQUE, so passing a GUID that is already stored makes the insert fail.
    const qint64 rowId = m_db.run(
        QStringLiteral("INSERT INTO attachment (guid, created_date, start_date, filename, uti, mime_type, "
                       "transfer_state, is_outgoing, transfer_name, total_bytes, is_sticker, "
                       "hide_attachment, original_guid) VALUES (?, ?, 0, ?, ?, ?, 5, ?, ?, ?, ?, ?, ?)"),
        { guid, created, spec.filename, optText(spec.uti), optText(spec.mimeType), spec.isOutgoing ? 1 : 0,
            transferName, spec.totalBytes, spec.isSticker ? 1 : 0, spec.hideAttachment ? 1 : 0, guid });
    m_db.run(QStringLiteral("INSERT INTO message_attachment_join (message_id, attachment_id) VALUES (?, ?)"),
        { message.rowId, rowId });
    // This flag duplicates what the join table says, so an attachment joined by hand through db()
    // or exec() needs the same update.
    m_db.run(
        QStringLiteral("UPDATE message SET cache_has_attachments = 1 WHERE ROWID = ?"), { message.rowId });
    return rowId;
}

// Only records the GUID: a message row with that GUID stays in place. The column has no UNIQUE
// constraint, so recording the same GUID twice stores two rows.
void ChatDbBuilder::addDeletedMessage(const QString &guid)
{
    m_db.run(QStringLiteral("INSERT INTO deleted_messages (guid) VALUES (?)"), { guid });
}

} // namespace zarvo
