/*
 * Checks how the work/personal switch follows a weekly schedule on virtual time, and how obvious
 * businesses get labelled in bulk. Tests move the fixture's clock and then compare the switch, the
 * pending timers and the number of saves. They depend on the start time, Monday 08:59 UTC, one
 * minute before the default window opens, so the advances in a test add up from there and cannot
 * be reordered.
 */
#include "WorkPersonalStoreFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::wptest;

namespace {

constexpr qint64 kMinute = 60'000;

class WorkPersonalStoreScheduleTest : public ::testing::Test, protected WorkPersonalStoreFixture {
protected:
    // Mon-Fri 09:00-17:00, on; the clock starts on Monday at 08:59.
    void turnOnOfficeHours(WorkPersonalStore &store)
    {
        // The default is expected to be off, so it is switched on before it is handed over;
        // setting it starts the single timer that the tests count.
        WorkPersonalSchedule schedule = WorkPersonalSchedule::weekdaysDefault();
        schedule.isOn = true;
        store.setSchedule(schedule);
    }
};

TEST_F(WorkPersonalStoreScheduleTest, TheSwitchFollowsTheEdgesOfTheWindowOnly)
{
    auto store = makeStore();
    EXPECT_EQ(scheduler.pendingCount(), 0); // no timer while the schedule is off
    turnOnOfficeHours(*store);
    EXPECT_FALSE(store->enabled());
    ASSERT_EQ(scheduler.pendingCount(), 1);
    EXPECT_EQ(scheduler.msUntilNext(), WorkPersonalStore::kScheduleIntervalMs);

    scheduler.advance(30'000); // 08:59:30, still closed
    EXPECT_FALSE(store->enabled());
    // The spy is attached after the schedule was set, so the one save it counts belongs to the
    // opening of the window.
    QSignalSpy saved(store.get(), &WorkPersonalStore::saved);
    scheduler.advance(30'000); // 09:00:00, the window opens
    EXPECT_TRUE(store->enabled());
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(fileJson()["enabled"], true);

    // Off by hand inside the window: it stays off until the window closes and opens again.
    store->setEnabled(false);
    // This reaches 10:00, well inside the window, and shows that ticks between two edges do not
    // undo a choice made by hand.
    scheduler.advance(60 * kMinute);
    EXPECT_FALSE(store->enabled());
    scheduler.advance(7 * 60 * kMinute); // past 17:00
    EXPECT_FALSE(store->enabled());
    // On by hand outside the window holds until the next opening switches it on anyway.
    store->setEnabled(true);
    scheduler.advance(60 * kMinute);
    EXPECT_TRUE(store->enabled());
    // From 18:00 this lands on Tuesday 09:00. The switch was already on, so this step alone cannot
    // tell a held choice from a fresh opening; turning it off and waiting for Wednesday does.
    scheduler.advance(15 * 60 * kMinute); // Tuesday 09:00 and on
    EXPECT_TRUE(store->enabled());
    store->setEnabled(false);
    scheduler.advance(8 * 60 * kMinute + kMinute); // Tuesday 17:01: closes, already off
    EXPECT_FALSE(store->enabled());
    scheduler.advance(16 * 60 * kMinute); // Wednesday 09:01
    EXPECT_TRUE(store->enabled());
}

TEST_F(WorkPersonalStoreScheduleTest, ChangingTheScheduleResynchronisesAtOnceAndOffLeavesTheSwitch)
{
    auto store = makeStore();
    turnOnOfficeHours(*store);
    scheduler.advance(2 * kMinute); // 09:01, on
    ASSERT_TRUE(store->enabled());
    store->setEnabled(false);
    // A tick at 09:02 leaves the manual choice alone, so the change below can be put down to the
    // new weekday.
    scheduler.advance(kMinute);
    ASSERT_FALSE(store->enabled());

    // Adding Saturday re-synchronises: the first tick puts the switch in line with the window.
    store->toggleWeekday(7);
    EXPECT_TRUE(store->enabled());
    EXPECT_EQ(store->schedule().weekdays, (QSet<int> { 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(scheduler.pendingCount(), 1);
    store->toggleWeekday(7);
    EXPECT_EQ(store->schedule().weekdays, (QSet<int> { 2, 3, 4, 5, 6 }));

    // Removing Monday closes today's window at once.
    store->toggleWeekday(2);
    EXPECT_FALSE(store->enabled());

    store->setEnabled(true);
    // Turning the schedule off drops the timer and leaves the switch where it was, which a full
    // day without ticks confirms.
    store->setScheduleOn(false);
    EXPECT_TRUE(store->enabled());
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(24 * 60 * kMinute);
    EXPECT_TRUE(store->enabled());
}

TEST_F(WorkPersonalStoreScheduleTest, AStartInsideASavedWindowSwitchesOnAndTheTimerDiesWithTheStore)
{
    // The fields are the on flag, the weekdays, and the start and end in minutes after midnight.
    // 540 is 9 × 60, so at 08:59 one minute of the window is left.
    WorkPersonalSchedule schedule { true, { 2 }, 0, 540 }; // Monday until 09:00
    {
        auto first = makeStore();
        first->setSchedule(schedule);
        EXPECT_TRUE(first->enabled());
        // This leaves a saved file with the switch off and the schedule on, the state the second
        // store starts from.
        first->setEnabled(false);
    }
    // The first store is gone here. A timer that outlived it would call into a destroyed object on
    // the next advance.
    EXPECT_EQ(scheduler.pendingCount(), 0);
    auto store = makeStore();
    EXPECT_TRUE(store->enabled()); // the first tick after start-up is an edge
    EXPECT_TRUE(store->scheduleActiveNow());
    // The end minute is outside the window: at exactly 540 the schedule counts as closed.
    scheduler.advance(kMinute); // 09:00: closes
    EXPECT_FALSE(store->enabled());
    EXPECT_FALSE(store->scheduleActiveNow());
}

TEST_F(WorkPersonalStoreScheduleTest, AutoTaggingLabelsUnsortedOneToOneBusinessesAndSavesOnce)
{
    auto store = makeStore();
    store->setPersonLabel(WorkPersonalLabel::Personal, QStringLiteral("person|imessage|22222"), QStringLiteral("manual"));
    // A manual Unknown counts as unsorted, so this person may be labelled below, while the manual
    // Personal one has to survive.
    store->setPersonLabel(WorkPersonalLabel::Unknown, QStringLiteral("person|imessage|33333"), QStringLiteral("manual"));
    RecentComposeThread group = thread(QStringLiteral("imessage-1"), Platform::IMessage, QStringLiteral("44444"));
    // Without this flag the five-digit handle would look like the ones that get tagged. The
    // WhatsApp thread that follows has no flag and is expected to be passed over with its @g.us
    // handle, in spite of its airline title.
    group.isGroup = true;
    const QList<RecentComposeThread> threads {
        group,
        thread(QStringLiteral("whatsapp-1"), Platform::WhatsApp, QStringLiteral("12345-67890@g.us"),
            QStringLiteral("United Airlines")),
        thread(QStringLiteral("imessage-2"), Platform::IMessage, QStringLiteral("22222")),
        thread(QStringLiteral("imessage-3"), Platform::IMessage, QStringLiteral(" 33333 ")),
        thread(QStringLiteral("imessage-4"), Platform::IMessage, QStringLiteral("+12125550143"), QStringLiteral("Bank of Nowhere")),
        thread(QStringLiteral("imessage-5"), Platform::IMessage, QStringLiteral("+12125550199"), QStringLiteral("Ann Lee")),
    };
    QSignalSpy saved(store.get(), &WorkPersonalStore::saved);
    // The two are 33333, found in spite of the blanks around its handle, and the number titled as
    // a bank. Ann Lee's number has an ordinary name and stays unsorted.
    EXPECT_EQ(store->autoTagObviousBusinesses(threads), 2);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(store->personLabel(Platform::IMessage, QStringLiteral("33333")), WorkPersonalLabel::Business);
    EXPECT_EQ(store->personLabels().value(QStringLiteral("person|imessage|33333")).source, QStringLiteral("auto-business"));
    EXPECT_EQ(store->personLabel(Platform::IMessage, QStringLiteral("+12125550143")), WorkPersonalLabel::Business);
    EXPECT_EQ(store->personLabel(Platform::IMessage, QStringLiteral("22222")), WorkPersonalLabel::Personal);
    EXPECT_EQ(store->personLabel(Platform::IMessage, QStringLiteral("44444")), WorkPersonalLabel::Unknown);
    EXPECT_EQ(store->personLabel(Platform::WhatsApp, QStringLiteral("12345-67890@g.us")), WorkPersonalLabel::Unknown);
    EXPECT_EQ(store->personLabel(Platform::IMessage, QStringLiteral("+12125550199")), WorkPersonalLabel::Unknown);

    // A second pass finds nothing left to label and must not write the file again.
    EXPECT_EQ(store->autoTagObviousBusinesses(threads), 0);
    EXPECT_EQ(saved.count(), 1);
}

} // namespace
