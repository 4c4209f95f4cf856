/*
 * Folds conversation rows that belong to one person into a single row, and joins the transcripts
 * of such chats into one page. contactKey decides which rows belong together, and merge groups by
 * that key, puts the newest thread in the lead and hangs the rest on it as siblings. Rows without
 * a key pass through on their own. unionTranscriptPage merges several message pages and keeps the
 * newest part.
 */
#include "conversations/ConversationConsolidationPolicy.h"

#include "conversations/DirectSendTranscriptReconciler.h"
#include "conversations/WhatsAppHandle.h"
#include "services/ContactAvatarStore.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace zarvo::ConversationConsolidationPolicy {

namespace {

// The input with rows folded earlier taken apart, one level deep.
QList<RecentComposeThread> expanded(const QList<RecentComposeThread> &threads)
{
    // Taking folded rows apart lets merge run again on its own output: groups are rebuilt from
    // single threads when identities or dates have changed, and siblings do not nest deeper.
    QList<RecentComposeThread> result;
    result.reserve(threads.size());
    for (const RecentComposeThread &thread : threads) {
        if (thread.consolidatedSiblings.isEmpty()) {
            result.append(thread);
            continue;
        }
        RecentComposeThread lead = thread;
        // The siblings are appended as rows of their own below, so leaving them on the lead would
        // list them twice.
        lead.consolidatedSiblings.clear();
        result.append(std::move(lead));
        result.append(thread.consolidatedSiblings);
    }
    return result;
}

// Newest first; equal (or equally missing) dates by id in plain string order.
bool leadsBefore(const RecentComposeThread &a, const RecentComposeThread &b)
{
    const qint64 da = lastMessageSortKey(a);
    const qint64 db = lastMessageSortKey(b);
    if (da != db)
        return da > db;
    return a.id < b.id;
}

} // namespace

QList<RecentComposeThread> merge(
    const QList<RecentComposeThread> &threads, const ContactKeyFunction &contactKey)
{
    const QList<RecentComposeThread> all = expanded(threads);

    // The first pass asks for each row's key once and notes the positions that share it; the
    // second pass builds the rows from these.
    QList<std::optional<QString>> keys;
    keys.reserve(all.size());
    QHash<QString, QList<qsizetype>> members;
    for (qsizetype i = 0; i < all.size(); ++i) {
        std::optional<QString> key = contactKey(all.at(i));
        if (key)
            members[*key].append(i);
        keys.append(std::move(key));
    }

    QList<RecentComposeThread> rows;
    rows.reserve(all.size());
    QSet<QString> handled;
    // A folded row stands where its first member stood. Keys A, B, none, A give three rows: A, B
    // and the one without a key. The rows are not sorted again, even if the lead comes from a
    // later position.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const std::optional<QString> &key = keys.at(i);
        if (!key) {
            rows.append(all.at(i));
            continue;
        }
        if (handled.contains(*key))
            continue;
        handled.insert(*key);

        const QList<qsizetype> &indexes = members.value(*key);
        if (indexes.size() == 1) {
            rows.append(all.at(i));
            continue;
        }
        QList<RecentComposeThread> group;
        group.reserve(indexes.size());
        for (qsizetype index : indexes)
            group.append(all.at(index));
        // The sort puts the newest thread first, ready to be taken as the lead, and leaves the
        // siblings newest first.
        std::stable_sort(group.begin(), group.end(), leadsBefore);

        RecentComposeThread lead = group.takeFirst();
        lead.consolidatedSiblings = std::move(group);
        rows.append(std::move(lead));
    }
    return rows;
}

std::optional<QString> contactKey(const RecentComposeThread &thread, const ContactIdentities &identities)
{
    if (thread.isGroup)
        return std::nullopt;
    if (thread.platform == Platform::WhatsApp && WhatsAppHandle::isGroupId(thread.handle))
        return std::nullopt;
    const std::optional<QString> canonical = ContactAvatarStore::canonicalKey(thread.handle);
    if (!canonical)
        return std::nullopt;
    // A handle whose identifier is not in the map gets no key, so its row stays separate.
    const auto found = identities.constFind(*canonical);
    if (found == identities.constEnd())
        return std::nullopt;
    // The platform is part of the key, so one person's chats on two platforms stay in separate
    // rows.
    return toString(thread.platform) + QLatin1Char('|') + *found;
}

QList<RecentComposeThread> merge(
    const QList<RecentComposeThread> &threads, const ContactIdentities &identities)
{
    return merge(
        threads, [&identities](const RecentComposeThread &thread) { return contactKey(thread, identities); });
}

QList<ContextMessage> unionTranscriptPage(const QList<QList<ContextMessage>> &pages, qsizetype limit)
{
    if (limit < 1)
        return {};

    QList<ContextMessage> joined;
    for (const QList<ContextMessage> &page : pages)
        joined.append(page);
    // The cut below drops messages from the front, so it relies on this list running from oldest
    // to newest.
    QList<ContextMessage> merged = DirectSendTranscriptReconciler::mergeChronologicalMessages(joined);
    if (merged.size() <= limit)
        return merged;

    // With 120 messages and a limit of 100 the cut starts at 20, which keeps the last 100.
    qsizetype cut = merged.size() - limit;
    if (const std::optional<QDateTime> instant
        = DirectSendTranscriptReconciler::messageDate(merged.at(cut))) {
        // Moves the cut back so messages of one instant are not split. If 18 and 19 share the time
        // of 20, the cut becomes 18 and 102 messages are returned, so the result can exceed the
        // limit. A message without a date ends the walk, and an undated one at the cut leaves it
        // in place.
        while (cut > 0) {
            const std::optional<QDateTime> before
                = DirectSendTranscriptReconciler::messageDate(merged.at(cut - 1));
            if (!before || *before != *instant)
                break;
            --cut;
        }
    }
    return merged.mid(cut);
}

} // namespace zarvo::ConversationConsolidationPolicy
