#include "conversations/DraftThread.h"

#include <QCollator>
#include <QHash>
#include <algorithm>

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

} // namespace

QList<DraftThread> DraftThread::group(const QList<Draft> &drafts)
{
    // Partitions in order of first appearance, so that ties below come out the same way on
    // every run.
    QHash<QString, qsizetype> partitionOf;
    QList<QList<Draft>> partitions;
    QStringList keys;
    for (const Draft &draft : drafts) {
        const QString key = threadKey(draft);
        auto found = partitionOf.constFind(key);
        if (found == partitionOf.constEnd()) {
            found = partitionOf.insert(key, partitions.size());
            partitions.append(QList<Draft>());
            keys.append(key);
        }
        partitions[*found].append(draft);
    }

    QList<DraftThread> threads;
    threads.reserve(partitions.size());
    for (qsizetype p = 0; p < partitions.size(); ++p) {
        QList<Draft> &members = partitions[p];
        std::stable_sort(members.begin(), members.end(),
            [](const Draft &a, const Draft &b) { return draftSortKey(a) < draftSortKey(b); });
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
        order.append({ draftSortKey(threads.at(i).newestDraft()), i });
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

} // namespace zarvo
