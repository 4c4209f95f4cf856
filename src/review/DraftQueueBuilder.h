#pragma once

#include "conversations/DraftThread.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace zarvo {

// The Drafts page's queue of conversations, kept from one publication of the store to the next:
// each update gives the same threads as grouping the whole queue afresh would, but a draft
// that is the same as before keeps its thread key and parsed dates, and a conversation whose
// drafts are all the same as before keeps its thread as it was, so a change to one draft
// works out one conversation again instead of 2,000 drafts. The threads hold the published
// records, never copies of them. Main thread.
class DraftQueueBuilder {
public:
    // The queue threads of `drafts` at `now`, newest first; the composer's own autosave drafts
    // and scheduled drafts are left out.
    const QList<DraftThread> &update(const DraftList &drafts, const QDateTime &now);
    [[nodiscard]] const QList<DraftThread> &threads() const { return m_threads; }
    // The ids of the threads the last update made anew or changed (threads that left the queue
    // are not listed).
    [[nodiscard]] const QSet<QString> &changedThreads() const { return m_changed; }
    // Whether the last update left every thread, and their order, as they were.
    [[nodiscard]] bool unchanged() const { return m_unchanged; }

    // The composer's own unfinished text is no draft to review.
    [[nodiscard]] static bool isAutosave(const Draft &draft);

private:
    // What is kept of one draft.
    struct Entry {
        DraftList::Record record; // the published record, shared with the queue's threads
        QString key;
        qint64 sortKey = 0;
        std::optional<qint64> sentMs;
        bool waiting = false;
        bool fresh = true; // made in this update (new or changed)
        bool rehomed = false; // equal to the kept one, but another record read anew
    };
    [[nodiscard]] static Entry makeEntry(DraftList::Record record);

    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_entryById;
    QList<DraftThread> m_threads;
    QHash<QString, qsizetype> m_threadByKey;
    QSet<QString> m_changed;
    bool m_unchanged = false;
};

} // namespace zarvo
