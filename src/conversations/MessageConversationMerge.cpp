#include "conversations/MessageConversation.h"

#include "conversations/ConversationPageLoader.h"
#include "conversations/WhatsAppListReader.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>

namespace zarvo {

namespace {

// The draft-side counterpart of MessageConversation::handleKey().
QString threadHandleKey(const DraftThread &thread)
{
    return toString(thread.platform) + QLatin1Char('|') + thread.newestDraft().to_handle.toLower();
}

// The draft threads by thread key and by handle key, as indexes into the thread list.
struct ThreadIndex {
    QHash<QString, qsizetype> byThreadKey;
    QHash<QString, qsizetype> byHandleKey;

    explicit ThreadIndex(const QList<DraftThread> &threads)
    {
        byThreadKey.reserve(threads.size());
        byHandleKey.reserve(threads.size());
        QHash<QString, qint64> handleDates;
        for (qsizetype i = 0; i < threads.size(); ++i) {
            const Draft &newest = threads.at(i).newestDraft();
            byThreadKey.insert(DraftThread::threadKey(newest), i);

            const QString handleKey = threadHandleKey(threads.at(i));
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
    const Draft &newest = thread.newestDraft();
    RecentComposeThread recent;
    recent.id = QStringLiteral("draft-") + thread.id;
    recent.platform = thread.platform;
    recent.handle = newest.to_handle;
    recent.title = thread.displayName;
    recent.subtitle = thread.subtitle;
    recent.threadID = newest.in_reply_to_thread_id;
    recent.lastMessageDate = Draft::parseISO(newest.staged_at);
    return MessageConversation { std::move(recent), thread };
}

QList<MessageConversation> MessageConversation::merge(MessageLookback lookback,
    const QList<DraftThread> &draftThreads, const QList<RecentComposeThread> &recents,
    const std::optional<QDateTime> &cutoff)
{
    const std::optional<QDateTime> effectiveCutoff
        = cutoff ? cutoff : lookbackCutoff(lookback, QDateTime::currentDateTimeUtc());
    const ThreadIndex index(draftThreads);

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
            rows.append(draftOnlyRow(draftThreads.at(i)));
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
    MessageLookback lookback, const QList<Draft> &drafts, bool includeWhatsApp)
{
    QList<RecentComposeThread> recents = ConversationPageLoader::loadAll();
    if (includeWhatsApp)
        recents.append(WhatsAppListReader::loadWhatsApp(kAllWhatsAppLimit).threads());
    return merge(lookback, DraftThread::groupUnsent(drafts), recents);
}

} // namespace zarvo
