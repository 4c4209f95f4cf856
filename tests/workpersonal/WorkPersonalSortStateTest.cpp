/*
 * Checks the walk that files unsorted people one at a time. applying, skipping and undo return the
 * next state, which the caller has to assign, while the labels themselves go into the store that
 * is passed in. Each step moves the cursor and adds to a history, and undo reads that history to
 * know whether there is a label to take back. A walk must therefore be undone against the store it
 * was applied to.
 */
#include "WorkPersonalStoreFixture.h"

#include "workpersonal/WorkPersonalKeys.h"
#include "workpersonal/WorkPersonalSortState.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::wptest;

namespace {

class WorkPersonalSortStateTest : public ::testing::Test, protected WorkPersonalStoreFixture {
protected:
    static QString key(const RecentComposeThread &t) { return WorkPersonalKeys::personKey(t.platform, t.handle); }

    const RecentComposeThread ann = thread(QStringLiteral("imessage-1"), Platform::IMessage, QStringLiteral("+15550001"));
    const RecentComposeThread bob = thread(QStringLiteral("imessage-2"), Platform::IMessage, QStringLiteral("+15550002"));
    const RecentComposeThread cleo = thread(QStringLiteral("whatsapp-3"), Platform::WhatsApp, QStringLiteral("+15550003"));
};

TEST_F(WorkPersonalSortStateTest, TheQueueHoldsUnsortedPeopleInOrderAndAWalkFilesSkipsAndUndoes)
{
    auto store = makeStore();
    const RecentComposeThread sorted = thread(QStringLiteral("imessage-4"), Platform::IMessage, QStringLiteral("+15550004"));
    store->setPersonLabel(WorkPersonalLabel::Work, key(sorted), QStringLiteral("manual"));
    // An entry of Unknown, whether set by hand or by the AI, still counts as unsorted, so bob and
    // cleo stay in the queue while the person labelled Work is left out.
    store->setPersonLabel(WorkPersonalLabel::Unknown, key(bob), QStringLiteral("manual"));
    const QString cleoKey = key(cleo);
    store->setPersonLabel(WorkPersonalLabel::Unknown, cleoKey, QStringLiteral("ai"));

    WorkPersonalSortState state = WorkPersonalSortState::make({ ann, sorted, bob, cleo }, *store);
    ASSERT_EQ(state.queue, (QList<RecentComposeThread> { ann, bob, cleo }));
    EXPECT_EQ(state.currentIndex, 0);
    EXPECT_FALSE(state.isComplete());

    // Files Ann under Work; the skip after it passes Bob without giving him a label.
    state = state.applying(WorkPersonalLabel::Work, *store);
    state = state.skipping();
    EXPECT_EQ(state.current()->id, cleo.id);
    // The spy starts after Ann's filing, so the counts below begin with Cleo's.
    QSignalSpy saved(store.get(), &WorkPersonalStore::saved);
    state = state.applying(WorkPersonalLabel::Personal, *store);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(state.isComplete());
    EXPECT_EQ(state.current(), nullptr);
    // The flag records whether the step stored a label. Bob's skip has false, so undoing it leaves
    // the store alone.
    EXPECT_EQ(state.history,
        (QList<WorkPersonalSortStep> { { key(ann), true }, { key(bob), false }, { cleoKey, true } }));
    EXPECT_EQ(store->personLabel(ann), WorkPersonalLabel::Work);
    EXPECT_EQ(store->personLabels().value(key(ann)).source, QStringLiteral("manual"));
    EXPECT_EQ(store->personLabel(cleo), WorkPersonalLabel::Personal);
    EXPECT_TRUE(store->isUnsorted(key(bob)));

    // On a complete walk nothing moves and nothing is stored.
    EXPECT_EQ(state.applying(WorkPersonalLabel::Spam, *store), state);
    EXPECT_EQ(state.skipping(), state);
    EXPECT_EQ(saved.count(), 1);

    state = state.undo(*store); // Cleo's filing
    EXPECT_EQ(state.currentIndex, 2);
    EXPECT_TRUE(store->isUnsorted(cleoKey));
    // Cleo had an Unknown entry from the AI before the walk. Undo removes the entry and does not
    // put the old one back.
    EXPECT_FALSE(store->personLabels().contains(cleoKey));
    state = state.undo(*store); // the skip: the store is untouched
    // One save for filing Cleo and one for undoing it; undoing the skip adds none.
    EXPECT_EQ(saved.count(), 2);
    EXPECT_EQ(state.currentIndex, 1);
    state = state.undo(*store); // Ann's filing
    EXPECT_EQ(state.currentIndex, 0);
    EXPECT_TRUE(store->isUnsorted(key(ann)));
    EXPECT_TRUE(state.history.isEmpty());
    // With an empty history undo changes nothing.
    EXPECT_EQ(state.undo(*store), state);
}

TEST_F(WorkPersonalSortStateTest, APersonTwiceInTheQueueIsAskedTwiceAndUndoRemovesTheLabelAltogether)
{
    auto store = makeStore();
    // make does not merge duplicates, so the second step overwrites the label of the first.
    WorkPersonalSortState state = WorkPersonalSortState::make({ ann, ann }, *store);
    ASSERT_EQ(state.queue.size(), 2);
    state = state.applying(WorkPersonalLabel::Work, *store);
    state = state.applying(WorkPersonalLabel::Both, *store);
    EXPECT_EQ(store->personLabel(ann), WorkPersonalLabel::Both);
    state = state.undo(*store);
    // Work from the first step does not come back, as a history step holds a key and a flag but no
    // earlier label.
    EXPECT_EQ(store->personLabel(ann), WorkPersonalLabel::Unknown);
    EXPECT_FALSE(store->personLabels().contains(key(ann)));
    EXPECT_EQ(state.currentIndex, 1);
}

TEST_F(WorkPersonalSortStateTest, AllLabelledGivesAnEmptyCompleteWalkAndOutOfRangeCursorsAreComplete)
{
    auto store = makeStore();
    store->setPersonLabel(WorkPersonalLabel::Spam, key(ann), QStringLiteral("manual"));
    const WorkPersonalSortState empty = WorkPersonalSortState::make({ ann }, *store);
    EXPECT_TRUE(empty.queue.isEmpty());
    EXPECT_TRUE(empty.isComplete());
    // A cursor outside the queue counts as complete, so applying returns the same state and bob
    // gets no label.
    WorkPersonalSortState negative { { bob }, -1, {} };
    EXPECT_TRUE(negative.isComplete());
    EXPECT_EQ(negative.applying(WorkPersonalLabel::Work, *store), negative);
    EXPECT_TRUE(store->isUnsorted(key(bob)));
}

} // namespace
