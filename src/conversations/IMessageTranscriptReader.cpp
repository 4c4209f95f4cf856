/*
 * Turns one page of a chat's stored rows into messages with bodies, senders, attachments and
 * reactions. Page rows arrive newest first, are filtered, joined with attachments by row id and
 * with folded tapbacks by GUID, and are reversed at the end so the oldest comes first. The order
 * of steps matters: messages left without content are dropped before their GUIDs are used to look
 * for tapbacks. Each read passes a restart callback that clears what it has gathered, so a
 * repeated run does not double rows. A secondary read that ends early lowers the page to Partial
 * and keeps what was read.
 */
#include "conversations/IMessageTranscriptReader.h"

#include "conversations/AttributedBodyDecoder.h"
#include "conversations/IMessageTranscriptStatements.h"
#include "core/AppStoragePaths.h"
#include "core/AppleDate.h"
#include "core/IsoDate.h"
#include "core/SqliteDatabase.h"
#include "core/SqliteRetryingRead.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <limits>
#include <tuple>

namespace zarvo {

namespace {

// SQLite's default cap on the parameters of one statement.
constexpr qsizetype kMaxParameters = 32766;

// Covers placed tapbacks (2000 to 2999) and removals (3000 to 3999). The page and tapback
// statements spell out the same bounds in SQL, so the two have to change together.
bool isTapbackType(qint64 type)
{
    return type >= 2000 && type <= 3999;
}

// One row of the page statement, as stored.
struct PageRow {
    // A row without a GUID can still become a message, but no tapback can be matched to it.
    std::optional<QString> guid;
    // Kept raw because it serves as the cursor and is compared for equality with the boundary
    // instant.
    qint64 date = 0;
    int isFromMe = 0;
    std::optional<QString> handle;
    std::optional<QString> text;
    std::optional<QByteArray> attributedBody;
    std::optional<int> associatedMessageType;
    qint64 dateDelivered = 0;
    qint64 dateRead = 0;
    qint64 rowID = 0;
    int cacheHasAttachments = 0;
};

// The indexes follow the column order shared by the page and instant statements; moving a column
// there means moving it here.
PageRow readPageRow(const SqliteStatement &row)
{
    PageRow out;
    out.guid = row.columnText(0);
    out.date = row.columnInt64(1);
    out.isFromMe = row.columnInt(2);
    out.handle = row.columnText(3);
    out.text = row.columnText(4);
    out.attributedBody = row.columnBlob(5);
    // SQLite reads a NULL integer as 0, so NULL is tested first to keep "no type" apart from a
    // stored 0.
    if (!row.isNull(6))
        out.associatedMessageType = row.columnInt(6);
    out.dateDelivered = row.columnInt64(7);
    out.dateRead = row.columnInt64(8);
    out.rowID = row.columnInt64(9);
    out.cacheHasAttachments = row.columnInt(10);
    return out;
}

QString isoTime(qint64 raw)
{
    return IsoDate::format(AppleDate::toDateTime(raw));
}

struct Sender {
    std::optional<QString> handle;
    std::optional<QString> name;
};

// An empty sender does not by itself mean the user: a row from someone else without a handle gives
// the same result, so callers keep the from-me flag separately.
Sender senderOf(bool fromMe, const std::optional<QString> &handle, const ContactNameResolver &resolver)
{
    if (fromMe || !handle)
        return {};
    return { handle, resolver.name(*handle) };
}

// A placement and its removal map to the same kind, which lets the removal find what it cancels:
// 2003 and 3003 both give entry 3. Remainders from 7 up, such as 2007, become Reacted.
std::optional<MessageReaction::Kind> kindOf(qint64 type)
{
    if (!isTapbackType(type))
        return std::nullopt;
    const qint64 kind = type % 1000;
    if (kind >= 7)
        return MessageReaction::Kind::Reacted;
    // The index is 0 to 6 here, so kAllReactionKinds needs at least seven entries, in the order of
    // the stored type codes.
    return kAllReactionKinds[std::size_t(kind)];
}

bool isRemoval(qint64 type)
{
    return type >= 3000 && type <= 3999;
}

// One slot in the fold: events with equal keys replace each other. The emoji is not part of the
// key, so two Reacted events by one person on one message share a slot even when their emoji
// differ.
struct ReactionKey {
    QString target;
    QString reactor;
    MessageReaction::Kind kind;
    bool operator==(const ReactionKey &) const = default;
};

size_t qHash(const ReactionKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.target, key.reactor, int(key.kind));
}

// For a statement already built for the known schema: the fallback offers the same SQL again, as
// there is no other form to try.
SqliteRetryingRead::Outcome runOnce(SqliteDatabase &db, const QByteArray &sql,
    const std::function<bool(SqliteStatement &)> &bind,
    const std::function<void(const SqliteStatement &)> &onRow, const std::function<void()> &onRestart)
{
    return SqliteRetryingRead::run(
        db, sql, [sql] { return sql; }, bind, onRow, onRestart);
}

// The statement for the current schema is tried first; only when it cannot be prepared is the
// attachment table asked whether it has the hidden flag.
QHash<qint64, QList<MessageAttachmentRef>> readAttachments(
    SqliteDatabase &db, const QList<qint64> &messageRowIDs, bool &partial)
{
    QHash<qint64, QList<MessageAttachmentRef>> map;
    // Each id takes one parameter, so a request above the cap could not be bound; like an empty
    // one, it gives an empty map.
    if (messageRowIDs.isEmpty() || messageRowIDs.size() > kMaxParameters)
        return map;
    const int count = int(messageRowIDs.size());
    auto fallback = [&] {
        return IMessageTranscriptStatements::attachments(
            count, db.tableHasColumn(QStringLiteral("attachment"), QStringLiteral("hide_attachment")));
    };
    auto bind = [&](SqliteStatement &statement) {
        // SQLite numbers parameters from 1, so the id at index i goes to parameter i + 1.
        for (qsizetype i = 0; i < messageRowIDs.size(); ++i) {
            if (!statement.bindInt64(int(i + 1), messageRowIDs[i]))
                return false;
        }
        return true;
    };
    auto onRow = [&](const SqliteStatement &row) {
        MessageAttachmentRef ref;
        ref.path = row.columnText(1);
        ref.mimeType = row.columnText(2);
        ref.name = row.columnText(3);
        // A NULL or negative size becomes 0.
        ref.byteCount = std::max<qint64>(row.columnInt64(4), 0);
        // The statement orders by message and then attachment row, so appending alone keeps each
        // list in attachment row order.
        map[row.columnInt64(0)].append(ref);
    };
    // The flag is raised here but never cleared, so one variable can collect the outcome of
    // several reads.
    if (SqliteRetryingRead::run(db, IMessageTranscriptStatements::attachments(count, true), fallback, bind,
            onRow, [&] { map.clear(); })
        == SqliteRetryingRead::Outcome::Partial)
        partial = true;
    return map;
}

// As for attachments, the message table is only probed when the statement for the current
// schema cannot be prepared: without associated_message_guid there are no events, without
// associated_message_emoji no emoji.
QList<IMessageTranscriptReader::TapbackEvent> readTapbacks(SqliteDatabase &db, qint64 chatID,
    const QList<QString> &targetGUIDs, const ContactNameResolver &resolver, bool &partial)
{
    QList<IMessageTranscriptReader::TapbackEvent> events;
    QList<QString> targets;
    for (const QString &guid : targetGUIDs) {
        // An empty target would match tapbacks whose stored value is empty or a bare prefix such
        // as "p:0/".
        if (!guid.isEmpty())
            targets.append(guid);
    }
    // std::unique only removes neighbours, hence the sort. Repeated GUIDs would otherwise each use
    // up a parameter.
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    // The extra one is the chat id in parameter 1, which leaves room for 32765 distinct targets.
    if (targets.isEmpty() || targets.size() + 1 > kMaxParameters)
        return events;
    const int count = int(targets.size());
    auto fallback = [&]() -> QByteArray {
        // If the columns cannot be listed, every lookup below is false and the result is the empty
        // statement.
        const std::optional<QStringList> columns = db.tableColumns(QStringLiteral("message"));
        auto has = [&](const char *name) {
            return columns && columns->contains(QLatin1String(name), Qt::CaseInsensitive);
        };
        if (!has("associated_message_guid"))
            return {};
        return IMessageTranscriptStatements::tapbacks(count, has("associated_message_emoji"));
    };
    auto bind = [&](SqliteStatement &statement) {
        if (!statement.bindInt64(1, chatID))
            return false;
        // Targets start at parameter 2, matching the numbering the statement gives its VALUES
        // list: three targets take 2, 3 and 4.
        for (qsizetype i = 0; i < targets.size(); ++i) {
            if (!statement.bindText(int(i + 2), targets[i]))
                return false;
        }
        return true;
    };
    auto onRow = [&](const SqliteStatement &row) {
        std::optional<QString> target = row.columnText(1);
        if (!target)
            return;
        IMessageTranscriptReader::TapbackEvent event;
        event.associatedMessageType = row.columnInt(0);
        event.targetGUID = *target;
        const qint64 date = row.columnInt64(2);
        event.sentAt = AppleDate::toDateTime(date);
        // QDateTime holds whole milliseconds; the seconds value can still order events that fall
        // within the same one.
        event.sentAtSeconds = AppleDate::toUnixSeconds(date);
        event.fromMe = row.columnInt(3) == 1;
        const Sender sender = senderOf(event.fromMe, row.columnText(4), resolver);
        event.senderHandle = sender.handle;
        event.senderName = sender.name;
        event.emoji = row.columnText(5);
        events.append(event);
    };
    if (SqliteRetryingRead::run(db, IMessageTranscriptStatements::tapbacks(count, true), fallback, bind,
            onRow, [&] { events.clear(); })
        == SqliteRetryingRead::Outcome::Partial)
        partial = true;
    return events;
}

} // namespace

