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
    // Every thread of each handle key, in list order.
    QMultiHash<QString, qsizetype> allByHandleKey;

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
            allByHandleKey.insert(handleKey, i);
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

// The thread a row carries, with the drafts of the person's other threads folded in (oldest
// first, stable), under the carried thread's id.
DraftThread joinedThreads(const QList<DraftThread> &threads, qsizetype carried, const QList<qsizetype> &others)
{
    if (others.isEmpty())
        return threads.at(carried);
    std::vector<std::pair<qint64, DraftList::Record>> keyed;
    const auto take = [&](const DraftThread &thread) {
        for (qsizetype i = 0; i < thread.drafts.size(); ++i)
            keyed.emplace_back(DraftThread::draftSortKey(thread.drafts.at(i)), thread.drafts.record(i));
    };
    take(threads.at(carried));
    for (const qsizetype other : others)
        take(threads.at(other));
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    DraftList drafts;
    drafts.reserve(qsizetype(keyed.size()));
    for (auto &entry : keyed)
        drafts.append(std::move(entry.second));
    return DraftThread::ofSortedDrafts(threads.at(carried).id, std::move(drafts));
}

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

    const auto kept = [&](const RecentComposeThread &recent) {
        return !effectiveCutoff || (recent.lastMessageDate && *recent.lastMessageDate >= *effectiveCutoff);
    };
    // The threads that reply into a listed chat belong to that chat's row alone.
    QSet<qsizetype> repliesToAListedChat;
    for (const RecentComposeThread &recent : recents) {
        if (!kept(recent))
            continue;
        if (const auto hit = index.byThreadKey.constFind(messageKey(recent)); hit != index.byThreadKey.constEnd())
            repliesToAListedChat.insert(*hit);
    }

    QList<MessageConversation> rows;
    rows.reserve(recents.size() + draftThreads.size());
    QSet<QString> seenKeys;
    QSet<qsizetype> attached;
    for (const RecentComposeThread &recent : recents) {
        if (!kept(recent))
            continue;
        const QString key = messageKey(recent);
        if (seenKeys.contains(key))
            continue;
        seenKeys.insert(key);

        std::optional<qsizetype> found = index.find(recent);
        for (qsizetype s = 0; !found && s < recent.consolidatedSiblings.size(); ++s)
            found = index.find(recent.consolidatedSiblings.at(s));
        if (!found) {
            rows.append(MessageConversation { recent, std::nullopt });
            continue;
        }
        attached.insert(*found);
        // The person's other threads on the same handle (a draft addressed by handle beside one
        // replying into the chat, such as the composer's autosave beside a client's draft) are
        // the same person's drafts: this row carries them too, rather than each getting a row.
        QList<qsizetype> others;
        const auto gather = [&](const RecentComposeThread &chat) {
            const QList<qsizetype> onHandle = index.allByHandleKey.values(handleKey(chat));
            for (auto it = onHandle.crbegin(); it != onHandle.crend(); ++it) {
                if (*it != *found && !attached.contains(*it) && !repliesToAListedChat.contains(*it)
                    && !others.contains(*it))
                    others.append(*it);
            }
        };
        gather(recent);
        for (const RecentComposeThread &sibling : recent.consolidatedSiblings)
            gather(sibling);
        for (const qsizetype other : std::as_const(others))
            attached.insert(other);
        rows.append(MessageConversation { recent, joinedThreads(draftThreads, *found, others) });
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
