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
// works out one conversation again instead of 2,000 drafts. Main thread.
class DraftQueueBuilder {
public:
    // The queue threads of `drafts` at `now`, newest first; the composer's own autosave drafts
    // and scheduled drafts are left out.
    const QList<DraftThread> &update(const QList<Draft> &drafts, const QDateTime &now);
    [[nodiscard]] const QList<DraftThread> &threads() const { return m_threads; }
    // The ids of the threads the last update made anew or changed (threads that left the queue
    // are not listed).
    [[nodiscard]] const QSet<QString> &changedThreads() const { return m_changed; }
    // Whether the last update left every thread, and their order, as they were.
    [[nodiscard]] bool unchanged() const { return m_unchanged; }

    // The composer's own unfinished text is no draft to review.
    [[nodiscard]] static bool isAutosave(const Draft &draft);

private:
    // What is kept of one draft. The draft itself is held once: by its thread when it is in the
    // queue, else in the list of drafts left out of it.
    struct Entry {
        QString key;
        qint64 sortKey = 0;
        std::optional<qint64> sentMs;
        int at = 0; // its place in the list of the update under way
        int thread = -1; // once updated: its thread in m_threads, -1 when left out of the queue
        int member = 0; // and its place in that thread, or in m_unlisted
        bool waiting = false;
        bool fresh = true; // made in this update (new or changed)
        bool rehomed = false; // equal to the kept one, but a value read anew
    };
    [[nodiscard]] static Entry makeEntry(const Draft &draft, int at);
    [[nodiscard]] const Draft &heldDraft(const Entry &entry) const;

    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_entryById;
    QList<Draft> m_unlisted;
    QList<DraftThread> m_threads;
    QHash<QString, qsizetype> m_threadByKey;
    QSet<QString> m_changed;
    bool m_unchanged = false;
};

} // namespace zarvo