QString IMessageTranscriptReader::bodyText(
    const std::optional<QString> &text, const std::optional<QByteArray> &attributedBody)
{
    QString body;
    // The choice is made before trimming: text of only spaces is still used, and gives an empty
    // body.
    if (text && !text->isEmpty())
        body = *text;
    else if (const std::optional<QString> decoded = AttributedBodyDecoder::decode(attributedBody))
        body = *decoded;
    // Removed before trimming, so that spaces around the character go too and a message holding
    // only an inline attachment gets an empty body.
    body.remove(QChar(0xFFFC));
    return body.trimmed();
}

// Before any rows exist, a failure returns at once with its status; later trouble only lowers the
// status to Partial. The page can hold fewer messages than the limit, because rows are filtered,
// or more, because the last instant is completed.
IMessageTranscriptRead IMessageTranscriptReader::loadIMessageContext(
    qint64 chatID, int limit, std::optional<qint64> before)
{
    IMessageTranscriptRead read;
    // SQLite reads a negative limit as none at all.
    limit = std::max(limit, 0);
    const QString path = AppStoragePaths::messagesDatabasePath();
    if (!QFileInfo::exists(path)) {
        read.status = ChatDbReadStatus::NoDatabase;
        return read;
    }
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
    if (!db) {
        read.status = ChatDbReadStatus::Unreadable;
        return read;
    }

    QList<PageRow> rows;
    // Stays unset while the statement for the current schema prepares. Once the fallback has run,
    // the instant statement reuses what it found.
    std::optional<IMessageTranscriptStatements::Schema> schema;
    auto fallback = [&] {
        schema = ChatDbSchema::of(*db);
        return IMessageTranscriptStatements::page(before.has_value(), *schema);
    };
    // The cursor is bound twice because the statement checks both the join row's date and the
    // message's own. Without a cursor both must be NULL, or the statement returns no rows. The
    // reference statement takes its four parameters in this same order.
    auto bindPage = [&](SqliteStatement &statement) {
        const bool cursor = before ? statement.bindInt64(2, *before) && statement.bindInt64(3, *before)
                                   : statement.bindNull(2) && statement.bindNull(3);
        return statement.bindInt64(1, chatID) && cursor && statement.bindInt(4, limit);
    };
    read.status = chatDbReadStatus(SqliteRetryingRead::run(
        *db, IMessageTranscriptStatements::page(before.has_value()), fallback, bindPage,
        [&](const SqliteStatement &row) { rows.append(readPageRow(row)); }, [&] { rows.clear(); }));
    if (read.status == ChatDbReadStatus::Unreadable)
        return read;

    // Taken before the boundary instant is completed, so rows added there are not counted. The
    // cursor is unaffected by that step, since the added rows share its date.
    read.rawRowCount = rows.size();
    if (!rows.isEmpty())
        read.nextCursor = rows.last().date;
    // Without the first test a limit of 0 would count as full and claim more rows on every call.
    const bool full = limit > 0 && rows.size() >= limit;
    read.hasMore = full || read.status == ChatDbReadStatus::Partial;

    // A full page may have stopped among messages of one instant; the next page starts strictly
    // before that instant, so the rest of it is read now.
    if (full && read.status == ChatDbReadStatus::Complete) {
        const qint64 boundary = rows.last().date;
        QList<PageRow> instant;
        auto bindInstant = [&](SqliteStatement &statement) {
            return statement.bindInt64(1, chatID) && statement.bindInt64(2, boundary);
        };
        const SqliteRetryingRead::Outcome outcome = runOnce(
            *db,
            IMessageTranscriptStatements::instant(schema.value_or(IMessageTranscriptStatements::Schema {})),
            bindInstant, [&](const SqliteStatement &row) { instant.append(readPageRow(row)); },
            [&] { instant.clear(); });
        if (outcome == SqliteRetryingRead::Outcome::Complete) {
            // The instant statement returns the whole instant, including rows already on the page,
            // so those go first to avoid doubles. With limit 3, dates 9, 8, 8 and a third message
            // at 8, both 8s are removed and three come back, making four rows. The page may empty
            // entirely when all its rows share one date.
            while (!rows.isEmpty() && rows.last().date == boundary)
                rows.removeLast();
            rows += instant;
        } else {
            // The rows already read stay on the page.
            read.status = ChatDbReadStatus::Partial;
        }
    }

    const ContactNameResolver resolver = ContactNameResolver::load();
    QList<ContextMessage> messages; // newest first until the end
    // Entry i of messages, dates and rowIDs describes the same message; a removal has to be made
    // in all three.
    QList<qint64> dates;
    QList<qint64> rowIDs;
    QList<qint64> attachmentRequest;
    for (const PageRow &row : rows) {
        // Tapback rows use up the limit and move the cursor but are not messages. They are read
        // again by target below, since a tapback and its message can lie on different pages.
        if (row.associatedMessageType && isTapbackType(*row.associatedMessageType))
            continue;
        const QString body = bodyText(row.text, row.attributedBody);
        // An empty body is let through for now when attachments are flagged; whether any are
        // visible is only known after they are read.
        if (body.isEmpty() && row.cacheHasAttachments != 1)
            continue;
        const bool fromMe = row.isFromMe == 1;
        const Sender sender = senderOf(fromMe, row.handle, resolver);
        ContextMessage message;
        message.guid = row.guid;
        message.message_id = row.guid;
        message.from_me = fromMe;
        message.sender_handle = sender.handle;
        message.sender_name = sender.name;
        if (!body.isEmpty())
            message.body = body;
        message.sent_at = isoTime(row.date);
        // Received messages get neither time, and a stored value of 0 or less leaves the field
        // unset.
        if (fromMe) {
            if (row.dateDelivered > 0)
                message.deliveredAt = AppleDate::toDateTime(row.dateDelivered);
            if (row.dateRead > 0)
                message.readAt = AppleDate::toDateTime(row.dateRead);
        }
        messages.append(message);
        dates.append(row.date);
        rowIDs.append(row.rowID);
        if (row.cacheHasAttachments == 1)
            attachmentRequest.append(row.rowID);
    }

    bool partial = false;
    if (!attachmentRequest.isEmpty()) {
        const QHash<qint64, QList<MessageAttachmentRef>> attachments
            = readAttachments(*db, attachmentRequest, partial);
        // Walks backwards so that a removal does not shift the entries still to be visited.
        for (qsizetype i = messages.size() - 1; i >= 0; --i) {
            const auto found = attachments.constFind(rowIDs[i]);
            if (found != attachments.constEnd())
                messages[i].attachments = *found;
            // Drops a message whose flagged attachments all turned out hidden or absent, leaving
            // nothing to show.
            if (!messages[i].body && messages[i].attachments.isEmpty()) {
                messages.removeAt(i);
                dates.removeAt(i);
                rowIDs.removeAt(i);
            }
        }
    }

    QList<QString> guids;
    for (const ContextMessage &message : messages) {
        if (message.guid)
            guids.append(*message.guid);
    }
    const QHash<QString, QList<MessageReaction>> reactions
        = foldTapbacks(readTapbacks(*db, chatID, guids, resolver, partial));
    // Tested only after both secondary reads, as either may have raised the flag.
    if (partial)
        read.status = ChatDbReadStatus::Partial;

    read.messages.reserve(messages.size());
    read.rawDates.reserve(messages.size());
    // Reverses the page to oldest first. Messages are moved out, so the local list must not be
    // read afterwards.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        ContextMessage &message = messages[i];
        if (message.guid) {
            const auto found = reactions.constFind(*message.guid);
            if (found != reactions.constEnd())
                message.reactions = *found;
        }
        read.messages.append(std::move(message));
        read.rawDates.append(dates[i]);
    }
    return read;
}

