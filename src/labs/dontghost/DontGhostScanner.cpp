/*
 * Finds conversations the user may want to answer or pick up again, from the iMessage and WhatsApp
 * stores, and turns them into suggestions. A fresh load lists recent chats, reads each transcript
 * oldest first, then applies candidate selection, the relationship and transactional gates and the
 * scoring, in that order. Hydration starts from cached rows instead and keeps a row only while its
 * newest message still has the cached time. The iMessage paths end by comparing each suggestion
 * with the person's latest activity, and hydrate passes the joined platforms through the same
 * comparison. The contact resolver is loaded once per load or hydration and handed down.
 */
#include "labs/dontghost/DontGhostScanner.h"

#include "conversations/AttributedBodyDecoder.h"
#include "conversations/BusinessFilter.h"
#include "conversations/TapbackText.h"
#include "core/AppleDate.h"
#include "core/SqliteDatabase.h"
#include "core/SqliteRetryingRead.h"
#include "labs/dontghost/DontGhostDateText.h"
#include "labs/dontghost/DontGhostStatements.h"
#include "whatsapp/WhatsAppRPCMethods.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace zarvo::DontGhostScanner {

namespace {

using namespace DontGhostHeuristics;

// The left join keeps threads that have no contacts row, and COALESCE then reports them as not
// business. recentWhatsAppOneToOneThreads reads the columns by position, so their order must match
// its indexes 0 to 4.
const QByteArray kWhatsAppThreadsSql = "SELECT t.thread_jid,\n"
                                       "       t.display_name,\n"
                                       "       c.display_name,\n"
                                       "       c.push_name,\n"
                                       "       COALESCE(c.is_business, 0)\n"
                                       "FROM threads t\n"
                                       "LEFT JOIN contacts c ON c.jid = t.thread_jid\n"
                                       "WHERE t.is_group = 0\n"
                                       "ORDER BY t.last_message_ts DESC\n"
                                       "LIMIT ?";

// Unicode's placeholder for an embedded object. Both loaders strip it before trimming, so a
// message holding nothing else counts as empty.
const QChar kObjectReplacement(0xFFFC);

QString trimmedOrEmpty(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

// One read with the core's brief retry of a busy database: anything short of a complete read
// fails the read, so a short result never passes for a whole one.
std::optional<DontGhostError> read(SqliteDatabase &db, const QByteArray &sql,
    const std::function<bool(SqliteStatement &)> &bind, const std::function<void(const SqliteStatement &)> &onRow,
    const std::function<void()> &onRestart)
{
    // The retry may start the query over after rows were already delivered. Each caller's
    // onRestart therefore clears its container, as the rows of the abandoned attempt would
    // otherwise appear twice.
    const SqliteRetryingRead::Outcome outcome
        = SqliteRetryingRead::run(db, sql, [sql] { return sql; }, bind, onRow, onRestart);
    if (outcome == SqliteRetryingRead::Outcome::Complete)
        return std::nullopt;
    // The outcome decides that the read failed; the message only describes it. A partial read
    // without a message is reported as a lock, and an empty message in the other cases becomes
    // "unknown", so the error text is never blank.
    QString message = db.lastError().message;
    if (outcome == SqliteRetryingRead::Outcome::Partial && message.isEmpty())
        message = QStringLiteral("database is locked");
    if (message.isEmpty())
        message = QStringLiteral("unknown");
    return DontGhostError::sqlitePrepare(message);
}

DontGhostResult<SqliteDatabase> openDatabase(const QString &path)
{
    SqliteResult<SqliteDatabase> opened = SqliteDatabase::openReadOnly(path);
    if (!opened) {
        const QString message = opened.error().message;
        return DontGhostError::sqliteOpen(message.isEmpty() ? QStringLiteral("unknown") : message);
    }
    return std::move(opened.value());
}

DontGhostResult<SqliteDatabase> openChatDatabase(const Environment &env)
{
    // Checked before opening so that an absent file gets its own error instead of a general open
    // failure.
    if (!QFileInfo::exists(env.paths.chatDatabase()))
        return DontGhostError::chatDbMissing();
    return openDatabase(env.paths.chatDatabase());
}

DontGhostSuggestion build(qint64 threadID, Platform platform, const QString &name, const QString &handle,
    const CandidateSelection &selection, const QList<DontGhostMessage> &messages, const DontGhostScore &score)
{
    DontGhostSuggestion s;
    s.threadID = threadID;
    s.platform = platform;
    s.displayName = name;
    s.handle = handle;
    s.lastInboundAt = selection.lastInboundAt;
    s.lastMessageAt = selection.lastMessageAt;
    s.messages = messages;
    s.kind = selection.kind;
    s.reason = score.reason;
    s.confidence = score.confidence;
    return s;
}

// Only the follow-up score takes the saved-contact flag into account; an owed reply is scored from
// the messages and the time alone.
DontGhostScore scoreFor(const CandidateSelection &selection, const QList<DontGhostMessage> &messages,
    bool isSavedContact, const QDateTime &now)
{
    return selection.kind == DontGhostKind::FollowUp ? scoreFollowUp(messages, isSavedContact, now)
                                                     : scoreOwedReply(messages, now);
}

} // namespace

std::optional<QString> decodeAttributedBody(const std::optional<QByteArray> &bytes)
{
    return AttributedBodyDecoder::decode(bytes);
}

std::optional<QString> tapbackFallback(std::optional<qint64> type)
{
    return TapbackText::fallback(type);
}

DontGhostResult<QList<ChatRow>> recentOneToOneChats(
    SqliteDatabase &db, const DontGhostContactResolver &resolver, const std::optional<ChatDbSchema> &schema)
{
    QList<ChatRow> rows;
    const auto failure = read(
        db, DontGhostStatements::recentChats(schema ? *schema : ChatDbSchema::of(db)),
        [](SqliteStatement &s) { return s.bindInt(1, kChatLimit); },
        [&](const SqliteStatement &s) {
            // A row without a handle is skipped, since the handle is needed for the name lookup
            // and later for the identity key.
            const std::optional<QString> handle = s.columnText(2);
            if (!handle)
                return;
            ChatRow row;
            row.id = s.columnInt64(0);
            row.handle = *handle;
            const QString own = trimmedOrEmpty(s.columnText(1));
            // The resolver's name wins over the chat's own display name, which wins over the bare
            // handle. Only a resolver hit marks the chat as a saved contact: a chat titled "Ana"
            // with an unresolved handle shows "Ana" but stays unsaved.
            if (const std::optional<QString> contact = resolver.resolve(*handle)) {
                row.name = *contact;
                row.isSavedContact = true;
            } else {
                row.name = own.isEmpty() ? *handle : own;
            }
            rows.append(row);
        },
        [&] { rows.clear(); });
    if (failure)
        return *failure;
    return rows;
}

DontGhostResult<ActivityMap> latestIMessageActivityByIdentity(
    SqliteDatabase &db, const DontGhostContactResolver &resolver, const std::optional<ChatDbSchema> &schema)
{
    ActivityMap map;
    const auto failure = read(
        db, DontGhostStatements::latestActivity(schema ? *schema : ChatDbSchema::of(db)), {},
        [&](const SqliteStatement &s) {
            const std::optional<QString> handle = s.columnText(0);
            if (!handle)
                return;
            const QDateTime date = AppleDate::toDateTime(s.columnInt64(1));
            // The key is built from the resolved name, or from the handle standing in for it,
            // together with the handle. Suggestions are looked up with the same function, so both
            // sides must choose the name in the same way to meet.
            const QString name = resolver.resolve(*handle).value_or(*handle);
            const QString key = contactIdentityKey(name, *handle);
            // Several handles can lead to one key, and the rows come in no set order, so the later
            // date has to be kept explicitly.
            const auto it = map.find(key);
            if (it == map.end() || *it < date)
                map.insert(key, date);
        },
        [&] { map.clear(); });
    if (failure)
        return *failure;
    return map;
}

DontGhostResult<QList<DontGhostMessage>> loadMessages(SqliteDatabase &db, qint64 chatID,
    const DontGhostContactResolver &resolver, const std::optional<ChatDbSchema> &schema)
{
    QList<DontGhostMessage> newestFirst;
    const auto failure = read(
        db, DontGhostStatements::transcript(schema ? *schema : ChatDbSchema::of(db)),
        [chatID](SqliteStatement &s) { return s.bindInt64(1, chatID) && s.bindInt(2, kTranscriptLimit); },
        [&](const SqliteStatement &s) {
            DontGhostMessage m;
            m.id = s.columnInt64(0);
            m.sentAt = AppleDate::toDateTime(s.columnInt64(1));
            m.fromMe = s.columnInt64(2) == 1;
            QString text = s.columnText(3).value_or(QString());
            // The attributed body is decoded only when the text column is NULL or empty.
            // Placeholder removal and trimming come afterwards, so they apply to either source.
            if (text.isEmpty())
                text = decodeAttributedBody(s.columnBlob(4)).value_or(QString());
            text.remove(kObjectReplacement);
            text = text.trimmed();
            if (text.isEmpty()) {
                // A NULL type is passed on as no value, which keeps it apart from a stored 0.
                const std::optional<qint64> type
                    = s.isNull(6) ? std::nullopt : std::optional<qint64>(s.columnInt64(6));
                text = tapbackFallback(type).value_or(QString());
            }
            // The row has already counted towards the query's limit, so a transcript can hold
            // fewer than 32 messages even in a longer chat.
            if (text.isEmpty())
                return;
            m.body = text;
            // The sender of an inbound message gets whatever the resolver returns; the raw handle
            // is not put in its place here.
            if (m.fromMe)
                m.senderName = QStringLiteral("You");
            else if (const std::optional<QString> sender = s.columnText(5))
                m.senderName = resolver.resolve(*sender);
            newestFirst.append(m);
        },
        [&] { newestFirst.clear(); });
    if (failure)
        return *failure;
    // The query reads newest first so that its limit keeps the latest messages. Callers need the
    // opposite order: resolveCachedTail, for one, takes the last element as the newest.
    std::reverse(newestFirst.begin(), newestFirst.end());
    return newestFirst;
}

QList<DontGhostSuggestion> suggestionsExcludingStaleIdentityActivity(
    const QList<DontGhostSuggestion> &suggestions, const ActivityMap &latestActivityByIdentity)
{
    QList<DontGhostSuggestion> fresh;
    QList<QString> keys;
    for (const DontGhostSuggestion &s : suggestions) {
        const QString key = contactIdentityKey(s.displayName, s.handle);
        const auto it = latestActivityByIdentity.constFind(key);
        // The difference is positive when the person's activity is later than the suggestion. With
        // a last message at 10:00:00, activity at 10:01:00 is exactly 60000 ms away and the
        // suggestion stays; one millisecond more drops it. A person missing from the map is kept.
        if (it != latestActivityByIdentity.constEnd() && s.lastMessageAt.msecsTo(*it) > kStaleActivitySeconds * 1000)
            continue;
        fresh.append(s);
    }
    // Sorting must come before the second loop, because the first suggestion seen for a key is the
    // one that survives.
    sortByRecency(fresh);
    QList<DontGhostSuggestion> kept;
    QSet<QString> seen;
    for (const DontGhostSuggestion &s : fresh) {
        const QString key = contactIdentityKey(s.displayName, s.handle);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(s);
    }
    return kept;
}

DontGhostResult<QList<DontGhostSuggestion>> loadIMessageCandidates(const Environment &env, bool aiEnabled)
{
    DontGhostResult<SqliteDatabase> opened = openChatDatabase(env);
    if (!opened)
        return *opened.error;
    SqliteDatabase &db = *opened.value;
    const DontGhostContactResolver resolver = DontGhostContactResolver::load(env.paths.contactsCache());
    const ChatDbSchema schema = ChatDbSchema::of(db);
    // This covers all chats of a handle, not just the recent one-to-one chats listed below, and
    // the query does not filter by chat style. A newer message in another chat can therefore make
    // a suggestion stale.
    DontGhostResult<ActivityMap> activity = latestIMessageActivityByIdentity(db, resolver, schema);
    if (!activity)
        return *activity.error;
    DontGhostResult<QList<ChatRow>> chats = recentOneToOneChats(db, resolver, schema);
    if (!chats)
        return *chats.error;

    QList<DontGhostSuggestion> kept;
    for (const ChatRow &chat : *chats.value) {
        // Tested before the transcript is loaded, which spares a query for each business chat.
        if (BusinessFilter::looksLikeBusiness(chat.handle, chat.name))
            continue;
        DontGhostResult<QList<DontGhostMessage>> messages = loadMessages(db, chat.id, resolver, schema);
        // A failed transcript read abandons the whole load, so the caller gets an error and not a
        // list with silent gaps.
        if (!messages)
            return *messages.error;
        const std::optional<CandidateSelection> selection = selectCandidate(*messages.value, env.now);
        if (!selection)
            continue;
        if (!passesRelationshipGate(chat.isSavedContact, *messages.value)
            || looksLikeTransactionalThread(*messages.value))
            continue;
        const DontGhostScore score = scoreFor(*selection, *messages.value, chat.isSavedContact, env.now);
        // With AI on, candidates below the on-device threshold are kept along with their score;
        // with AI off, that threshold is final.
        if (!aiEnabled && !score.shouldSurface)
            continue;
        kept.append(build(chat.id, Platform::IMessage, chat.name, chat.handle, *selection, *messages.value, score));
    }
    return suggestionsExcludingStaleIdentityActivity(kept, *activity.value);
}

DontGhostResult<QList<WhatsAppThreadRow>> recentWhatsAppOneToOneThreads(
    SqliteDatabase &db, const DontGhostContactResolver &resolver)
{
    QList<WhatsAppThreadRow> rows;
    const auto failure = read(
        db, kWhatsAppThreadsSql, [](SqliteStatement &s) { return s.bindInt(1, kChatLimit); },
        [&](const SqliteStatement &s) {
            const std::optional<QString> jid = s.columnText(0);
            if (!jid)
                return;
            WhatsAppThreadRow row;
            row.jid = *jid;
            const std::optional<QString> contact = resolver.resolve(*jid);
            const QString contactName = trimmedOrEmpty(s.columnText(2));
            // In order of preference: the resolver's name, the contacts table's display name, the
            // thread's display name, the push name and the JID. The first that is not blank wins,
            // so with no contact, a blank contacts name and a thread called " Ana ", the row is
            // named "Ana".
            const QString candidates[] = { contact.value_or(QString()), contactName, trimmedOrEmpty(s.columnText(1)),
                trimmedOrEmpty(s.columnText(3)), jid->trimmed() };
            for (const QString &c : candidates) {
                if (!c.isEmpty()) {
                    row.name = c;
                    break;
                }
            }
            // Reached only when the JID itself is blank after trimming; the untrimmed value is
            // then used.
            if (row.name.isEmpty())
                row.name = *jid;
            row.isBusiness = s.columnInt64(4) == 1;
            // A name from the resolver or the contacts table counts as saved. A thread display
            // name or push name does not, even when it supplies the label shown.
            row.isSavedContact = contact.has_value() || !contactName.isEmpty();
            rows.append(row);
        },
        [&] { rows.clear(); });
    if (failure)
        return *failure;
    return rows;
}

bool looksUndecodable(const QString &text)
{
    // Also keeps the division below from running with zero code points.
    if (text.isEmpty())
        return false;
    // Counting code points and not UTF-16 units makes an emoji outside the basic plane weigh one
    // instead of two.
    const QList<uint> points = text.toUcs4();
    const auto bad = std::count_if(points.begin(), points.end(), [](uint cp) {
        return cp == 0xFFFD || (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || (cp >= 0x7F && cp <= 0x9F);
    });
    // Counted as bad are the replacement character, control characters other than tab and line
    // breaks, and the range 0x7F to 0x9F. In a text of 20 code points, 3 bad ones give 0.15 and
    // reject it, while 2 give 0.10 and pass.
    return double(bad) / double(points.size()) >= 0.15;
}

qint64 stablePositiveID(const QString &text)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : text.toUtf8()) {
        // The cast through quint8 keeps bytes of 0x80 and above from being sign-extended where
        // char is signed, which would change the hash. The multiplication is meant to wrap at 64
        // bits.
        hash ^= quint64(quint8(byte));
        hash *= 1099511628211ULL;
    }
    // The mask limits the result to 0 through 1073741823, so it also fits a 32-bit signed integer.
    // Distinct texts can share a value.
    return qint64(hash & 0x3FFFFFFFULL);
}

