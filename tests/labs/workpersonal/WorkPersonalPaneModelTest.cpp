/*
 * Drives the pane model through a fixture in which the tests set the thread lists, the WhatsApp
 * switch and the store by hand. Reads the pane starts wait in a job queue, so a test fills the
 * lists, calls appear() or reload(), lets the jobs run and only then looks at rows(). Labels, the
 * mode and the work description end up in the store, while search, the description sheet and the
 * sorter walk belong to the pane, so one action is often checked in both places.
 */
#include "WorkPersonalLabFixture.h"

#include "workpersonal/WorkPersonalKeys.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zarvo;
using namespace zarvo::labtest;

namespace {

// Reduces the rows to their ids in display order, so one list comparison checks membership and
// order together.
QStringList rowIDs(const WorkPersonalPaneModel &pane)
{
    QStringList ids;
    for (const QVariant &row : pane.rows())
        ids.append(row.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

class WorkPersonalPaneModelTest : public ::testing::Test, protected LabFixture {
protected:
    // A higher day means a newer thread. The fixed UTC zone keeps the order the same on any
    // machine.
    QDateTime at(int day) const { return QDateTime(QDate(2026, 1, day), QTime(12, 0), QTimeZone::utc()); }
};

TEST_F(WorkPersonalPaneModelTest, AppearingSavesBasicModeAndLoadsBothPlatformsNewestFirst)
{
    // Starting from Pro means the Basic seen below can only come from appear().
    store->setMode(WorkPersonalMode::Pro);
    imessage = { thread(QStringLiteral("imessage-1"), Platform::IMessage, QStringLiteral("+1555"), QStringLiteral("Ann"), at(2)),
        thread(QStringLiteral("imessage-2"), Platform::IMessage, QStringLiteral("12345"), QStringLiteral("Pharmacy"), at(1)) };
    whatsapp = { thread(QStringLiteral("whatsapp-1"), Platform::WhatsApp, QStringLiteral("49@s.whatsapp.net"), QStringLiteral("Wes"), at(3)) };
    // Attached after setMode(), so a save made inside that call is not counted for appear().
    QSignalSpy saved(store.get(), &WorkPersonalStore::saved);
    pane->appear();
    EXPECT_EQ(store->mode(), WorkPersonalMode::Basic);
    EXPECT_GE(saved.count(), 1);
    run();
    // The WhatsApp thread already exists in the fixture but stays out of the list until the switch
    // is on.
    EXPECT_EQ(rowIDs(*pane), (QStringList { "imessage-1", "imessage-2" }));
    // The short code was tagged as a business on the way in.
    EXPECT_EQ(pane->rows().at(1).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("business"));

    whatsappOn = true;
    pane->whatsappSettingChanged();
    run();
    // Dates decide across platforms: day 3 for WhatsApp, then days 2 and 1 for iMessage.
    EXPECT_EQ(rowIDs(*pane), (QStringList { "whatsapp-1", "imessage-1", "imessage-2" }));
    EXPECT_TRUE(pane->rows().at(0).toMap().value(QStringLiteral("whatsapp")).toBool());
    EXPECT_EQ(pane->rows().at(0).toMap().value(QStringLiteral("monogram")).toString(), QStringLiteral("W"));
}

TEST_F(WorkPersonalPaneModelTest, OnlyTheNewestReloadIsAppliedAndItDropsTheWalk)
{
    imessage = { thread(QStringLiteral("imessage-old"), Platform::IMessage, QStringLiteral("+1"), QStringLiteral("Old")) };
    pane->reload();
    // Run the first reload's read now, so it returns the old list...
    auto first = jobs.takeFirst();
    // The job was taken out of the queue by hand, so it reads imessage-old before the list is
    // replaced below.
    first();
    imessage = { thread(QStringLiteral("imessage-new"), Platform::IMessage, QStringLiteral("+2"), QStringLiteral("New")) };
    pane->reload();
    // ...but deliver it only after the second one has landed.
    auto second = jobs.takeFirst();
    second();
    // Both reads are done and both reloads requested when events are processed, so the rows must
    // be those of the second, with imessage-old neither kept nor merged in.
    QCoreApplication::processEvents();
    EXPECT_EQ(rowIDs(*pane), (QStringList { "imessage-new" }));

    pane->startSorting();
    EXPECT_TRUE(pane->sorter().hasSortState());
    // The walk was built from the list before this reload. Once the new list lands the walk is
    // dropped, and a sorter without one counts as complete.
    pane->reload();
    run();
    EXPECT_FALSE(pane->sorter().hasSortState());
    EXPECT_TRUE(pane->sorter().complete());
}

TEST_F(WorkPersonalPaneModelTest, TheListShowsAtMostEightyRowsAndPickersWriteManualLabels)
{
    // Each thread is one second older than the one before, so index order is newest first. Padding
    // to four digits gives number 84 the handle +15550000084, which the key below relies on.
    for (int i = 0; i < 85; ++i)
        imessage.append(thread(QStringLiteral("imessage-%1").arg(i), Platform::IMessage, QStringLiteral("+1555000%1").arg(i, 4, 10, QLatin1Char('0')),
            QStringLiteral("Person %1").arg(i), at(1).addSecs(-i)));
    pane->appear();
    run();
    // The count covers what was loaded, while rows() stops at 80, so indexes 80 to 84 are loaded
    // but not listed.
    EXPECT_EQ(pane->recentCount(), 85);
    ASSERT_EQ(pane->rows().size(), 80);
    EXPECT_EQ(rowIDs(*pane).last(), QStringLiteral("imessage-79"));
    // Search runs over the loaded threads before the cap is applied: number 84 lies beyond the
    // eighty rows and is still found, whatever the letter case.
    pane->setQuery(QStringLiteral("person 84"));
    EXPECT_EQ(rowIDs(*pane), QStringList { QStringLiteral("imessage-84") });

    QSignalSpy rows(pane.get(), &WorkPersonalPaneModel::rowsChanged);
    pane->setLabel(QStringLiteral("imessage-84"), QStringLiteral("work"));
    EXPECT_EQ(rows.count(), 1);
    const QString key = WorkPersonalKeys::personKey(Platform::IMessage, QStringLiteral("+15550000084"));
    EXPECT_EQ(store->personLabels().value(key).label, WorkPersonalLabel::Work);
    EXPECT_EQ(store->personLabels().value(key).source, QStringLiteral("manual"));
    EXPECT_EQ(pane->rows().at(0).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("work"));
    pane->setLabel(QStringLiteral("imessage-84"), QStringLiteral("unknown"));
    EXPECT_EQ(store->personLabels().value(key).label, WorkPersonalLabel::Unknown);
    // The label is unknown at this point, so accepting the capitalised word would show up as a
    // change to Work.
    pane->setLabel(QStringLiteral("imessage-84"), QStringLiteral("Work")); // not a label: nothing
    EXPECT_EQ(store->personLabels().value(key).label, WorkPersonalLabel::Unknown);
    EXPECT_EQ(pane->labelOptions().size(), 7);
}

TEST_F(WorkPersonalPaneModelTest, ABlankDescriptionAsksForOneAndTheSubmitStartsThePass)
{
    // No description is saved yet, so the request opens the sheet and remembers the pass in
    // runAfterProfession() instead of running it.
    pane->requestAIFirstPass();
    EXPECT_TRUE(pane->professionPresented());
    EXPECT_TRUE(pane->runAfterProfession());
    EXPECT_FALSE(pane->runningAIFirstPass());

    // A blank text does nothing; closing without submitting leaves the pass waiting.
    EXPECT_FALSE(pane->submitProfession(QStringLiteral(" \n ")));
    EXPECT_TRUE(pane->professionPresented());
    pane->cancelProfession();
    EXPECT_FALSE(pane->professionPresented());
    EXPECT_TRUE(pane->runAfterProfession());
    EXPECT_EQ(store->status(), QStringLiteral("Ready"));

    QSignalSpy finished(pane.get(), &WorkPersonalPaneModel::aiFirstPassFinished);
    EXPECT_TRUE(pane->submitProfession(QStringLiteral("  I run a bakery\n with two shops  ")));
    // Only the ends are trimmed; the line break and the space after it inside the text stay.
    EXPECT_EQ(store->workDescription(), QStringLiteral("I run a bakery\n with two shops"));
    EXPECT_FALSE(pane->professionPresented());
    EXPECT_FALSE(pane->runAfterProfession());
    // The pass ran (without a saved key it stops at once) and ended.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(store->status(), QStringLiteral("Add an API key in Settings to use AI refinement."));
    EXPECT_FALSE(pane->runningAIFirstPass());
    // The missing-key message stays in the store's status; the sorting line keeps its idle text.
    EXPECT_EQ(pane->sortingStatusLine(), QStringLiteral("Start a focused sorting session for recent unsorted conversations."));

    // Editing the description starts nothing afterwards.
    EXPECT_TRUE(pane->canEditProfession());
    pane->editProfession();
    EXPECT_FALSE(pane->runAfterProfession());
    EXPECT_TRUE(pane->submitProfession(QStringLiteral("I run a bakery")));
    // Still 1, because the sheet was opened for editing and no pass was waiting on it.
    EXPECT_EQ(finished.count(), 1);
    // With a description saved the button runs the pass directly.
    pane->requestAIFirstPass();
    EXPECT_FALSE(pane->professionPresented());
    EXPECT_EQ(finished.count(), 2);
}

// The pane model lives for the run while its view comes and goes: a new view starts with an empty
// search, no work-description sheet and no sorter walk.
TEST_F(WorkPersonalPaneModelTest, ANewViewStartsWithItsOwnStateAgain)
{
    for (int i = 1; i <= 3; ++i)
        imessage.append(thread(QStringLiteral("imessage-%1").arg(i), Platform::IMessage,
            QStringLiteral("+1555000%1").arg(i), QStringLiteral("Person %1").arg(i), at(i)));
    pane->appear();
    run();
    // From here each piece of view state is made non-empty: the search, the sheet with its waiting
    // pass, and a walk with one person filed.
    pane->setQuery(QStringLiteral("person 2"));
    ASSERT_EQ(rowIDs(*pane).size(), 1);
    pane->requestAIFirstPass();
    ASSERT_TRUE(pane->professionPresented());
    pane->startSorting();
    ASSERT_TRUE(pane->sorter().presented());
    pane->sorter().apply(QStringLiteral("work"));

    // Attached after setQuery(), so the single change counted is the reset made by appear().
    QSignalSpy query(pane.get(), &WorkPersonalPaneModel::queryChanged);
    pane->appear();
    run();
    EXPECT_EQ(query.count(), 1);
    EXPECT_TRUE(pane->query().isEmpty());
    // Three rows show that the filter went along with the text. The person just filed is still
    // listed, since a label takes someone out of the sorting queue and not out of this list.
    EXPECT_EQ(rowIDs(*pane).size(), 3);
    EXPECT_FALSE(pane->professionPresented());
    EXPECT_FALSE(pane->runAfterProfession());
    EXPECT_FALSE(pane->sorter().presented());
    EXPECT_FALSE(pane->sorter().hasSortState());
    // A fresh walk starts from the beginning of the queue.
    pane->startSorting();
    EXPECT_TRUE(pane->sorter().presented());
    // Nothing to go back to, so the step filed in the former walk is forgotten too.
    EXPECT_FALSE(pane->sorter().canGoBack());
}

TEST_F(WorkPersonalPaneModelTest, TheWeekdayNamesStartOnSunday)
{
    // The pane counts days from Sunday as 1, whereas QLocale counts Monday as 1 and Sunday as 7.
    // Day 8 is out of range and gives an empty name.
    EXPECT_EQ(pane->weekdayName(1), QLocale().dayName(7));
    EXPECT_EQ(pane->weekdayName(2), QLocale().dayName(1));
    EXPECT_EQ(pane->weekdayName(8), QString());
    EXPECT_EQ(pane->weekdayLetters().size(), 7);
}

} // namespace