QHash<qint64, QList<MessageAttachmentRef>> IMessageTranscriptReader::loadAttachmentRefs(
    SqliteDatabase &db, const QList<qint64> &messageRowIDs)
{
    bool partial = false;
    return readAttachments(db, messageRowIDs, partial);
}

QList<IMessageTranscriptReader::TapbackEvent> IMessageTranscriptReader::loadTapbackEventsForTargets(
    SqliteDatabase &db, qint64 chatID, const QList<QString> &targetGUIDs, const ContactNameResolver &resolver)
{
    bool partial = false;
    return readTapbacks(db, chatID, targetGUIDs, resolver, partial);
}

std::optional<QString> IMessageTranscriptReader::tapbackTargetGUID(const QString &stored)
{
    qsizetype start = 0;
    qsizetype end = stored.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(stored[start]))
        ++start;
    while (end > start && blank(stored[end - 1]))
        --end;
    const QString text = stored.mid(start, end - start);
    if (text.isEmpty())
        return std::nullopt;
    QString target;
    if (text.startsWith(QLatin1String("bp:"))) {
        target = text.mid(3);
    } else if (text.startsWith(QLatin1String("p:"))) {
        // Only the first slash separates the part, as in the SQL: "p:0/ABC" gives "ABC" and
        // "p:1/A/B" gives "A/B".
        const qsizetype slash = text.indexOf(QLatin1Char('/'));
        target = slash < 0 ? text : text.mid(slash + 1);
    } else {
        target = text;
    }
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

