/*
 * Derives the conversation column's rows step by step and settles the selection, paging and label
 * decisions taken on them. The list functions take rows by const reference and return either the
 * same list, which Qt shares without copying the elements, or a newly built one. Conversations are
 * compared by id when a selection is looked up, and through ConversationHandleMatcher when a
 * pending or draft thread has to be recognised under another id. No state passes between calls, so
 * a result depends on the arguments and the lookups handed in.
 */
#include "messagespane/ConversationListPolicy.h"

#include "conversations/BusinessFilter.h"
#include "conversations/ConversationHandleMatcher.h"
#include "priorities/ThreadPriorityPolicy.h"
#include "workpersonal/WorkPersonalKeys.h"
#include "workpersonal/WorkPersonalVisibility.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace zarvo::ConversationListPolicy {

namespace {

bool containsID(const QList<MessageConversation> &rows, const QString &id)
{
    return std::any_of(rows.begin(), rows.end(), [&](const MessageConversation &c) { return c.id() == id; });
}

} // namespace

QList<MessageConversation> base(const QList<MessageConversation> &installed,
    const QList<MessageConversation> &pinned, MessagesSortOrder order)
{
    // Recent order returns the installed list itself, so a pinned chat that is not installed
    // appears in priority-first order alone.
    if (order == MessagesSortOrder::Recent || pinned.isEmpty())
        return installed;
    QList<MessageConversation> rows = installed;
    for (const MessageConversation &row : pinned) {
        // The test reads the installed rows, not the growing result, so the caller should pass
        // each pinned id once.
        if (!containsID(installed, row.id()))
            rows.append(row);
    }
    return rows;
}

QList<MessageConversation> workPersonalFiltered(const QList<MessageConversation> &rows, bool enabled,
    WorkPersonalFilter filter, const LabelLookup &labelFor)
{
    if (!enabled || filter == WorkPersonalFilter::All)
        return rows;
    QList<MessageConversation> kept;
    for (const MessageConversation &row : rows) {
        // An empty lookup function must not be called, since std::function throws then. Without
        // one each row counts as Unknown and the strict filter decides on that.
        const WorkPersonalLabel label = labelFor
            ? labelFor(WorkPersonalKeys::personKey(row.recent.platform, row.recent.handle))
            : WorkPersonalLabel::Unknown;
        if (WorkPersonalVisibility::strictFilter(label, filter))
            kept.append(row);
    }
    return kept;
}

QList<MessageConversation> businessFiltered(const QList<MessageConversation> &rows, bool hide)
{
    if (!hide)
        return rows;
    QList<MessageConversation> kept;
    for (const MessageConversation &row : rows) {
        if (!BusinessFilter::looksLikeBusiness(row.recent.handle, row.recent.title))
            kept.append(row);
    }
    return kept;
}

QList<MessageConversation> displayed(const QList<MessageConversation> &searched, MessagesSortOrder order,
    const PriorityLookup &priorityFor, const std::optional<RecentComposeThread> &pendingNewThread)
{
    QList<MessageConversation> rows = searched;
    // Both conditions are needed: the lookup may be an empty function, and then priority-first
    // order shows the rows as they came.
    if (order == MessagesSortOrder::PriorityFirst && priorityFor) {
        // A flag whose level is not one of the three is no flag: its row keeps its place.
        ThreadPriorityPartition parts
            = ThreadPriorityPolicy::partition(searched, [&](const MessageConversation &c) {
                  std::optional<ThreadPriorityEntry> entry = priorityFor(c.recent);
                  return drawnPriorityLevel(entry) ? entry : std::nullopt;
              });
        // Nothing flagged: the rows as they came, shared with the list they came from (the
        // displayed list lives as long as the pane, and a copy of it is one more list of every
        // conversation).
        if (!parts.priority.isEmpty())
            rows = parts.priority + parts.rest;
    }
    // This runs after the partition so that the pending thread lands above the prioritised rows
    // too. With rows A, B, C where C is flagged, the partition gives C, A, B and the pending
    // thread P makes it P, C, A, B.
    if (pendingNewThread) {
        const bool shown = std::any_of(rows.begin(), rows.end(), [&](const MessageConversation &c) {
            return ConversationHandleMatcher::standsFor(c.recent, *pendingNewThread);
        });
        if (!shown)
            rows.prepend(MessageConversation { *pendingNewThread, std::nullopt });
    }
    return rows;
}

std::optional<QString> draftConversationSuccessor(
    const MessageConversation &gone, const QList<MessageConversation> &rows)
{
    // Ids that start with "draft-" mark a conversation made of drafts. For any other id there is
    // no successor, even when a row shares its handle.
    if (!gone.recent.id.startsWith(QLatin1String("draft-")))
        return std::nullopt;
    for (const MessageConversation &row : rows) {
        // The platform has to agree as well, so a row with a matching handle on the other platform
        // does not take over the selection.
        if (row.recent.platform == gone.recent.platform
            && ConversationHandleMatcher::standsFor(row.recent, gone.recent))
            return row.id();
    }
    return std::nullopt;
}

bool listsPendingRow(MessagesSortOrder order)
{
    return order != MessagesSortOrder::PriorityFirst;
}

