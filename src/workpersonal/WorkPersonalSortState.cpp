/*
 * Walks a queue of unsorted conversations one at a time. make fills the queue once, and each later
 * step copies the state, moves the cursor and records what it did. That history tells undo whether
 * the store must change too, so callers must carry on with the returned state.
 */
#include "workpersonal/WorkPersonalSortState.h"

#include "workpersonal/WorkPersonalKeys.h"
#include "workpersonal/WorkPersonalStore.h"

namespace zarvo {

namespace {

QString keyOf(const RecentComposeThread &thread)
{
    return WorkPersonalKeys::personKey(thread.platform, thread.handle);
}

} // namespace

WorkPersonalSortState WorkPersonalSortState::make(const QList<RecentComposeThread> &threads, const WorkPersonalStore &store)
{
    WorkPersonalSortState state;
    for (const RecentComposeThread &thread : threads) {
        if (store.isUnsorted(keyOf(thread)))
            state.queue.append(thread);
    }
    return state;
}

const RecentComposeThread *WorkPersonalSortState::current() const
{
    // Points into this state's queue, so it must not outlive the state.
    return isComplete() ? nullptr : &queue[currentIndex];
}

WorkPersonalSortState WorkPersonalSortState::applying(WorkPersonalLabel label, WorkPersonalStore &store) const
{
    if (isComplete())
        return *this;
    const QString key = keyOf(queue[currentIndex]);
    store.setPersonLabel(label, key, QString::fromLatin1(WorkPersonalStore::kSourceManual));
    WorkPersonalSortState next = *this;
    next.currentIndex = currentIndex + 1;
    // The true flag marks a step that wrote a label, which undo must remove.
    next.history.append({ key, true });
    return next;
}

WorkPersonalSortState WorkPersonalSortState::skipping() const
{
    if (isComplete())
        return *this;
    WorkPersonalSortState next = *this;
    next.currentIndex = currentIndex + 1;
    next.history.append({ keyOf(queue[currentIndex]), false });
    return next;
}

WorkPersonalSortState WorkPersonalSortState::undo(WorkPersonalStore &store) const
{
    if (history.isEmpty())
        return *this;
    const WorkPersonalSortStep last = history.last();
    // A skipped step wrote nothing, so undoing it only moves the cursor.
    if (last.appliedLabel)
        store.removePersonLabel(last.personKey);
    WorkPersonalSortState previous = *this;
    previous.history.removeLast();
    previous.currentIndex = std::max(0, currentIndex - 1);
    return previous;
}

} // namespace zarvo
