#pragma once

#include "conversations/ContactNameResolver.h"
#include "conversations/IMessageListReader.h"
#include "models/ContextMessage.h"
#include "models/MessageAttachmentRef.h"
#include "models/MessageReaction.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

class SqliteDatabase;

// One page of a Messages chat's transcript.
struct IMessageTranscriptRead {
    // Oldest first.
    QList<ContextMessage> messages;
    // The stored chat.db date of each message, in step with `messages`: the exact cursor values.
    QList<qint64> rawDates;
    // Rows the page statement returned, tapbacks and rows without content included; a page that
    // ran to its limit may have older messages even when few rows became messages.
    qsizetype rawRowCount = 0;
    // More rows older than the page may exist: the statement ran to its limit, or the read
    // ended early.
    bool hasMore = false;
    // The stored date of the oldest row the statement returned, message or not: the cursor for
    // the next older page. None for an empty read.
    std::optional<qint64> nextCursor;
    ChatDbReadStatus status = ChatDbReadStatus::Complete;
};

// Reads pages of one chat from <storage home>/Library/Messages/chat.db: message bodies (the
// attributedBody text when `text` is empty), senders with contact names, the delivery and read
// times of the user's own messages, visible attachments and the tapbacks placed on each message,
// folded into their current state. Each call opens its own read-only connection and closes it
// before returning; contact names are loaded once per page. A missing or unreadable database
// gives an empty page, never an error. Safe to call on any thread; blocking.
class IMessageTranscriptReader {
public:
    // One tapback row of the chat.
    struct TapbackEvent {
        qint64 associatedMessageType = 0;
        QString targetGUID; // associated_message_guid as stored, prefix included
        bool fromMe = false;
        std::optional<QString> senderHandle;
        std::optional<QString> senderName;
        QDateTime sentAt;
        // The stored date in seconds since 1970 at full precision: events are ordered by it.
        double sentAtSeconds = 0;
        std::optional<QString> emoji;
    };

    // The messages of chat `chatID` older than `before` (a stored chat.db date, exclusive; the
    // newest when absent), at most `limit` rows of the chat read. A page never ends inside one
    // instant: when the last row read shares its date with further rows, those rows are read too,
    // so that the exclusive cursor of the next page loses none of them.
    [[nodiscard]] static IMessageTranscriptRead loadIMessageContext(
        qint64 chatID, int limit, std::optional<qint64> before = std::nullopt);

    // The attachment rows of the given messages that are not hidden, per message in attachment
    // row order. An empty request does not touch the database; a failed read gives nothing.
    [[nodiscard]] static QHash<qint64, QList<MessageAttachmentRef>> loadAttachmentRefs(
        SqliteDatabase &db, const QList<qint64> &messageRowIDs);

    // The tapbacks of the chat that target the given messages, newest first, however old or new.
    // Nothing when the database lacks associated_message_guid or the read fails.
    [[nodiscard]] static QList<TapbackEvent> loadTapbackEventsForTargets(SqliteDatabase &db, qint64 chatID,
        const QList<QString> &targetGUIDs, const ContactNameResolver &resolver);

    // The GUID a stored target names: "bp:<guid>", "p:<part>/<guid>" or the bare GUID, after
    // trimming spaces and tabs; "p:" without "/" names the whole text. None for blank text or a
    // prefix with nothing after it.
    [[nodiscard]] static std::optional<QString> tapbackTargetGUID(const QString &stored);

    // The current reactions per target GUID, each list in reaction order: per target, reactor and
    // kind the latest event stands (a removal wins a tie), and standing removals give nothing.
    [[nodiscard]] static QHash<QString, QList<MessageReaction>> foldTapbacks(
        const QList<TapbackEvent> &events);

    // Ascending by time, kind, emoji, sender handle and sender name; stable.
    [[nodiscard]] static QList<MessageReaction> sortedReactions(QList<MessageReaction> reactions);

    // The message body of one row: `text` when it is not empty, else the attributedBody text;
    // object replacement characters removed, trimmed.
    [[nodiscard]] static QString bodyText(
        const std::optional<QString> &text, const std::optional<QByteArray> &attributedBody);
};

} // namespace zarvo
