/*
 * Reads the chat database of Messages and turns its rows into conversation list entries, preview
 * texts and a short fingerprint string. Each read gives runQuery() a statement builder, a binder
 * and a row handler, and runQuery() opens the database anew for it. List rows pass through a
 * ChatDbRowCollector, which drops repeated conversations, looks up contact names and fills the
 * result it refers to. Because a read may start over, whatever a handler gathers needs a matching
 * restart step that empties it. The status returned with the rows tells whether they are complete.
 */
#include "conversations/IMessageListReader.h"

#include "core/SqliteRetryingRead.h"

#include "conversations/AttributedBodyDecoder.h"
#include "conversations/ConversationTitlePolicy.h"
#include "conversations/IMessageListStatements.h"
#include "conversations/TapbackText.h"
#include "core/AppStoragePaths.h"
#include "core/AppleDate.h"
#include "core/SqliteDatabase.h"

#include <QFileInfo>
#include <QSet>
#include <functional>
#include <sqlite3.h>
#include <thread>

namespace zarvo {

namespace {

using Binder = std::function<bool(SqliteStatement &)>;
using StatementFor = std::function<QByteArray(const IMessageListStatements::Schema &)>;

using RowHandler = std::function<void(const SqliteStatement &)>;

// Opens the database, prepares and binds the statement, and hands every row to `onRow`.
// A busy database (Messages writing) is retried briefly; `onRestart` runs before a retry so the
// caller can drop the rows of the failed attempt. An older database gets the statement built
// from its actual columns.
ChatDbReadStatus runQuery(const StatementFor &statementFor, const Binder &bind, const RowHandler &onRow,
    const std::function<void()> &onRestart)
{
    const QString path = AppStoragePaths::messagesDatabasePath();
    // A missing file is told apart from one that cannot be opened, so callers can treat "no
    // Messages here" differently from a failed read.
    if (!QFileInfo::exists(path))
        return ChatDbReadStatus::NoDatabase;
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
    if (!db)
        return ChatDbReadStatus::Unreadable;

    // The first statement is built from a default schema. The actual columns are looked up only
    // when the runner calls the second builder.
    return chatDbReadStatus(SqliteRetryingRead::run(
        *db, statementFor({}), [&] { return statementFor(ChatDbSchema::of(*db)); }, bind, onRow, onRestart));
}

QString trimmed(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

// Keeps an absent name absent, where trimmed() turns it into an empty string.
std::optional<QString> trimmedOptional(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

// Columns of the one-to-one statements, in order.
enum OneToOneColumn { kChatId, kDisplayName, kHandle, kLastDate, kUnread, kLastFromMeDate, kGuid, kService };
// Columns of the group statement.
enum GroupColumn {
    // The values serve as column indices, which SQLite counts from 0, so their order has to follow
    // the select list of the statement.
    kGroupChatId,
    kGroupName,
    kGroupIdentifier,
    kGroupLastDate,
    kGroupUnread,
    kGroupHandles,
    kGroupGuid
};

ChatDbListRead readOneToOne(const StatementFor &sql, const Binder &bind)
{
    ChatDbListRead result;
    ChatDbRowCollector collector(result);
    auto onRow = [&](const SqliteStatement &row) {
        // A null date of the last own message stays absent instead of becoming 0, which is what
        // SQLite returns for a null integer and could be taken for a real date.
        collector.add(ChatDbOneToOneValues { row.columnInt64(kChatId), row.columnText(kDisplayName),
            row.columnText(kHandle), row.columnInt64(kLastDate), row.columnInt64(kUnread),
            row.isNull(kLastFromMeDate) ? std::nullopt : std::optional(row.columnInt64(kLastFromMeDate)),
            row.columnText(kGuid), row.columnText(kService) });
    };
    // Without the restart step, rows of a failed attempt would stay in the result and the retry
    // would add to them.
    result.status = runQuery(sql, bind, onRow, [&] { collector.restart(); });
    return result;
}

Binder pageBinder(int limit, std::optional<qint64> beforeRaw)
{
    // The values are captured by copy, since the binder is used after this function has returned.
    // The cursor fills parameters 1 and 2 and the limit parameter 3; for the first page both
    // cursor parameters are null.
    return [limit, beforeRaw](SqliteStatement &statement) {
        if (beforeRaw)
            return statement.bindInt64(1, *beforeRaw) && statement.bindInt64(2, *beforeRaw)
                && statement.bindInt(3, limit);
        return statement.bindNull(1) && statement.bindNull(2) && statement.bindInt(3, limit);
    };
}

// Splits the joined handles at commas and drops blank pieces, so "a, ,b" gives two participants.
// Order and letter case are kept, and repeated handles are not removed.
QStringList participantsOf(const std::optional<QString> &joined)
{
    QStringList participants;
    for (const QString &piece : (joined ? *joined : QString()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString handle = piece.trimmed();
        if (!handle.isEmpty())
            participants.append(handle);
    }
    return participants;
}

} // namespace

QList<RecentComposeThread> ChatDbListRead::threads() const
{
    QList<RecentComposeThread> threads;
    threads.reserve(rows.size());
    for (const ChatDbThread &row : rows)
        threads.append(row.thread);
    return threads;
}

// The result is held by reference and a given resolver by pointer, so both must outlive the
// collector.
ChatDbRowCollector::ChatDbRowCollector(ChatDbListRead &read, const ContactNameResolver *resolver)
    : m_read(read)
    , m_given(resolver)
{
}

// A resolver given by the caller wins. Otherwise the contacts are loaded at the first row that
// needs them and kept for the rest, so a read without rows loads none.
const ContactNameResolver &ChatDbRowCollector::names()
{
    if (m_given)
        return *m_given;
    if (!m_loaded)
        m_loaded = ContactNameResolver::load();
    return *m_loaded;
}

void ChatDbRowCollector::restart()
{
    m_read.rows.clear();
    m_read.rawRowCount = 0;
    m_read.lastRawDate.reset();
    // The seen keys must go along with the rows, or the retry would take its own rows for repeats
    // and drop them. Loaded contacts stay, as they do not depend on the attempt.
    m_seen.clear();
}

void ChatDbRowCollector::add(const ChatDbOneToOneValues &row)
{
    // The count and the date are taken before any row is skipped, so they tell how far the
    // statement got. If 3 of 50 rows are repeats, the count is 50 while 47 threads are listed.
    ++m_read.rawRowCount;
    m_read.lastRawDate = row.lastDate;
    const ContactNameResolver &resolver = names();
    if (!row.handle)
        return;
    const QString handle = row.handle->trimmed();
    const QString key = handle.toLower();
    // Of several chats with one handle, ignoring letter case, the first row wins, so the order of
    // the statement decides which chat is listed.
    if (handle.isEmpty() || m_seen.contains(key))
        return;
    m_seen.insert(key);

    const std::optional<QString> resolved = resolver.name(handle);
    RecentComposeThread thread;
    thread.id = QStringLiteral("imessage-") + QString::number(row.chatId);
    thread.platform = Platform::IMessage;
    thread.handle = handle;
    thread.title
        = ConversationTitlePolicy::preferredDisplayTitle(trimmedOptional(row.displayName), resolved, handle);
    // Once a contact is found the handle is no longer shown here, even when the title is the
    // chat's own name.
    thread.subtitle = resolved ? QString() : handle;
    thread.threadID = row.chatId;
    thread.lastMessageDate = AppleDate::toDateTime(row.lastDate);
    // Clamped before narrowing: -1 becomes 0, and a count above the largest int becomes that
    // largest int, where a plain cast could turn it negative.
    thread.unreadCount = int(qBound(qint64(0), row.unread, qint64(std::numeric_limits<int>::max())));
    thread.isGroup = false;
    thread.chatGUID = row.guid;
    thread.serviceName = row.service;
    // The last message is the user's own when the latest own date equals the latest date of all:
    // 900 and 900 give true, 700 and 900 false, and no own message false.
    thread.lastMessageFromMe = row.lastFromMeDate && *row.lastFromMeDate == row.lastDate;
    // The raw date is kept beside the converted one, so it can be compared with database values
    // without a conversion.
    m_read.rows.append({ thread, row.lastDate });
}

void ChatDbRowCollector::add(const ChatDbGroupValues &row)
{
    ++m_read.rawRowCount;
    m_read.lastRawDate = row.lastDate;
    const ContactNameResolver &resolver = names();
    const QStringList participants = participantsOf(row.handles);
    // Fewer than two participants do not make a group. The row is left out of the list but has
    // already been counted above.
    if (participants.size() < 2)
        return;
    QStringList lowered;
    for (const QString &p : participants)
        lowered.append(p.toLower());
    lowered.sort();
    // Lower case and sorting make the key independent of order and case: "B,a" and "A,b" both give
    // "a|b". Two group chats with the same people therefore show as one, the first row's.
    const QString key = lowered.join(QLatin1Char('|'));
    if (m_seen.contains(key))
        return;
    m_seen.insert(key);

    const QString name = trimmed(row.displayName);
    RecentComposeThread thread;
    thread.id = QStringLiteral("imessage-") + QString::number(row.chatId);
    thread.platform = Platform::IMessage;
    // A chat without an identifier gets a handle made from its row id, such as "group-12".
    thread.handle = row.identifier.value_or(QStringLiteral("group-") + QString::number(row.chatId));
    thread.title = name.isEmpty() ? ConversationTitlePolicy::groupTitle(participants, resolver) : name;
    // One more than the listed handles: three participants read "4 people".
    thread.subtitle = QString::number(participants.size() + 1) + QStringLiteral(" people");
    thread.threadID = row.chatId;
    thread.lastMessageDate = AppleDate::toDateTime(row.lastDate);
    thread.unreadCount = int(qBound(qint64(0), row.unread, qint64(std::numeric_limits<int>::max())));
    thread.isGroup = true;
    thread.participantHandles = participants;
    thread.chatGUID = row.guid;
    m_read.rows.append({ thread, row.lastDate });
}

qint64 IMessageListReader::cursorFor(const QDateTime &before)
{
    // Milliseconds become seconds with a fraction, so 1500 turns into 1.5 and the part below a
    // second is not lost.
    return AppleDate::chatDbCursor(double(before.toMSecsSinceEpoch()) / 1000.0);
}

ChatDbListRead IMessageListReader::loadIMessage(int limit, std::optional<qint64> beforeRaw)
{
    return readOneToOne([](const auto &schema) { return IMessageListStatements::oneToOne(schema); },
        pageBinder(limit, beforeRaw));
}

ChatDbListRead IMessageListReader::loadIMessageThreads(const QList<qint64> &chatIDs)
{
    // Nothing was asked for, so the database is not opened at all.
    if (chatIDs.isEmpty())
        return {};
    // SQLite's default cap on parameters of one statement.
    if (chatIDs.size() > 32766)
        return { {}, 0, std::nullopt, ChatDbReadStatus::Unreadable };
    // The check above keeps the count far inside the range of int. The statement is built with
    // this same count, so its placeholders match the ids bound below.
    const int count = int(chatIDs.size());
    return readOneToOne(
        [count](const auto &schema) { return IMessageListStatements::oneToOneByIds(count, schema); },
        [&](SqliteStatement &s) {
            for (qsizetype i = 0; i < chatIDs.size(); ++i) {
                // SQLite numbers parameters from 1, so the id at position 0 goes to parameter 1.
                // The first failed bind ends the binding.
                if (!s.bindInt64(int(i + 1), chatIDs[i]))
                    return false;
            }
            return true;
        });
}

ChatDbListRead IMessageListReader::loadIMessageGroups(int limit, std::optional<qint64> beforeRaw)
{
    ChatDbListRead result;
    ChatDbRowCollector collector(result);
    auto onRow = [&](const SqliteStatement &row) {
        collector.add(ChatDbGroupValues { row.columnInt64(kGroupChatId), row.columnText(kGroupName),
            row.columnText(kGroupIdentifier), row.columnInt64(kGroupLastDate), row.columnInt64(kGroupUnread),
            row.columnText(kGroupHandles), row.columnText(kGroupGuid) });
    };
    // The same binder as for one-to-one chats, so the group statement must also take the cursor
    // twice and then the limit.
    result.status = runQuery([](const auto &schema) { return IMessageListStatements::groups(schema); },
        pageBinder(limit, beforeRaw), onRow, [&] { collector.restart(); });
    return result;
}

// Tries the sources from best to weakest: the plain text, the decoded attributed body, the wording
// for a tapback and finally the word "Attachment". Each later source is used only when the earlier
// ones left nothing to show, and the result may still be empty.
QString IMessageListReader::previewText(const std::optional<QString> &text,
    const std::optional<QByteArray> &attributedBody, std::optional<qint64> associatedMessageType,
    int cacheHasAttachments)
{
    QString preview;
    if (text && !text->isEmpty())
        preview = *text;
    else if (const std::optional<QString> decoded = AttributedBodyDecoder::decode(attributedBody))
        preview = *decoded;
    // This is Unicode's object replacement character, which marks the place of an embedded object.
    // It has to go before the test for emptiness, or a message holding only an attachment would
    // count as having text.
    preview.remove(QChar(0xFFFC));
    preview = preview.trimmed();
    if (preview.isEmpty())
        preview = TapbackText::fallback(associatedMessageType).value_or(QString());
    // Keeps the preview on one line: "Hi\nthere" becomes "Hi there".
    preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
    preview = preview.trimmed();
    if (preview.isEmpty() && cacheHasAttachments == 1)
        preview = QStringLiteral("Attachment");
    return preview;
}

namespace {

ChatDbPreviewsRead readPreviews(const StatementFor &statementFor, const Binder &bind)
{
    ChatDbPreviewsRead result;
    auto onRow = [&](const SqliteStatement &row) {
        // A null type stays absent instead of reading as type 0.
        const std::optional<qint64> type
            = row.isNull(4) ? std::nullopt : std::optional<qint64>(row.columnInt(4));
        const QString preview
            = IMessageListReader::previewText(row.columnText(2), row.columnBlob(3), type, row.columnInt(5));
        // A chat without anything to show gets no entry, so a lookup by its id finds nothing
        // rather than an empty text.
        if (!preview.isEmpty())
            result.previews.insert(row.columnInt64(0), preview);
    };
    result.status = runQuery(statementFor, bind, onRow, [&] { result.previews.clear(); });
    return result;
}

} // namespace

ChatDbPreviewsRead IMessageListReader::loadIMessagePreviews()
{
    return readPreviews([](const auto &schema) { return IMessageListStatements::previews(schema); }, {});
}

ChatDbPreviewsRead IMessageListReader::loadIMessagePreviews(const QList<qint64> &chatIDs)
{
    if (chatIDs.isEmpty())
        return {};
    // Too many ids for one statement: the general preview read takes over, so the result may hold
    // chats that were not asked for. loadIMessageThreads() reports such a list as unreadable
    // instead.
    if (chatIDs.size() > 32766)
        return loadIMessagePreviews();
    const int count = int(chatIDs.size());
    return readPreviews(
        [count](const auto &schema) { return IMessageListStatements::previewsOf(count, schema); },
        [&](SqliteStatement &statement) {
            for (int i = 0; i < count; ++i) {
                if (!statement.bindInt64(i + 1, chatIDs[i]))
                    return false;
            }
            return true;
        });
}

// Joins the first row's two numbers with a colon, as in "120:45", so that two readings can be
// compared as text. "none" and "err" cannot be mistaken for such a pair, as they hold no colon.
QString IMessageListReader::imessageFingerprint()
{
    QString fingerprint;
    auto onRow = [&](const SqliteStatement &row) {
        if (fingerprint.isEmpty())
            fingerprint = QString::number(row.columnInt64(0)) + QLatin1Char(':')
                + QString::number(row.columnInt64(1));
    };
    // Clearing on restart matters because the handler takes a row only while the text is empty; a
    // value left from a failed attempt would block the new one.
    const ChatDbReadStatus status
        = runQuery([](const auto &) { return IMessageListStatements::fingerprint(); }, {}, onRow,
            [&] { fingerprint.clear(); });
    // Has to come before the test for emptiness, since a missing database leaves the text empty
    // too.
    if (status == ChatDbReadStatus::NoDatabase)
        return QStringLiteral("none");
    // The text decides here, not the status, so a row that was read still counts when the read did
    // not finish cleanly.
    if (fingerprint.isEmpty())
        return QStringLiteral("err");
    return fingerprint;
}

QString toString(ChatDbReadStatus status)
{
    switch (status) {
    case ChatDbReadStatus::Complete:
        return QStringLiteral("complete");
    case ChatDbReadStatus::NoDatabase:
        return QStringLiteral("noDatabase");
    case ChatDbReadStatus::Unreadable:
        return QStringLiteral("unreadable");
    case ChatDbReadStatus::Partial:
        return QStringLiteral("partial");
    }
    // Reached only by a value outside the enumeration, which gives an empty string.
    return QString();
}

ChatDbReadStatus chatDbReadStatus(SqliteRetryingRead::Outcome outcome)
{
    switch (outcome) {
    case SqliteRetryingRead::Outcome::Complete:
        return ChatDbReadStatus::Complete;
    case SqliteRetryingRead::Outcome::Unreadable:
        return ChatDbReadStatus::Unreadable;
    // Leaves the switch for the return below, which also answers for a value outside the
    // enumeration, so an unknown outcome does not pass as complete.
    case SqliteRetryingRead::Outcome::Partial:
        break;
    }
    return ChatDbReadStatus::Partial;
}

} // namespace zarvo