qint64 whatsAppThreadID(const QString &jid)
{
    // Negating the hash keeps these ids away from the positive row ids that iMessage suggestions
    // use. The id depends on the JID alone, so a thread has the same one in every scan.
    return -stablePositiveID(QStringLiteral("whatsapp:") + jid);
}

WhatsAppRPCClient::RPCOutcome<QList<DontGhostMessage>> loadWhatsAppMessages(const Environment &env,
    const QString &threadJID, const QString &displayName, const DontGhostContactResolver &resolver)
{
    using Outcome = WhatsAppRPCClient::RPCOutcome<QList<DontGhostMessage>>;
    // More messages are fetched than are kept, because some have no usable body. If 20 of 64 are
    // dropped, 44 remain and the loop stops at 32. It treats the service's order as newest first,
    // so stopping early loses the oldest ones.
    auto fetched = WhatsAppRPCClient::getThreadMessagesSync(threadJID, kWhatsAppFetchLimit, env.whatsApp);
    if (!fetched)
        return Outcome::failure(*fetched.error);
    QList<DontGhostMessage> newestFirst;
    for (const auto &message : *fetched.value) {
        if (!message.body)
            continue;
        QString body = *message.body;
        body.remove(kObjectReplacement);
        body = body.trimmed();
        if (body.isEmpty() || looksUndecodable(body))
            continue;
        DontGhostMessage m;
        m.id = stablePositiveID(message.messageID);
        m.fromMe = message.fromMe;
        // An inbound message without a resolvable sender falls back to the thread's display name,
        // which fits because these are one-to-one threads.
        if (message.fromMe)
            m.senderName = QStringLiteral("You");
        else if (message.senderJID && resolver.resolve(*message.senderJID))
            m.senderName = resolver.resolve(*message.senderJID);
        else
            m.senderName = displayName;
        m.body = body;
        m.sentAt = QDateTime::fromMSecsSinceEpoch(message.ts, Qt::UTC);
        newestFirst.append(m);
        if (newestFirst.size() == kTranscriptLimit)
            break;
    }
    std::reverse(newestFirst.begin(), newestFirst.end());
    return Outcome::success(newestFirst);
}

