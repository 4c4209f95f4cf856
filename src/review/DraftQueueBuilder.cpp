/*
 * Sorts the store's drafts into queue threads while carrying over what the last update worked out.
 * An update first matches each draft with its kept entry by id, then picks the entries that belong
 * in the queue, splits them by thread key, reuses or makes one thread for each key, and orders the
 * threads. The steps point at entries by their index in one vector. Old entries and threads are
 * moved out as they are matched, and the members take the new state only at the end, so the old
 * lookup maps can be read until then.
 */
#include "review/DraftQueueBuilder.h"

#include "core/IsoDate.h"
#include <QCollator>
#include <algorithm>
#include <numeric>

namespace zarvo {

bool DraftQueueBuilder::isAutosave(const Draft &draft)
{
    return draft.source == QStringLiteral("Zarvo composer");
}

DraftQueueBuilder::Entry DraftQueueBuilder::makeEntry(DraftList::Record record)
{
    const Draft &draft = *record;
    Entry entry;
    entry.key = DraftThread::threadKey(draft);
    if (draft.sent_at)
        entry.sentMs = IsoDate::parseMSecsSinceEpoch(*draft.sent_at);
    // The sort date is the sending date whenever that one reads.
    entry.sortKey = entry.sentMs ? *entry.sentMs : DraftThread::draftSortKey(draft);
    // A scheduled draft is neither waiting nor sent, and a sent one whose date does not read has
    // no sentMs; both therefore stay out of the queue.
    entry.waiting = !draft.sent_at && !draft.scheduled_send_at;
    entry.record = std::move(record);
    return entry;
}

const QList<DraftThread> &DraftQueueBuilder::update(const DraftList &drafts, const QDateTime &now)
{
    // The drafts to review, each kept from the last update when it is the same draft.
    std::vector<Entry> entries;
    entries.reserve(size_t(drafts.size()));
    // Marks old entries already moved from. If two drafts carry the same id, the second must not
    // match the emptied entry, so it is made anew.
    std::vector<bool> taken(m_entries.size(), false);
    QHash<QString, qsizetype> entryById;
    entryById.reserve(drafts.size());
    for (int i = 0; i < int(drafts.size()); ++i) {
        const Draft &draft = drafts.at(i);
        if (isAutosave(draft))
            continue;
        const DraftList::Record &record = drafts.record(i);
        const qsizetype old = m_entryById.value(draft.id, -1);
        const Entry *held = old >= 0 && !taken[size_t(old)] ? &m_entries[size_t(old)] : nullptr;
        // The shared record is compared first, which spares the field by field comparison when the
        // store published the same one again.
        if (held && (held->record == record || *held->record == draft)) {
            taken[size_t(old)] = true;
            // An equal draft read anew: the published record is held from now on, so that the
            // next comparison finds it shared and the earlier one is not kept alive beside it.
            const bool rehomed = held->record != record;
            entries.push_back(std::move(m_entries[size_t(old)]));
            Entry &kept = entries.back();
            kept.record = record;
            kept.fresh = false;
            kept.rehomed = rehomed;
        } else {
            entries.push_back(makeEntry(record));
        }
        entryById.insert(draft.id, qsizetype(entries.size() - 1));
    }

    // The queue: every waiting draft, and the drafts sent within the last seven days into a
    // conversation that has one, grouped by conversation in order of first appearance.
    QSet<QString> waitingKeys;
    for (const Entry &entry : entries) {
        if (entry.waiting)
            waitingKeys.insert(entry.key);
    }
    // The bound is exclusive: a draft sent exactly at the cutoff is out. As `now` advances a sent
    // draft can drop out although no draft changed, and its conversation is then made anew because
    // its count differs.
    const qint64 cutoff = now.toMSecsSinceEpoch() - DraftThread::kQueueSentWindowSeconds * 1000;
    struct Partition {
        QString key;
        std::vector<qsizetype> members;
    };
    // The vector holds the order of first appearance, which the hash cannot; the hash only finds a
    // key's place in it.
    std::vector<Partition> partitions;
    QHash<QString, qsizetype> partitionOf;
    if (!waitingKeys.isEmpty()) {
        for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
            const Entry &entry = entries[size_t(i)];
            const bool inQueue = entry.waiting
                || (entry.sentMs && *entry.sentMs > cutoff && waitingKeys.contains(entry.key));
            if (!inQueue)
                continue;
            auto found = partitionOf.constFind(entry.key);
            if (found == partitionOf.constEnd()) {
                found = partitionOf.insert(entry.key, qsizetype(partitions.size()));
                partitions.push_back({ entry.key, {} });
            }
            partitions[size_t(*found)].members.push_back(i);
        }
    }