QHash<QString, QList<MessageReaction>> IMessageTranscriptReader::foldTapbacks(
    const QList<TapbackEvent> &events)
{
    // Insertion order is kept so that the result does not depend on hashing.
    QHash<ReactionKey, qsizetype> index;
    // Points into the caller's list, which must stay unchanged during the fold; index gives each
    // key's position here.
    QList<std::pair<ReactionKey, const TapbackEvent *>> standing;
    for (const TapbackEvent &event : events) {
        const std::optional<MessageReaction::Kind> kind = kindOf(event.associatedMessageType);
        if (!kind)
            continue;
        const std::optional<QString> target = tapbackTargetGUID(event.targetGUID);
        if (!target)
            continue;
        // Senders with neither handle nor name share the empty reactor, so their reactions of one
        // kind to one message count as one.
        const QString reactor = event.fromMe ? QStringLiteral("me")
            : event.senderHandle             ? *event.senderHandle
                                             : event.senderName.value_or(QString());
        ReactionKey key { *target, reactor, *kind };
        const auto found = index.constFind(key);
        if (found == index.constEnd()) {
            index.insert(key, standing.size());
            standing.append({ key, &event });
            continue;
        }
        const TapbackEvent *kept = standing[*found].second;
        // The outcome does not depend on whether a placement or its removal comes first in the
        // input. With 2001 and 3001 both at second 100, a removal seen second replaces the
        // placement, and a placement seen second is not later, so the removal stays.
        if (event.sentAtSeconds > kept->sentAtSeconds
            || (event.sentAtSeconds == kept->sentAtSeconds && isRemoval(event.associatedMessageType)))
            standing[*found].second = &event;
    }

    QHash<QString, QList<MessageReaction>> map;
    for (const auto &[key, event] : standing) {
        // Removals are dropped only now; skipping them during the fold would let the older
        // placement stand.
        if (isRemoval(event->associatedMessageType))
            continue;
        MessageReaction reaction;
        reaction.kind = key.kind;
        reaction.from_me = event->fromMe;
        if (!event->fromMe) {
            reaction.sender_handle = event->senderHandle;
            reaction.sender_name = event->senderName;
        }
        reaction.sent_at = IsoDate::format(event->sentAt);
        if (event->emoji && !event->emoji->trimmed().isEmpty())
            reaction.emoji = event->emoji;
        map[key.target].append(reaction);
    }
    for (auto it = map.begin(); it != map.end(); ++it)
        it.value() = sortedReactions(std::move(it.value()));
    return map;
}

QList<MessageReaction> IMessageTranscriptReader::sortedReactions(QList<MessageReaction> reactions)
{
    // Times compare as formatted text and kinds by their toString form, not by enum value. Absent
    // fields count as empty and sort first, so the user's own reaction precedes others equal in
    // time, kind and emoji.
    auto keyOf = [](const MessageReaction &r) {
        return std::make_tuple(r.sent_at.value_or(QString()), toString(r.kind), r.emoji.value_or(QString()),
            r.sender_handle.value_or(QString()), r.sender_name.value_or(QString()));
    };
    std::stable_sort(reactions.begin(), reactions.end(),
        [&](const MessageReaction &a, const MessageReaction &b) { return keyOf(a) < keyOf(b); });
    return reactions;
}

} // namespace zarvo