DontGhostResult<QList<DontGhostSuggestion>> loadWhatsAppCandidates(const Environment &env, bool aiEnabled)
{
    const QString path = env.paths.whatsAppDatabase();
    // Having no WhatsApp database is a normal state and gives an empty result, whereas a missing
    // chat.db is an error on the iMessage side.
    if (!QFileInfo::exists(path))
        return QList<DontGhostSuggestion> {};
    DontGhostResult<SqliteDatabase> opened = openDatabase(path);
    if (!opened)
        return *opened.error;
    const DontGhostContactResolver resolver = DontGhostContactResolver::load(env.paths.contactsCache());
    DontGhostResult<QList<WhatsAppThreadRow>> threads = recentWhatsAppOneToOneThreads(*opened.value, resolver);
    if (!threads)
        return *threads.error;

    QList<DontGhostSuggestion> kept;
    for (const WhatsAppThreadRow &thread : *threads.value) {
        if (thread.isBusiness || BusinessFilter::looksLikeBusiness(thread.jid, thread.name))
            continue;
        auto messages = loadWhatsAppMessages(env, thread.jid, thread.name, resolver);
        if (!messages) {
            // An unavailable service would fail for the remaining threads as well, so the loop
            // ends and returns what it has gathered. Any other error costs just this one thread.
            if (messages.error->isServiceUnavailable())
                break;
            continue;
        }
        const std::optional<CandidateSelection> selection = selectCandidate(*messages.value, env.now);
        if (!selection)
            continue;
        if (!passesRelationshipGate(thread.isSavedContact, *messages.value)
            || looksLikeTransactionalThread(*messages.value))
            continue;
        DontGhostScore score = scoreFor(*selection, *messages.value, thread.isSavedContact, env.now);
        if (!aiEnabled && !score.shouldSurface)
            continue;
        // Only the displayed reason changes, and only when the score carries the generic
        // unanswered text. Kind and confidence stay as scored.
        if (selection->kind == DontGhostKind::OwedReply && score.reason == QLatin1String(kUnansweredReason))
            score.reason = QString::fromLatin1(kWhatsAppUnansweredReason);
        kept.append(build(whatsAppThreadID(thread.jid), Platform::WhatsApp, thread.name, thread.jid, *selection,
            *messages.value, score));
    }
    return kept;
}

