#pragma once

#include "conversations/MessageConversation.h"
#include "priorities/ThreadPriorityEntry.h"
#include "viewstate/MessagesSortOrder.h"
#include "viewstate/WorkPersonalFilter.h"
#include "workpersonal/WorkPersonalLabel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zarvo {

// The chain of lists the conversation column derives from the installed rows, and the small
// decisions taken on them. Pure functions.
namespace ConversationListPolicy {

// Pages start once the view is within three of its screens of the last row (never later than
// one of the last ten rows showing), or with any row shown while fewer than ten are listed: a
// page is read while the reader still has rows to scroll through, so the view does not reach
// the end before the page is there, even at a fast scroll over a busy database.
inline constexpr qsizetype kPagingLookahead = 10;
inline constexpr qsizetype kPagingLookaheadScreens = 3;

using LabelLookup = std::function<WorkPersonalLabel(const QString &personKey)>;
using PriorityLookup = std::function<std::optional<ThreadPriorityEntry>(const RecentComposeThread &)>;

// The installed rows, then (in priority-first order only) each pinned row whose id is not
// installed.
[[nodiscard]] QList<MessageConversation> base(const QList<MessageConversation> &installed,
    const QList<MessageConversation> &pinned, MessagesSortOrder order);

// Keeps every row while the filter is off or set to all; else the rows whose person's label the
// filter accepts (a person without a label is hidden).
[[nodiscard]] QList<MessageConversation> workPersonalFiltered(const QList<MessageConversation> &rows,
    bool enabled, WorkPersonalFilter filter, const LabelLookup &labelFor);

// Without the rows whose handle or title looks like a business's, when hiding them.
[[nodiscard]] QList<MessageConversation> businessFiltered(const QList<MessageConversation> &rows, bool hide);

// The rows in display order: prioritised rows first in priority-first order, then a row for the
// pending new thread at the top unless a row already shares one of its handle keys. No row is
// dropped, so the list is one longer than the searched rows exactly when it holds that row.
[[nodiscard]] QList<MessageConversation> displayed(const QList<MessageConversation> &searched,
    MessagesSortOrder order, const PriorityLookup &priorityFor,
    const std::optional<RecentComposeThread> &pendingNewThread);

// Whether the list draws a row for the pending new thread that heads the displayed list: only
// in recent order. In priority-first order the sections hold the searched rows alone, so the
// pending thread, though displayed (selected, stepped to, opened), has no row of its own.
[[nodiscard]] bool listsPendingRow(MessagesSortOrder order);

// The section label of a displayed row: "PRIORITY" or "RECENT" when something is prioritised
// in priority-first order, else "ACTIVE".
[[nodiscard]] QString sectionLabel(bool prioritised, bool anyPrioritised, MessagesSortOrder order);

// Whether a view showing the rows `firstIndex` to `lastIndex` of `count` displayed rows asks for
// the next page. A first index outside the list (a heading at the top edge) counts as the last
// one's screen of a single row.
[[nodiscard]] bool shouldLoadNextPage(qsizetype firstIndex, qsizetype lastIndex, qsizetype count,
    bool hasMorePages, bool pageLoading, bool searching);

// The row count with its siblings' unread counts.
[[nodiscard]] qint64 combinedUnreadCount(const RecentComposeThread &thread);

// The selection after the displayed list changed: the id when still displayed, else the first
// row's, none for an empty list.
[[nodiscard]] std::optional<QString> visibleSelection(
    const std::optional<QString> &selected, const QList<MessageConversation> &displayed);

// The id `delta` rows away from the selection, clamped to the list; none for an empty list.
// Without a displayed selection a step lands on the first row.
[[nodiscard]] std::optional<QString> steppedSelection(
    const std::optional<QString> &selected, const QList<MessageConversation> &displayed, int delta);

// The row that a folded-away selection now lives in: the first row holding it as a sibling.
[[nodiscard]] std::optional<QString> foldedSelection(
    const QString &selected, const QList<MessageConversation> &rows);

// The row that takes over the selection of a conversation made of drafts alone once it left
// the list (its draft sent, the person's conversation now read from the database): the first
// row of the same platform sharing one of its handle keys; none when no row does.
[[nodiscard]] std::optional<QString> draftConversationSuccessor(
    const MessageConversation &gone, const QList<MessageConversation> &rows);

// The priority level as drawn, or none for a level outside 1 to 3.
[[nodiscard]] std::optional<int> drawnPriorityLevel(const std::optional<ThreadPriorityEntry> &entry);

// The chat row ids among the keys of the iMessage priority flags: keys that are a decimal
// integer, with an optional sign; other keys are skipped. In key order, each id once.
[[nodiscard]] QList<qint64> pinnedChatIDs(const QStringList &imessageKeys);

// The sorted keys joined with ","; the pinned rows are fetched again when it changes.
[[nodiscard]] QString prioritizedKey(QStringList imessageKeys);

// The handles whose address-book identities fold the rows: each row's handle followed by its
// siblings' handles, in row order, group chats left out.
[[nodiscard]] QStringList identityHandles(const QList<RecentComposeThread> &threads);

} // namespace ConversationListPolicy
} // namespace zarvo
