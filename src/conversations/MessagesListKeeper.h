#pragma once

#include "conversations/ConversationPageLoader.h"

#include <QMutex>
#include <memory>
#include <optional>

namespace zarvo {

// The Messages (chat.db) share of the conversation list read once and then kept up to date, on a
// connection that stays open for the run. What is kept: every chat row, its members and their
// handles, each chat's newest join row as the join table's date index gives it (its rank), the
// unread messages from others with their chats, and, for the chats a page showed, what their
// rows show (the newest message's date, the newest own message, names, the preview). A later
// page reads only what changed: the rows on the table pages the commits since wrote (taken from
// the database's write-ahead log) and the rows past the highest row ids kept, and then only the
// chats those rows belong to.
//
// A chat's rank is first its newest join row's date and is made exact (its newest message that
// exists) when the chat comes up for a page; the join table keeps its dates in step with the
// messages, so the exact date is never newer. Should it be, every chat of its kind is made exact.
//
// Everything is read again when the file was replaced or shrank, its schema changed, its log
// started over or cannot be followed, or message row ids went back. A database whose schema
// lacks the join table's dates or their index is not kept: its pages are the statements' own.
//
// Safe to call on any thread; calls are served one at a time.
class MessagesListKeeper {
public:
    MessagesListKeeper();
    ~MessagesListKeeper();
    MessagesListKeeper(const MessagesListKeeper &) = delete;
    MessagesListKeeper &operator=(const MessagesListKeeper &) = delete;

    // As ConversationPageLoader::loadPage.
    [[nodiscard]] ConversationPageRead loadPage(std::optional<qint64> beforeRaw, int pageSize);

    // How the last page read the database.
    enum class Read {
        Unchanged, // nothing was committed since the read before
        Changes, // only what was written since
        Whole, // everything, kept anew
        Statement, // the statements, nothing kept
    };
    [[nodiscard]] Read lastRead() const;

    // Closes the connection and forgets what was kept.
    void reset();

private:
    struct State;
    [[nodiscard]] bool refresh(const QString &path);

    mutable QMutex m_mutex;
    std::unique_ptr<State> m_state;
    Read m_lastRead = Read::Statement;
};

} // namespace zarvo