QList<DontGhostSuggestion> deduplicateCrossPlatform(const QList<DontGhostSuggestion> &suggestions)
{
    if (suggestions.size() < 2)
        return suggestions;
    // The activity map is made from the suggestions themselves. For one person with cards at
    // 10:00:00 and 10:05:00 the older is dropped as stale; with cards at 10:00:00 and 10:00:45
    // both pass that test, and the one sorted first is kept.
    ActivityMap latest;
    for (const DontGhostSuggestion &s : suggestions) {
        const QString key = contactIdentityKey(s.displayName, s.handle);
        const auto it = latest.find(key);
        if (it == latest.end() || *it < s.lastMessageAt)
            latest.insert(key, s.lastMessageAt);
    }
    return suggestionsExcludingStaleIdentityActivity(suggestions, latest);
}

std::optional<CachedTail> resolveCachedTail(const DontGhostCachedSuggestion &row, const QList<DontGhostMessage> &messages)
{
    if (messages.isEmpty())
        return std::nullopt;
    const DontGhostMessage &newest = messages.last();
    // Times are compared in their formatted form, the same form the cached row stores. Once a
    // message with another time is the newest, the row no longer matches and is dropped.
    if (DontGhostDateText::format(newest.sentAt) != row.lastMessageKey)
        return std::nullopt;
    if (row.effectiveKind() == DontGhostKind::FollowUp) {
        if (!newest.fromMe)
            return std::nullopt;
        // A follow-up needs the user's message last and an earlier inbound one. For inbound 9:00,
        // own 9:05 and own 9:10 the tail is 9:00 and 9:10. If no inbound message lies within the
        // loaded transcript, the row is dropped.
        for (auto it = messages.crbegin(); it != messages.crend(); ++it)
            if (!it->fromMe)
                return CachedTail { it->sentAt, newest.sentAt };
        return std::nullopt;
    }
    if (newest.fromMe)
        return std::nullopt;
    // In an owed reply the newest message is itself the inbound one, so both times are equal.
    return CachedTail { newest.sentAt, newest.sentAt };
}

