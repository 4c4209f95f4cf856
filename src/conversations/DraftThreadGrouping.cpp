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
template <typename Keep> QList<DraftThread> groupWhere(const DraftList &drafts, Keep keep)
{
    // Partitions in order of first appearance, so that ties below come out the same way on
    // every run. They hold positions first, so each thread's list of records is made once, at
    // its exact size: the threads live as long as the views that show them, and a list grown by
    // appending would keep up to half as much again unused. Each kept draft's dates are read
    // once, here.
    QHash<QString, qsizetype> partitionOf;
    std::vector<std::vector<qsizetype>> positionsOf;
    QStringList keys;
    std::vector<qint64> sortKeys(size_t(drafts.size()), 0);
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
        sortKeys[size_t(i)] = DraftThread::draftSortKey(drafts.at(i));
    }

    // Each partition oldest first (stable), sorted by position before its list is made. The
    // newest draft of a sorted thread is its first draft of the latest date, so the thread's
    // latest date is that of its last draft.
    QList<DraftThread> threads;
    threads.reserve(qsizetype(positionsOf.size()));
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(positionsOf.size());
    for (size_t p = 0; p < positionsOf.size(); ++p) {
        std::vector<qsizetype> &positions = positionsOf[p];
        std::stable_sort(positions.begin(), positions.end(),
            [&](qsizetype a, qsizetype b) { return sortKeys[size_t(a)] < sortKeys[size_t(b)]; });
        DraftList members;
        members.reserve(qsizetype(positions.size()));
        for (const qsizetype at : positions)
            members.append(drafts.record(at));
        order.emplace_back(sortKeys[size_t(positions.back())], threads.size());
        threads.append(DraftThread::ofSortedDrafts(keys.at(qsizetype(p)), std::move(members)));
    }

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

QList<DraftThread> DraftThread::group(const DraftList &drafts)
{
    return groupWhere(drafts, [](const Draft &) { return true; });
}

QList<DraftThread> DraftThread::groupUnsent(const DraftList &drafts)
{
    return groupWhere(drafts, [](const Draft &draft) { return !draft.sent_at; });
}

DraftThread DraftThread::ofSortedDrafts(QString key, DraftList drafts)
{
    Q_ASSERT(!drafts.isEmpty());
    const Draft &last = drafts.constLast();
    DraftThread thread;
    thread.id = std::move(key);
    thread.platform = last.effectivePlatform();
    thread.displayName = last.recipientDisplayName();
    thread.subtitle = subtitleFor(last);
    thread.drafts = std::move(drafts);
    return thread;
}

} // namespace zarvo
