#include "conversations/DraftThread.h"

#include <QCollator>
#include <QHash>
#include <algorithm>
#include <vector>

namespace zarvo {

namespace {

// A group draft or a named recipient shows only its name; a bare handle repeats as subtitle.
QString subtitleFor(const Draft &last)
{
    if (last.imessage_group || last.to_handle.startsWith(QLatin1String("imessage-group"))
        || last.to_handle_name)
        return QString();
    return last.to_handle;
}

// The threads of the drafts that `keep` accepts, as group() describes them.
template <typename Keep> QList<DraftThread> groupWhere(const QList<Draft> &drafts, Keep keep)
{
    // Partitions in order of first appearance, so that ties below come out the same way on
    // every run. They hold positions first, so each draft is copied once, into a list of its
    // thread's exact size: the threads live as long as the views that show them, and a list
    // grown by appending would keep up to half as much again unused.
    QHash<QString, qsizetype> partitionOf;
    std::vector<std::vector<qsizetype>> positionsOf;
    QStringList keys;
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        if (!keep(drafts.at(i)))
            continue;
        const QString key = DraftThread::threadKey(drafts.at(i));
        auto found = partitionOf.constFind(key);
        if (found == partitionOf.constEnd()) {
            found = partitionOf.insert(key, qsizetype(positionsOf.size()));
            positionsOf.emplace_back();
            keys.append(key);
        }
        positionsOf[size_t(*found)].push_back(i);
    }
    // Each partition oldest first (stable), sorted by position before a draft is copied.
    std::vector<qint64> sortKeys(size_t(drafts.size()), 0);
    for (const std::vector<qsizetype> &positions : positionsOf) {
        for (const qsizetype at : positions)
            sortKeys[size_t(at)] = DraftThread::draftSortKey(drafts.at(at));
    }
    QList<QList<Draft>> partitions;
    partitions.reserve(qsizetype(positionsOf.size()));
    for (std::vector<qsizetype> &positions : positionsOf) {
        std::stable_sort(positions.begin(), positions.end(),
            [&](qsizetype a, qsizetype b) { return sortKeys[size_t(a)] < sortKeys[size_t(b)]; });
        QList<Draft> &partition = partitions.emplace_back();
        partition.reserve(qsizetype(positions.size()));
        for (const qsizetype at : positions)
            partition.append(drafts.at(at));
    }

    QList<DraftThread> threads;
    threads.reserve(partitions.size());
    for (qsizetype p = 0; p < partitions.size(); ++p) {
        QList<Draft> &members = partitions[p];
        const Draft &last = members.constLast();
        DraftThread thread;
        thread.id = keys.at(p);
        thread.platform = last.effectivePlatform();
        thread.displayName = last.recipientDisplayName();
        thread.subtitle = subtitleFor(last);
        thread.drafts = std::move(members);
        threads.append(std::move(thread));
    }

    // The newest draft of a sorted thread is its first draft of the latest date.
    QList<std::pair<qint64, qsizetype>> order;
    order.reserve(threads.size());
    for (qsizetype i = 0; i < threads.size(); ++i)
        order.append({ DraftThread::draftSortKey(threads.at(i).newestDraft()), i });
    QCollator collator; // the current locale; one per call, as a collator is not shared across threads
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(order.begin(), order.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return collator.compare(threads.at(a.second).displayName, threads.at(b.second).displayName) < 0;
    });
    QList<DraftThread> sorted;
    sorted.reserve(threads.size());
    for (const auto &entry : order)
        sorted.append(std::move(threads[entry.second]));
    return sorted;
}

} // namespace

QList<DraftThread> DraftThread::group(const QList<Draft> &drafts)
{
    return groupWhere(drafts, [](const Draft &) { return true; });
}

QList<DraftThread> DraftThread::groupUnsent(const QList<Draft> &drafts)
{
    return groupWhere(drafts, [](const Draft &draft) { return !draft.sent_at; });
}

} // namespace zarvo