bool looksLikeRawHandleLabel(const QString &label)
{
    const QString text = label.trimmed().toLower();
    if (text.isEmpty() || text.contains(QLatin1Char('@')) || text.startsWith(QLatin1Char('+')))
        return true;
    // Five or more numeric characters make a label look like a phone number: "Team 2024" has four
    // and passes as a name, "555 0142" has seven and does not.
    return std::count_if(text.begin(), text.end(), [](QChar c) { return c.isNumber(); }) > 4;
}

namespace {

// Times and messages come from the current read, while reason, confidence and draft are carried
// over from the cache without scoring again.
DontGhostSuggestion fromRow(const DontGhostCachedSuggestion &row, Platform platform, const CachedTail &tail,
    const QList<DontGhostMessage> &messages)
{
    DontGhostSuggestion s;
    s.threadID = row.threadID;
    s.platform = platform;
    s.displayName = row.displayName;
    s.handle = row.handle;
    s.lastInboundAt = tail.lastInboundAt;
    s.lastMessageAt = tail.lastMessageAt;
    s.messages = messages;
    s.kind = row.effectiveKind();
    s.reason = row.reason;
    s.confidence = row.confidence;
    s.draftText = row.draftText;
    s.status = QString::fromLatin1(kCachedStatus);
    return s;
}

} // namespace

