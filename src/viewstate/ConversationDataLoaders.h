#pragma once

#include "conversations/ConversationPagingPolicy.h"
#include "conversations/RecentComposeThread.h"
#include "models/ContextMessage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace zarvo {

// One page of a conversation's transcript. hasMore comes from the rows the database returned,
// before repeats were dropped and reactions folded into their messages, so a page made shorter by
// that folding is not mistaken for the start of the history.
struct TranscriptContextPage {
    QList<ContextMessage> messages;
    bool hasMore = false;
    // The stored time of the oldest row read, in the platform's cursor unit: the exclusive
    // start of the next older page. None when nothing was read.
    std::optional<qint64> nextCursor = std::nullopt;
    // The read met a busy or failing database and returned only part of its rows.
    bool partial = false;
};

// The database reads the Messages view state relies on. Each is synchronous and blocks its
// caller, so the view state calls them on worker threads only; they must not touch the view
// state or any other main-thread object. An unset function reads as nothing (no rows, no
// messages, an empty fingerprint).
struct ConversationDataLoaders {
    // At most `limit` transcript messages of a conversation row and of the rows folded into it,
    // merged into one page, older than the paging cursor `before` when given (none: the newest).
    // None when the transcript could not be read.
    std::function<std::optional<TranscriptContextPage>(
        const RecentComposeThread &thread, int limit, std::optional<qint64> before)>
        loadConsolidatedContext;

    // One page of the conversation list, newest first, older than `before` when given.
    std::function<ConversationPage(std::optional<QDateTime> before, qsizetype pageSize, bool includeWhatsApp)>
        loadPage;

    // A short text that changes whenever the databases gain a message or change an unread count.
    std::function<QString(bool includeWhatsApp)> dataFingerprint;
};

// How urgent a background job is: a transcript the user may open next, or a warm-up nobody waits
// for.
enum class BackgroundPriority { Default, Utility };

// Runs a job off the main thread. The view state's default hands it to the application's pool
// (utility jobs queue behind default ones); tests hand in one that runs jobs when told to.
using BackgroundRunner = std::function<void(BackgroundPriority priority, std::function<void()> job)>;

} // namespace zarvo
