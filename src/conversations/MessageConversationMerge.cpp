#include "conversations/MessageConversation.h"

#include "conversations/ConversationPageLoader.h"
#include "conversations/WhatsAppListReader.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>
#include <vector>

namespace zarvo {

namespace {

// The draft-side counterpart of MessageConversation::handleKey(), from the thread's newest draft.
QString threadHandleKey(const DraftThread &thread, const Draft &newest)
{
    return toString(thread.platform) + QLatin1Char('|') + newest.to_handle.toLower();
}

// The draft threads by thread key and by handle key, as indexes into the thread list.
struct ThreadIndex {
    QHash<QString, qsizetype> byThreadKey;
    QHash<QString, qsizetype> byHandleKey;

    // `newestOf` holds each thread's newest draft.
    ThreadIndex(const QList<DraftThread> &threads, const std::vector<const Draft *> &newestOf)
    {
        byThreadKey.reserve(threads.size());
        byHandleKey.reserve(threads.size());
        QHash<QString, qint64> handleDates;
        for (qsizetype i = 0; i < threads.size(); ++i) {
            const Draft &newest = *newestOf[size_t(i)];
            byThreadKey.insert(DraftThread::threadKey(newest), i);

            const QString handleKey = threadHandleKey(threads.at(i), newest);
            const qint64 date = DraftThread::draftSortKey(newest);
            const auto known = handleDates.constFind(handleKey);
            if (known == handleDates.constEnd() || date > *known) {
                handleDates.insert(handleKey, date);
                byHandleKey.insert(handleKey, i);
            }
        }
    }

    // The thread key first, then the handle key.
    [[nodiscard]] std::optional<qsizetype> find(const RecentComposeThread &recent) const
    {
        if (const auto hit = byThreadKey.constFind(MessageConversation::messageKey(recent));
            hit != byThreadKey.constEnd())
            return *hit;
        if (const auto hit = byHandleKey.constFind(MessageConversation::handleKey(recent));
            hit != byHandleKey.constEnd())
            return *hit;
        return std::nullopt;
    }
};

// MessageConversation::draftOnlyRow(), given the thread's newest draft.
MessageConversation rowOfDrafts(const DraftThread &thread, const Draft &newest)
{
    RecentComposeThread recent;
    recent.id = QStringLiteral("draft-") + thread.id;
    recent.platform = thread.platform;
    recent.handle = newest.to_handle;
    recent.title = thread.displayName;
    recent.subtitle = thread.subtitle;
    recent.threadID = newest.in_reply_to_thread_id;
    recent.lastMessageDate = Draft::parseISO(newest.staged_at);
    // A draft to a group is the group's row until the group's chat is listed.
    if (newest.imessage_group && thread.platform == Platform::IMessage) {
        recent.isGroup = true;
        recent.participantHandles = newest.imessage_group->participant_handles;
    }
    return MessageConversation { std::move(recent), thread };
}

} // namespace

std::optional<QDateTime> MessageConversation::lookbackCutoff(MessageLookback lookback, const QDateTime &now)
{
    const std::optional<qint64> reach = reachSeconds(lookback);
    if (!reach)
        return std::nullopt;
    return now.addSecs(-*reach);
}

MessageConversation MessageConversation::draftOnlyRow(const DraftThread &thread)
{
    return rowOfDrafts(thread, thread.newestDraft());
}


QList<MessageConversation> MessageConversation::merge(MessageLookback lookback,
    const QList<DraftThread> &draftThreads, const QList<RecentComposeThread> &recents,
    const std::optional<QDateTime> &cutoff)
{
    const std::optional<QDateTime> effectiveCutoff
        = cutoff ? cutoff : lookbackCutoff(lookback, QDateTime::currentDateTimeUtc());
    // Each thread's newest draft, found once: finding it reads the dates of all its drafts.
    std::vector<const Draft *> newestOf;
    newestOf.reserve(size_t(draftThreads.size()));
    for (const DraftThread &thread : draftThreads)
        newestOf.push_back(&thread.newestDraft());
    const ThreadIndex index(draftThreads, newestOf);

    QList<MessageConversation> rows;
    rows.reserve(recents.size() + draftThreads.size());
    QSet<QString> seenKeys;
    QSet<qsizetype> attached;
    for (const RecentComposeThread &recent : recents) {
        if (effectiveCutoff && (!recent.lastMessageDate || *recent.lastMessageDate < *effectiveCutoff))
            continue;
        const QString key = messageKey(recent);
        if (seenKeys.contains(key))
            continue;
        seenKeys.insert(key);

        std::optional<qsizetype> found = index.find(recent);
        for (qsizetype s = 0; !found && s < recent.consolidatedSiblings.size(); ++s)
            found = index.find(recent.consolidatedSiblings.at(s));
        if (found)
            attached.insert(*found);
        rows.append(
            MessageConversation { recent, found ? std::optional(draftThreads.at(*found)) : std::nullopt });
    }

    // A thread that no row carries has a row of its own. A key shared with a consolidated
    // sibling does not stand in for carrying it: that sibling's row may carry another thread,
    // and the thread would then be shown nowhere.
    for (qsizetype i = 0; i < draftThreads.size(); ++i) {
        if (!attached.contains(i))
            rows.append(rowOfDrafts(draftThreads.at(i), *newestOf[size_t(i)]));
    }

    QCollator collator; // the current locale; one per call, as a collator is not shared across threads
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(
        rows.begin(), rows.end(), [&collator](const MessageConversation &a, const MessageConversation &b) {
            const qint64 da = lastMessageSortKey(a.recent);
            const qint64 db = lastMessageSortKey(b.recent);
            if (da != db)
                return da > db;
            return collator.compare(a.recent.title, b.recent.title) < 0;
        });
    return rows;
}

QList<MessageConversation> MessageConversation::load(
    MessageLookback lookback, const DraftList &drafts, bool includeWhatsApp)
{
    QList<RecentComposeThread> recents = ConversationPageLoader::loadAll();
    if (includeWhatsApp)
        recents.append(WhatsAppListReader::loadWhatsApp(kAllWhatsAppLimit).threads());
    return merge(lookback, DraftThread::groupUnsent(drafts), recents);
}

} // namespace zarvo