DontGhostResult<QList<DontGhostSuggestion>> hydrateIMessage(
    const Environment &env, const QList<DontGhostCachedSuggestion> &rows)
{
    // Returning before the database is opened lets a cache holding only WhatsApp rows load without
    // a chat.db.
    if (rows.isEmpty())
        return QList<DontGhostSuggestion> {};
    DontGhostResult<SqliteDatabase> opened = openChatDatabase(env);
    if (!opened)
        return *opened.error;
    SqliteDatabase &db = *opened.value;
    const DontGhostContactResolver resolver = DontGhostContactResolver::load(env.paths.contactsCache());
    const ChatDbSchema schema = ChatDbSchema::of(db);
    DontGhostResult<ActivityMap> activity = latestIMessageActivityByIdentity(db, resolver, schema);
    if (!activity)
        return *activity.error;
    QList<DontGhostSuggestion> kept;
    for (const DontGhostCachedSuggestion &row : rows) {
        DontGhostResult<QList<DontGhostMessage>> messages = loadMessages(db, row.threadID, resolver, schema);
        if (!messages)
            return *messages.error;
        const std::optional<CachedTail> tail = resolveCachedTail(row, *messages.value);
        if (!tail)
            continue;
        // The flag is derived again here, from either sign: a label that does not look like a raw
        // handle, or a handle the resolver knows now.
        const bool saved = !looksLikeRawHandleLabel(row.displayName) || resolver.resolve(row.handle).has_value();
        if (!passesRelationshipGate(saved, *messages.value))
            continue;
        kept.append(fromRow(row, Platform::IMessage, *tail, *messages.value));
    }
    return suggestionsExcludingStaleIdentityActivity(kept, *activity.value);
}

