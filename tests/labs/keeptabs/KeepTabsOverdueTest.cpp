/*
 * Pins down how the overdue rules turn contact history into labels, overdue marks and priority
 * flags. Status rows and watchlist entries go into apply, which yields overdue information per
 * person and a map of wanted flags from thread number to reason. reconcile then compares such a
 * map with the flags in place and returns the set and clear steps that close the gap. The cases
 * pass the time in and touch no store, so they can run in any order.
 */
#include "labs/keeptabs/KeepTabsOverdue.h"

#include "priorities/ThreadPriorityEntry.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Kind = KeepTabsFlagChange::Kind;

// Noon UTC is the reference for the snooze cases below: a snooze ending at exactly this instant
// has already run out, while one ending 24 hours later still holds.
const QDateTime kNow = QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);

// Uses one string as key, handle and display name, so a row matches its entry when both carry the
// same short text.
KeepTabsEntry entry(const QString &canon, int cadence, Platform transport = Platform::IMessage,
    std::optional<QString> snoozedUntil = std::nullopt)
{
    KeepTabsEntry e;
    e.canonicalKey = canon;
    e.handle = canon;
    e.displayName = canon;
    e.transport = transport;
    e.targetFrequencyDays = cadence;
    e.snoozedUntil = snoozedUntil;
    return e;
}

// setBy has no default because it decides ownership in reconcile: a flag without a setter is a
// case of its own, distinct from one set by Keep Tabs.
ThreadPriorityEntry flag(qint64 level, const QString &reason, std::optional<QString> setBy)
{
    return { level, reason, QString("2025-03-01T00:00:00Z"), setBy };
}

TEST(KeepTabsOverdue, QuietLabelsAndShortAges)
{
    EXPECT_EQ(KeepTabsOverdue::quietLabel(std::nullopt), "no recent contact");
    // Weeks start at 14 days and are cut down, not rounded: 20 / 7 is 2.86 and still reads "2
    // weeks", and 21 is the first day that reads "3 weeks".
    const std::pair<qint64, const char *> quiet[] = { { 0, "0 days" }, { 1, "1 day" }, { 13, "13 days" },
        { 14, "2 weeks" }, { 20, "2 weeks" }, { 21, "3 weeks" } };
    for (const auto &[days, text] : quiet)
        EXPECT_EQ(KeepTabsOverdue::quietLabel(days), text) << days;
    // Unlike the quiet label, these round to the nearest unit: 17 / 7 is 2.43 and gives 2w, 18 / 7
    // is 2.57 and gives 3w. With 30-day months 75 days is 2.5 and rounds up to 3mo; with 365-day
    // years 547 is just under one and a half and 548 just over. A negative age counts as today.
    const std::pair<qint64, const char *> ago[] = { { -2, "today" }, { 0, "today" }, { 1, "yesterday" }, { 5, "5d ago" },
        { 13, "13d ago" }, { 17, "2w ago" }, { 18, "3w ago" }, { 75, "3mo ago" }, { 547, "1y ago" }, { 548, "2y ago" } };
    for (const auto &[days, text] : ago)
        EXPECT_EQ(KeepTabsOverdue::terseAgo(days), text) << days;
}

TEST(KeepTabsOverdue, OverdueFollowsTheLastContactTheCadenceAndTheSnooze)
{
    struct Case {
        const char *name;
        std::optional<qint64> texted, called;
        bool hasRow;
        int cadence;
        std::optional<QString> snooze;
        std::optional<qint64> lastContact;
        bool overdue;
    };
    // A person is overdue when the last contact is more days ago than the cadence, so 7 on a
    // cadence of 7 is still in time and 8 is not. Missing days count as overdue, and a snooze text
    // that cannot be read as a date gives no protection.
    const Case cases[] = {
        { "the nearer of text and call", 10, 3, true, 7, {}, 3, false },
        { "exactly the cadence", 7, {}, true, 7, {}, 7, false },
        { "a day past", {}, 8, true, 7, {}, 8, true },
        { "no row at all", {}, {}, false, 7, {}, {}, true },
        { "a row without days", {}, {}, true, 7, {}, {}, true },
        { "snoozed until tomorrow", 400, {}, true, 7, QString("2025-03-11T12:00:00.000Z"), 400, false },
        { "snooze written without fraction", 400, {}, true, 7, QString("2025-03-11T12:00:00Z"), 400, false },
        { "a snooze that has run out", 400, {}, true, 7, QString("2025-03-10T12:00:00Z"), 400, true },
        { "a snooze that is no date", 400, {}, true, 7, QString("next week"), 400, true },
    };
    for (const Case &c : cases) {
        QList<KeepTabsStatusRow> rows;
        if (c.hasRow)
            rows << KeepTabsStatusRow { "p", 42, c.texted, c.called };
        const auto applied
            = KeepTabsOverdue::apply(rows, { "p" }, { { "p", entry("p", c.cadence, Platform::IMessage, c.snooze) } }, true, kNow);
        ASSERT_TRUE(applied.overdue.contains("p")) << c.name;
        EXPECT_EQ(applied.overdue["p"].lastContactedDays, c.lastContact) << c.name;
        EXPECT_EQ(applied.overdue["p"].isOverdue, c.overdue) << c.name;
        // A flag needs the thread number that comes with the row, so the person without a row is
        // overdue yet leaves no flag for thread 42.
        EXPECT_EQ(applied.desired.contains(42), c.overdue && c.hasRow) << c.name;
    }
}

