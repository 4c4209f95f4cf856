/*
 * Checks the pane's calculations and wording by calling the policy functions directly, mostly with
 * tables of inputs and expected results. The fixture header serves only for its message() and
 * thread() builders; no model, store or job queue takes part. The current time is passed in as an
 * argument, so the schedule results do not depend on when the test runs. The two schedule
 * functions are also checked as a pair, since a time shown in a field must store back as the
 * minute it came from.
 */
#include "labs/workpersonal/WorkPersonalPanePolicy.h"

#include "WorkPersonalLabFixture.h"

#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::labtest;
namespace Policy = zarvo::WorkPersonalPanePolicy;

namespace {

TEST(WorkPersonalPanePolicyTest, ProgressFiguresOfTheCard)
{
    struct Case {
        int index;
        int total;
        int file;
        int percent;
    };
    // The index counts from zero, so the file number is index + 1, held at the total, and the
    // percentage is the finished share rounded down: 2 of 3 gives 66 and 6 of 7 gives 85. An empty
    // queue reads as file 0 at 100 percent, and an index past the end, 9 of 3, as file 3 at 100.
    const Case cases[] = {
        { 0, 3, 1, 0 }, { 1, 3, 2, 33 }, { 2, 3, 3, 66 }, { 6, 7, 7, 85 }, { 0, 0, 0, 100 }, { 9, 3, 3, 100 },
        { 0, 1, 1, 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Policy::fileNumber(c.index, c.total), c.file) << c.index << "/" << c.total;
        EXPECT_EQ(Policy::percentComplete(c.index, c.total), c.percent) << c.index << "/" << c.total;
    }
}

TEST(WorkPersonalPanePolicyTest, SendersHintsAndLabelTexts)
{
    ContextMessage mine = message(true, QStringLiteral("x"));
    // A name is set on purpose: for one's own message "You" wins over it.
    mine.sender_name = QStringLiteral("Me Myself");
    ContextMessage named = message(false, QStringLiteral("x"));
    ContextMessage handleOnly;
    handleOnly.sender_handle = QStringLiteral("+1555");
    EXPECT_EQ(Policy::senderText(mine), QStringLiteral("You"));
    EXPECT_EQ(Policy::senderText(named), QStringLiteral("Them"));
    // Without a name the handle is shown, and a message with neither falls back to "Unknown".
    EXPECT_EQ(Policy::senderText(handleOnly), QStringLiteral("+1555"));
    EXPECT_EQ(Policy::senderText(ContextMessage {}), QStringLiteral("Unknown"));

    // 0.875 is 87.5 percent and rounds up to 88. The visible text adds the reason after a dash,
    // while the accessible text leaves it out and spells out the percentage.
    const WorkPersonalAISuggestion reasoned { WorkPersonalLabel::Work, 0.875, QStringLiteral("clinic staff"), {} };
    EXPECT_EQ(Policy::aiHintText(reasoned), QStringLiteral("AI suspects Work (88%) \u2014 clinic staff"));
    EXPECT_EQ(Policy::aiHintAccessibleText(reasoned), QStringLiteral("AI suggestion: Work, 88 percent confident"));
    // 0.4 percent rounds down to 0, and without a reason the dash goes as well.
    EXPECT_EQ(Policy::aiHintText({ WorkPersonalLabel::Spam, 0.004, std::nullopt, {} }), QStringLiteral("AI suspects Spam (0%)"));
    EXPECT_EQ(Policy::hintPercent(0.125), 13);
    // Converting NaN to an integer is undefined in C++, so it has to be caught before the
    // conversion; it counts as 0.
    EXPECT_EQ(Policy::hintPercent(std::numeric_limits<double>::quiet_NaN()), 0);

    // The sorter's confirmation shows the same words and symbols, such as "Marked Work" with the
    // briefcase.
    const std::tuple<WorkPersonalLabel, const char *, const char *> labels[] = {
        { WorkPersonalLabel::Work, "Work", "briefcase" },
        { WorkPersonalLabel::Personal, "Personal", "person" },
        { WorkPersonalLabel::Both, "Both", "arrow.left.and.right" },
        { WorkPersonalLabel::Neither, "Neither", "minus.circle" },
        { WorkPersonalLabel::Business, "Business", "storefront" },
        { WorkPersonalLabel::Spam, "Spam", "xmark.bin" },
        { WorkPersonalLabel::Unknown, "Unknown", "questionmark.circle" },
    };
    for (const auto &[label, title, symbol] : labels) {
        EXPECT_EQ(Policy::labelTitle(label), QString::fromLatin1(title));
        EXPECT_EQ(Policy::labelSymbol(label), QString::fromLatin1(symbol));
    }
}

TEST(WorkPersonalPanePolicyTest, ListOrderSearchAndStatusLine)
{
    // Threads a and d share this time and b has none, which sets up a tie and a missing date.
    const QDateTime t0(QDate(2026, 1, 1), QTime(9, 0), QTimeZone::utc());
    const QList<RecentComposeThread> threads {
        thread(QStringLiteral("a"), Platform::IMessage, QStringLiteral("+1"), QStringLiteral("Ann Lee"), t0),
        thread(QStringLiteral("b"), Platform::IMessage, QStringLiteral("+2"), QStringLiteral("Undated")),
        thread(QStringLiteral("c"), Platform::IMessage, QStringLiteral("+3"), QStringLiteral("Newest"), t0.addDays(2)),
        thread(QStringLiteral("d"), Platform::WhatsApp, QStringLiteral("joanna@x"), QStringLiteral("Same time"), t0),
    };
    QStringList order;
    for (const RecentComposeThread &t : Policy::sortedNewestFirst(threads))
        order.append(t.id);
    // The tie keeps its input order, a before d, and the undated thread goes last.
    EXPECT_EQ(order, (QStringList { "c", "a", "d", "b" }));

    QList<RecentComposeThread> searchable = threads;
    // Gives b a match in the subtitle only, so the search for "ann" hits a different field each
    // time: the title of a, the subtitle of b and the handle of d.
    searchable[1].subtitle = QStringLiteral("Hannah's phone");
    const auto ids = [](const QList<RecentComposeThread> &list) {
        QStringList out;
        for (const RecentComposeThread &t : list)
            out.append(t.id);
        return out;
    };
    EXPECT_EQ(ids(Policy::filtered(searchable, QStringLiteral(" ANN "))), (QStringList { "a", "b", "d" }));
    // A query of spaces is empty after trimming and lets the whole list through in its given
    // order; filtering does not sort.
    EXPECT_EQ(ids(Policy::filtered(searchable, QStringLiteral("   "))), (QStringList { "a", "b", "c", "d" }));
    EXPECT_TRUE(Policy::filtered(searchable, QStringLiteral("zzz")).isEmpty());

    const QString idle = QStringLiteral("Start a focused sorting session for recent unsorted conversations.");
    // The cases run in order of precedence. The first flag shows the status as it is even when the
    // second is set, and the second outranks an earlier AI result.
    EXPECT_EQ(Policy::sortingStatusLine(true, true, QStringLiteral("AI refinement in progress\u2026")),
        QStringLiteral("AI refinement in progress\u2026"));
    EXPECT_EQ(Policy::sortingStatusLine(false, true, QStringLiteral("AI sorted 1 of 2; 1 left for you.")),
        QStringLiteral("Sorting complete."));
    EXPECT_EQ(Policy::sortingStatusLine(false, false, QStringLiteral("AI sorted 1 of 2; 1 left for you.")),
        QStringLiteral("AI sorted 1 of 2; 1 left for you."));
    // Of the store's other messages, a failed save and the plain "Ready" are not repeated here;
    // the idle line stands in for them.
    EXPECT_EQ(Policy::sortingStatusLine(false, false, QStringLiteral("Couldn't save Rorivazir settings.")), idle);
    EXPECT_EQ(Policy::sortingStatusLine(false, false, QStringLiteral("Ready")), idle);
}

TEST(WorkPersonalPanePolicyTest, DigitFieldCellsDependOnSeedAndCellOnly)
{
    // 100 x 100 with cells of 44: rows and columns 0 to 2, nine digits.
    const QList<qint64> field = Policy::digitField(7, 100, 100, 44);
    ASSERT_EQ(field.size(), 9);
    EXPECT_EQ(field, Policy::digitField(7, 100, 100, 44));
    EXPECT_NE(field, Policy::digitField(8, 100, 100, 44));
    // With three cells to a row, row 1 and column 1 sit at index 1 * 3 + 1 = 4.
    EXPECT_EQ(field[4], Policy::digitHash(7, 1, 1));
    for (qint64 hash : field) {
        EXPECT_GE(hash, 0);
        EXPECT_LT(hash, 2147483647);
    }
    // A width below one cell gives no digits, and neither does a cell size of zero or infinity.
    EXPECT_TRUE(Policy::digitField(7, 40, 100, 44).isEmpty());
    EXPECT_TRUE(Policy::digitField(7, 100, 100, 0).isEmpty());
    EXPECT_TRUE(Policy::digitField(7, 100, 100, std::numeric_limits<double>::infinity()).isEmpty());
    // Seed 0, cell 0: the SplitMix64 finaliser of 0 is 0.
    EXPECT_EQ(Policy::digitHash(0, 0, 0), 0);
}

TEST(WorkPersonalPanePolicyTest, ScheduleTimeFieldsShowTheStoredMinuteOnTodayAndStoreTheChosenOne)
{
    // The odd minute and the 42 seconds make this time easy to tell from one computed out of whole
    // minutes.
    const QDateTime now(QDate(2026, 3, 4), QTime(10, 17, 42), Qt::LocalTime);
    struct Shown {
        int minutes;
        QDateTime date;
    };
    // Minutes count from midnight, so 1110 is 18 * 60 + 30, or 18:30, and 1439 is the last minute
    // of the day. Values outside the day, -1 and 1440, give the current time unchanged.
    for (const Shown &c : { Shown { 0, QDateTime(QDate(2026, 3, 4), QTime(0, 0), Qt::LocalTime) },
             Shown { 540, QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::LocalTime) },
             Shown { 1110, QDateTime(QDate(2026, 3, 4), QTime(18, 30), Qt::LocalTime) },
             Shown { 1439, QDateTime(QDate(2026, 3, 4), QTime(23, 59), Qt::LocalTime) },
             Shown { -1, now }, Shown { 1440, now } }) {
        EXPECT_EQ(Policy::scheduleFieldDate(now, c.minutes), c.date) << c.minutes;
    }
    struct Stored {
        QDateTime chosen;
        int minutes;
    };
    // Only the hour and minute count: 18:30:59 stores 1110, and a date in 1999 makes no
    // difference. An invalid time stores 540, which is 9:00.
    for (const Stored &c : { Stored { QDateTime(QDate(2026, 3, 4), QTime(18, 30, 59), Qt::LocalTime), 1110 },
             Stored { QDateTime(QDate(1999, 12, 31), QTime(0, 5), Qt::LocalTime), 5 },
             Stored { QDateTime(), 540 } }) {
        EXPECT_EQ(Policy::scheduleFieldMinutes(c.chosen), c.minutes) << c.chosen.toString().toStdString();
    }
    // What a field shows stores the minute it came from.
    for (int minutes : { 0, 1, 59, 60, 721, 1439 })
        EXPECT_EQ(Policy::scheduleFieldMinutes(Policy::scheduleFieldDate(now, minutes)), minutes);
}

} // namespace
