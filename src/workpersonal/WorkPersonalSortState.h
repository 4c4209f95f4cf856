#pragma once

#include "conversations/RecentComposeThread.h"
#include "workpersonal/WorkPersonalLabel.h"

#include <QList>
#include <QString>

namespace zarvo {

class WorkPersonalStore;

// One step of a sorting walk: the person it was about and whether it labelled them.
struct WorkPersonalSortStep {
    QString personKey;
    bool appliedLabel = false;

    bool operator==(const WorkPersonalSortStep &) const = default;
};

// The whole state of the one-by-one sorter: the conversations to sort, a cursor and the steps
// taken. An immutable value: each operation returns a new state; labelling and undoing write
// through to the store. Main thread only (it touches the store).
struct WorkPersonalSortState {
    QList<RecentComposeThread> queue;
    int currentIndex = 0;
    QList<WorkPersonalSortStep> history;

    bool operator==(const WorkPersonalSortState &) const = default;

    // The conversations whose person has no label or the label Unknown, in the given order;
    // groups and repeats of one person stay.
    [[nodiscard]] static WorkPersonalSortState make(const QList<RecentComposeThread> &threads, const WorkPersonalStore &store);

    // The cursor is outside the queue (an empty queue is complete from the start).
    [[nodiscard]] bool isComplete() const { return currentIndex < 0 || currentIndex >= queue.size(); }
    // The conversation at the cursor; none when complete.
    [[nodiscard]] const RecentComposeThread *current() const;

    // Labels the current person ("manual") and moves on; unchanged when complete.
    [[nodiscard]] WorkPersonalSortState applying(WorkPersonalLabel label, WorkPersonalStore &store) const;
    // Moves on without touching the store; unchanged when complete.
    [[nodiscard]] WorkPersonalSortState skipping() const;
    // Takes back the last step: removes the label it set (and saves), moves back one, not below
    // 0. Unchanged with no history.
    [[nodiscard]] WorkPersonalSortState undo(WorkPersonalStore &store) const;
};

} // namespace zarvo