    // Each conversation oldest draft first; kept as it was when its drafts are.
    QList<DraftThread> threads;
    threads.reserve(qsizetype(partitions.size()));
    std::vector<qint64> newest;
    newest.reserve(partitions.size());
    QSet<QString> changed;
    bool sameThreads = qsizetype(partitions.size()) == m_threads.size();
    for (Partition &partition : partitions) {
        // Equal dates keep the order of the draft list. A partition is made together with its
        // first member, so back() below has an element and gives the newest date.
        std::stable_sort(partition.members.begin(), partition.members.end(),
            [&](qsizetype a, qsizetype b) { return entries[size_t(a)].sortKey < entries[size_t(b)].sortKey; });
        newest.push_back(entries[size_t(partition.members.back())].sortKey);
        const qsizetype before = m_threadByKey.value(partition.key, -1);
        // A thread is reused only if it has as many drafts as before, with the same ids in the
        // same places and none of them fresh. With three drafts before and two now, it is made
        // again without looking further.
        bool same = before >= 0 && m_threads.at(before).drafts.size() == qsizetype(partition.members.size());
        for (size_t m = 0; same && m < partition.members.size(); ++m) {
            const Entry &entry = entries[size_t(partition.members[m])];
            same = !entry.fresh && m_threads.at(before).drafts.at(qsizetype(m)).id == entry.record->id;
        }
        if (same) {
            // Each key has one partition, so a thread moved out here is not needed again. Its
            // rehomed records are replaced first, so that it shares the newly published ones.
            DraftThread &thread = m_threads[before];
            for (size_t m = 0; m < partition.members.size(); ++m) {
                const Entry &entry = entries[size_t(partition.members[m])];
                if (entry.rehomed)
                    thread.drafts.replace(qsizetype(m), entry.record);
            }
            threads.append(std::move(thread));
            continue;
        }
        sameThreads = false;
        DraftList members;
        members.reserve(qsizetype(partition.members.size()));
        for (qsizetype index : partition.members)
            members.append(entries[size_t(index)].record);
        threads.append(DraftThread::ofSortedDrafts(partition.key, std::move(members)));
        changed.insert(partition.key);
    }

    // Newest conversation first, equal dates by name ignoring case, then by first appearance.
    std::vector<qsizetype> order(size_t(threads.size()));
    std::iota(order.begin(), order.end(), 0);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (newest[size_t(a)] != newest[size_t(b)])
            return newest[size_t(a)] > newest[size_t(b)];
        return collator.compare(threads.at(a).displayName, threads.at(b).displayName) < 0;
    });
    QList<DraftThread> sorted;
    sorted.reserve(threads.size());
    QHash<QString, qsizetype> threadByKey;
    threadByKey.reserve(threads.size());
    for (qsizetype index : order) {
        // sorted.size() is the place this thread is about to take, compared with its old place in
        // the map. The id has to be read before the thread is moved below.
        if (sameThreads && m_threadByKey.value(threads.at(index).id, -1) != sorted.size())
            sameThreads = false;
        threadByKey.insert(threads.at(index).id, sorted.size());
        sorted.append(std::move(threads[index]));
    }

    m_entries = std::move(entries);
    m_entryById = std::move(entryById);
    m_threads = std::move(sorted);
    m_threadByKey = std::move(threadByKey);
    m_changed = std::move(changed);
    m_unchanged = sameThreads;
    return m_threads;
}

} // namespace zarvo