QString sectionLabel(bool prioritised, bool anyPrioritised, MessagesSortOrder order)
{
    if (order == MessagesSortOrder::Recent || !anyPrioritised)
        return QStringLiteral("ACTIVE");
    return prioritised ? QStringLiteral("PRIORITY") : QStringLiteral("RECENT");
}

bool shouldLoadNextPage(qsizetype firstIndex, qsizetype lastIndex, qsizetype count, bool hasMorePages,
    bool pageLoading, bool searching)
{
    // After this guard lastIndex lies within 0 to count - 1, which the arithmetic below relies on.
    // An empty list, a running page load or an active search asks for nothing.
    if (!hasMorePages || pageLoading || searching || count <= 0 || lastIndex < 0 || lastIndex >= count)
        return false;
    const qsizetype screen = firstIndex >= 0 && firstIndex <= lastIndex ? lastIndex - firstIndex + 1 : 1;
    // Rows 20 to 31 make a screen of 12 and a lookahead of max(10, 36) = 36; with 60 rows the page
    // is requested, as 31 >= 24. If firstIndex is -1 the screen is 1 and the lookahead 10, so the
    // same last row, 31, is still short of 50 and nothing is requested.
    const qsizetype lookahead = std::max(kPagingLookahead, kPagingLookaheadScreens * screen);
    return count < kPagingLookahead || lastIndex >= count - lookahead;
}

qint64 combinedUnreadCount(const RecentComposeThread &thread)
{
    qint64 count = thread.unreadCount;
    for (const RecentComposeThread &sibling : thread.consolidatedSiblings)
        count += sibling.unreadCount;
    return count;
}

std::optional<QString> visibleSelection(
    const std::optional<QString> &selected, const QList<MessageConversation> &displayed)
{
    // An id that is still listed is kept even if its row moved, so reordering the list does not
    // change the selection.
    if (selected && containsID(displayed, *selected))
        return selected;
    if (displayed.isEmpty())
        return std::nullopt;
    return displayed.first().id();
}

std::optional<QString> steppedSelection(
    const std::optional<QString> &selected, const QList<MessageConversation> &displayed, int delta)
{
    if (displayed.isEmpty())
        return std::nullopt;
    qsizetype at = -1;
    // Testing selected in the loop condition keeps it from being dereferenced when empty; the loop
    // then does not run and at stays -1.
    for (qsizetype i = 0; selected && i < displayed.size(); ++i) {
        if (displayed[i].id() == *selected)
            at = i;
    }
    // The direction does not matter here: a step of -1 without a listed selection also gives the
    // first row.
    if (at < 0)
        return displayed.first().id();
    // In a list of 5, stepping 4 from index 3 gives 7, clamped to 4, and stepping -10 gives -7,
    // clamped to 0. The early return for an empty list keeps the upper bound from dropping below
    // the lower one, which std::clamp does not allow.
    const qsizetype target = std::clamp<qsizetype>(at + delta, 0, displayed.size() - 1);
    return displayed[target].id();
}

std::optional<QString> foldedSelection(const QString &selected, const QList<MessageConversation> &rows)
{
    // Looks at siblings and not at the rows' own ids, so a selection that is still a row of its
    // own normally yields none.
    for (const MessageConversation &row : rows) {
        for (const RecentComposeThread &sibling : row.recent.consolidatedSiblings) {
            if (sibling.id == selected)
                return row.id();
        }
    }
    return std::nullopt;
}

std::optional<int> drawnPriorityLevel(const std::optional<ThreadPriorityEntry> &entry)
{
    if (!entry || entry->level < 1 || entry->level > 3)
        return std::nullopt;
    return int(entry->level);
}

QList<qint64> pinnedChatIDs(const QStringList &imessageKeys)
{
    // The pattern is stricter than toLongLong, which ignores surrounding spaces: " 12" is skipped
    // here. Being static, it is compiled once.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const QString &key : imessageKeys) {
        if (!decimal.match(key).hasMatch())
            continue;
        bool ok = false;
        const qint64 id = key.toLongLong(&ok);
        // Twenty nines pass the pattern but overflow 64 bits, so ok is false and the key is
        // dropped. Duplicates are found by value, not by text: "5", "+5" and "05" give the single
        // id 5.
        if (ok && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

QString prioritizedKey(QStringList imessageKeys)
{
    // Sorting works on the by-value copy, so the caller's list keeps its order. The sort is
    // textual, and "9", "10" gives "10,9" in whichever order the keys came, so a mere reordering
    // does not look like a change.
    imessageKeys.sort();
    return imessageKeys.join(QLatin1Char(','));
}

QStringList identityHandles(const QList<RecentComposeThread> &threads)
{
    QStringList handles;
    for (const RecentComposeThread &thread : threads) {
        // Skipping a group leaves out its siblings' handles as well. Repeated handles are not
        // removed.
        if (thread.isGroupConversation())
            continue;
        handles.append(thread.handle);
        for (const RecentComposeThread &sibling : thread.consolidatedSiblings)
            handles.append(sibling.handle);
    }
    return handles;
}

} // namespace zarvo::ConversationListPolicy