TEST(KeepTabsOverdue, FlagsAreWantedOnlyForOverdueIMessagePeopleWithAThread)
{
    // The second row for "a" has another thread and contact one day ago. If it won over the first,
    // "a" would no longer be overdue and the flag for thread 1 would vanish.
    const QList<KeepTabsStatusRow> rows { { "a", 1, 30, {} }, { "w", 2, 30, {} }, { "n", std::nullopt, 30, {} },
        { "a", 9, 1, 1 } };
    const QMap<QString, KeepTabsEntry> entries { { "a", entry("a", 7) }, { "w", entry("w", 7, Platform::WhatsApp) },
        { "n", entry("n", 7) }, { "quiet", entry("quiet", 7) } };
    const auto applied = KeepTabsOverdue::apply(rows, { "a", "w", "n", "quiet" }, entries, true, kNow);
    EXPECT_EQ(applied.desired, (QMap<qint64, QString> { { 1, "Didov: quiet 4 weeks" } })) << "first row of a key counts";
    EXPECT_TRUE(applied.overdue["w"].isOverdue) << "a WhatsApp person is overdue, without a flag";
    EXPECT_TRUE(applied.overdue["quiet"].isOverdue);
    // Each of the four requested keys gets an answer, including "quiet", which has an entry but no
    // row.
    EXPECT_EQ(applied.overdue.size(), 4);
    EXPECT_TRUE(KeepTabsOverdue::apply(rows, { "a" }, entries, false, kNow).desired.isEmpty()) << "auto-prioritize off";
}

TEST(KeepTabsOverdue, ReconcilingChangesOnlyKeepTabsFlags)
{
    const QString kt = ThreadPriorityEntry::kSetByKeepTabs;
    const QString reason = "Didov: quiet 5 days";
    struct Case {
        const char *name;
        ThreadPriorityMap current;
        QMap<qint64, QString> desired;
        QList<KeepTabsFlagChange> expected;
    };
    // The wanted level is 3, and a flag that differs in level or reason is set again, provided
    // Keep Tabs set it. The key "+8" reads as the number 8, whose plain form "8" is not in the
    // map, so nothing is cleared.
    const Case cases[] = {
        { "desired with no flag: set", {}, { { 7, reason } }, { { Kind::set, 7, reason } } },
        { "a matching flag: nothing", { { "7", flag(3, reason, kt) } }, { { 7, reason } }, {} },
        { "another reason: set again", { { "7", flag(3, "Didov: quiet 2 days", kt) } }, { { 7, reason } },
            { { Kind::set, 7, reason } } },
        { "level changed by someone: back to 3", { { "7", flag(1, reason, kt) } }, { { 7, reason } },
            { { Kind::set, 7, reason } } },
        { "another setter wins", { { "7", flag(1, "mine", QString("user")) } }, { { 7, reason } }, {} },
        { "no setter wins too", { { "7", flag(2, "x", std::nullopt) } }, { { 7, reason } }, {} },
        { "no longer desired: cleared", { { "7", flag(3, reason, kt) } }, {}, { { Kind::clear, 7, {} } } },
        { "others are never cleared", { { "7", flag(3, reason, QString("dont_ghost")) } }, {}, {} },
        { "a key that is no number is left alone", { { "abc", flag(3, reason, kt) }, { "1.5", flag(3, reason, kt) } }, {}, {} },
        { "a signed key is looked up in its plain form", { { "+8", flag(3, reason, kt) } }, {}, {} },
        { "two changes at once", { { "7", flag(3, reason, kt) }, { "9", flag(3, "old", kt) } }, { { 9, reason } },
            { { Kind::clear, 7, {} }, { Kind::set, 9, reason } } },
    };
    // The lists are compared in order, so the last case also fixes that the change for thread 7
    // comes before the one for thread 9.
    for (const Case &c : cases)
        EXPECT_EQ(KeepTabsOverdue::reconcile(c.current, c.desired), c.expected) << c.name;
}

} // namespace
} // namespace zarvo