QList<DontGhostSuggestion> hydrateWhatsApp(const Environment &env, const QList<DontGhostCachedSuggestion> &rows)
{
    QList<DontGhostSuggestion> kept;
    if (rows.isEmpty())
        return kept;
    const DontGhostContactResolver resolver = DontGhostContactResolver::load(env.paths.contactsCache());
    for (const DontGhostCachedSuggestion &row : rows) {
        auto messages = loadWhatsAppMessages(env, row.handle, row.displayName, resolver);
        if (!messages) {
            if (messages.error->isServiceUnavailable())
                break;
            continue;
        }
        const std::optional<CachedTail> tail = resolveCachedTail(row, *messages.value);
        if (!tail)
            continue;
        // Stricter than the iMessage side: only a resolver hit counts as saved here, whatever the
        // cached display name looks like.
        if (!passesRelationshipGate(resolver.resolve(row.handle).has_value(), *messages.value))
            continue;
        kept.append(fromRow(row, Platform::WhatsApp, *tail, *messages.value));
    }
    return kept;
}

DontGhostResult<QList<DontGhostSuggestion>> hydrate(const Environment &env, const QList<DontGhostCachedSuggestion> &rows)
{
    if (rows.isEmpty())
        return QList<DontGhostSuggestion> {};
    QList<DontGhostCachedSuggestion> imessage;
    QList<DontGhostCachedSuggestion> whatsapp;
    // Every row that is not iMessage goes to the WhatsApp list.
    for (const DontGhostCachedSuggestion &row : rows)
        (row.effectivePlatform() == Platform::IMessage ? imessage : whatsapp).append(row);
    // A failure on this side fails the whole hydration. hydrateWhatsApp has no error to return, so
    // trouble there only shortens the list.
    DontGhostResult<QList<DontGhostSuggestion>> restored = hydrateIMessage(env, imessage);
    if (!restored)
        return *restored.error;
    QList<DontGhostSuggestion> joined = *restored.value;
    joined.append(hydrateWhatsApp(env, whatsapp));
    return deduplicateCrossPlatform(joined);
}

} // namespace zarvo::DontGhostScanner
