#pragma once

#include "conversations/ContactNameResolver.h"
#include "conversations/RecentComposeThread.h"
#include "core/SqliteRetryingRead.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace zarvo {

// How a read of the Messages database ended.
enum class ChatDbReadStatus {
    Complete, // every row the statement had was read
    NoDatabase, // no file at the path: an empty result, the file is not created
    Unreadable, // the open or the preparation failed: an empty result
    // The database stayed busy or a step failed after a few brief retries: the rows read by the
    // last attempt are kept, but more may exist.
    Partial,
};

// How a retried read of the Messages database ended, as a read status.
[[nodiscard]] ChatDbReadStatus chatDbReadStatus(SqliteRetryingRead::Outcome outcome);

// One listed chat with the raw chat.db value of its newest message date, so that paging can go
// on from the exact integer rather than from a date rounded to the millisecond.
struct ChatDbThread {
    RecentComposeThread thread;
    qint64 rawLastDate = 0;
};

struct ChatDbListRead {
    QList<ChatDbThread> rows;
    // Rows the statement returned, before rows without a usable handle or repeating a handle or
    // a set of participants were dropped: a full page of raw rows means more may follow even
    // when fewer records survived.
    qsizetype rawRowCount = 0;
    // The raw newest-message date of the last row the statement returned, dropped or not.
    std::optional<qint64> lastRawDate;
    ChatDbReadStatus status = ChatDbReadStatus::Complete;

    [[nodiscard]] QList<RecentComposeThread> threads() const;
};

// The values of one one-to-one row of the list statements, as its columns give them.
struct ChatDbOneToOneValues {
    qint64 chatId = 0;
    std::optional<QString> displayName;
    std::optional<QString> handle;
    qint64 lastDate = 0;
    qint64 unread = 0;
    std::optional<qint64> lastFromMeDate;
    std::optional<QString> guid;
    std::optional<QString> service;
};

// The values of one group row.
struct ChatDbGroupValues {
    qint64 chatId = 0;
    std::optional<QString> displayName;
    std::optional<QString> identifier;
    qint64 lastDate = 0;
    qint64 unread = 0;
    std::optional<QString> handles; // joined with ","
    std::optional<QString> guid;
};

// Turns the rows of one list statement, in their order, into listed chats: counts the raw rows,
// drops rows without a usable handle (one-to-one) or with fewer than two people (groups) and
// rows repeating an earlier handle or set of people, and names the rest. The contact names are
// the given resolver's, else loaded at the first row.
class ChatDbRowCollector {
public:
    explicit ChatDbRowCollector(ChatDbListRead &read, const ContactNameResolver *resolver = nullptr);

    void add(const ChatDbOneToOneValues &row);
    void add(const ChatDbGroupValues &row);
    // Forgets the rows added so far (a read that starts over).
    void restart();

private:
    const ContactNameResolver &names();

    ChatDbListRead &m_read;
    const ContactNameResolver *m_given = nullptr;
    std::optional<ContactNameResolver> m_loaded;
    QSet<QString> m_seen;
};

struct ChatDbPreviewsRead {
    QHash<qint64, QString> previews; // chat row id -> preview text; no entry when none
    ChatDbReadStatus status = ChatDbReadStatus::Complete;
};

// The Messages (chat.db) conversation list readers. Each call opens its own read-only
// connection to <storage home>/Library/Messages/chat.db, runs one statement with bound
// parameters and closes it before returning; contact names are loaded once per call. A missing
// or unreadable database gives an empty result, never an error. Safe to call on any thread.
class IMessageListReader {
public:
    // The exclusive paging cursor for chat.db: nanoseconds since 2001, truncated toward zero.
    [[nodiscard]] static qint64 cursorFor(const QDateTime &before);

    // At most `limit` one-to-one chats whose newest message is older than `beforeRaw` (a raw
    // chat.db date; all when absent), newest first. Of several chats with the same handle
    // (letter case aside) only the newest is listed.
    [[nodiscard]] static ChatDbListRead loadIMessage(
        int limit, std::optional<qint64> beforeRaw = std::nullopt);
    // The same for group chats; of several chats with the same people only the newest.
    [[nodiscard]] static ChatDbListRead loadIMessageGroups(
        int limit, std::optional<qint64> beforeRaw = std::nullopt);
    // The one-to-one chats among the given row ids, newest first, without a limit. Group
    // chats and unknown ids give no row. An empty list does not touch the database.
    [[nodiscard]] static ChatDbListRead loadIMessageThreads(const QList<qint64> &chatIDs);
    // The preview text of the newest message with content of every chat.
    [[nodiscard]] static ChatDbPreviewsRead loadIMessagePreviews();
    // The same for the given chats only (the previews a page of rows needs).
    [[nodiscard]] static ChatDbPreviewsRead loadIMessagePreviews(const QList<qint64> &chatIDs);

    // "<highest message row id>:<unread messages from others>", "none" without a database,
    // "err" when it cannot be read.
    [[nodiscard]] static QString imessageFingerprint();

    // The preview text of one message row's values; empty when it has none.
    [[nodiscard]] static QString previewText(const std::optional<QString> &text,
        const std::optional<QByteArray> &attributedBody, std::optional<qint64> associatedMessageType,
        int cacheHasAttachments);
};

[[nodiscard]] QString toString(ChatDbReadStatus status);

} // namespace zarvo
