/*
 * Checks how a report request is turned into a cache file name and how a cached name is matched to
 * a request again. A name is made of a window slug, a names or anonymous part, a filter slug, a
 * single or compare part and a local time stamp; everything before the stamp is the prefix used
 * for reuse. The tests also cover the window's date bounds and day slugs. Results that depend on
 * local time are checked under a LocalZone, which must be created before any local date is made.
 */
#include "labs/textinganalytics/TextingAnalyticsCacheNaming.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>
#include <time.h>

namespace zarvo {
namespace {

namespace Naming = TextingAnalyticsCacheNaming;
using Kind = TextingAnalyticsWindow::Kind;

// Local time follows TZ for the scope of one test.
struct LocalZone {
    ScopedEnv tz;
    // The member sets TZ before the constructor's body runs, so tzset reads the new zone.
    explicit LocalZone(const char *zone)
        : tz("TZ", zone)
    {
        ::tzset();
    }
    ~LocalZone() { ::tzset(); }
};

// Noon by default, well away from midnight and from the hours at which clocks change. The moment
// it stands for depends on the zone in force when it is used.
QDateTime local(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

TEST(TextingAnalyticsCacheNaming, FilterSlugsKeepLettersAndNumbersOfAnyScript)
{
    // A blank filter means all, but one with nothing left to keep, such as !!!, gives an empty
    // slug. Runs of other characters become one hyphen, and hyphens at either end are dropped. The
    // cut to 40 characters comes after that: 39 letters, a hyphen and yz make 42, and the cut
    // leaves the hyphen at the end.
    const struct {
        QString filter;
        QString slug;
    } cases[] = {
        { "", "all" },
        { " \n\t ", "all" },
        { "All", "all" },
        { "ALL", "all" },
        { "  Mom & Dad!!  ", "mom-dad" },
        { "Soccer Team 7", "soccer-team-7" },
        { QString::fromUtf8("café"), QString::fromUtf8("café") },
        // A decomposed é stays one character with its accent.
        { QString::fromUtf8("cafe\u0301 Club"), QString::fromUtf8("cafe\u0301-club") },
        { QString::fromUtf8("Ωμέγα ٣"), QString::fromUtf8("ωμέγα-٣") },
        { QString::fromUtf8("家族 👨‍👩‍👧"), QString::fromUtf8("家族") },
        { "!!!", "" },
        { "--a--b--", "a-b" },
        { "-rf", "rf" },
        { QString(60, QChar('x')), QString(40, QChar('x')) },
        { QString(39, QChar('x')) + " yz", QString(39, QChar('x')) + "-" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Naming::filterSlug(c.filter), c.slug) << c.filter.toStdString();
}

TEST(TextingAnalyticsCacheNaming, FileNamesJoinTheRequestAndALocalTimeStamp)
{
    LocalZone zone("Europe/Berlin");
    const QDateTime moment = local(2025, 3, 7, 9, 5, 3);
    EXPECT_EQ(Naming::fileTimestampSlug(moment), "20250307-090503");
    // Berlin is one hour ahead of UTC in early March, so 23:30 UTC falls at 00:30 on the next day.
    EXPECT_EQ(Naming::fileTimestampSlug(QDateTime(QDate(2025, 3, 7), QTime(23, 30), Qt::UTC)), "20250308-003000");

    // An empty slug leaves two hyphens in a row, which keeps that name apart from the one for all.
    // Custom windows write their dates in the order given, even when reversed, and use the words
    // start and end for a missing date.
    const struct {
        TextingAnalyticsRequest request;
        QString name;
    } cases[] = {
        { { { Kind::pastYear }, true, "", false }, "texting-analytics-past-year-names-all-single-20250307-090503.json" },
        { { { Kind::lastMonth }, false, "Book Club", true },
            "texting-analytics-last-month-anonymous-book-club-compare-20250307-090503.json" },
        { { { Kind::allTime }, true, "!!!", false }, "texting-analytics-all-time-names--single-20250307-090503.json" },
        { { { Kind::custom, local(2025, 3, 31), local(2025, 3, 1) }, true, "", false },
            "texting-analytics-custom-2025-03-31-2025-03-01-names-all-single-20250307-090503.json" },
        { { { Kind::custom, std::nullopt, local(2025, 3, 1) }, true, "", false },
            "texting-analytics-custom-start-2025-03-01-names-all-single-20250307-090503.json" },
        { { { Kind::custom }, true, "", false },
            "texting-analytics-custom-start-end-names-all-single-20250307-090503.json" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Naming::fileName(c.request, moment), c.name);
        // A cached file can be found again only if its name begins with the prefix made from the
        // same request.
        EXPECT_TRUE(c.name.startsWith(Naming::reusePrefix(c.request)));
    }
}

TEST(TextingAnalyticsCacheNaming, ACachedNameBelongsToARequestOnlyWithExactlyOneTimeStampAfterThePrefix)
{
    // What follows the prefix must be eight digits, a hyphen and six digits, with nothing after
    // them. The rows break this one way at a time: a digit short, the hyphen misplaced, text
    // added, a letter among the digits, or no stamp at all.
    const QString mom = Naming::reusePrefix({ { Kind::pastYear }, true, "mom", false });
    const QString compare = Naming::reusePrefix({ { Kind::pastYear }, true, "", true });
    const struct {
        QString baseName;
        QString prefix;
        bool belongs;
    } cases[] = {
        { "texting-analytics-past-year-names-mom-single-20250307-090503", mom, true },
        // The report of the filter "mom single" begins with the prefix of "mom".
        { "texting-analytics-past-year-names-mom-single-single-20250307-090503", mom, false },
        { "texting-analytics-past-year-names-all-compare-compare-20250307-090503", compare, false },
        { "texting-analytics-past-year-names-all-compare-20250307-090503", compare, true },
        { "texting-analytics-past-year-names-mom-single-20250307-09050", mom, false },
        { "texting-analytics-past-year-names-mom-single-2025030-7090503", mom, false },
        { "texting-analytics-past-year-names-mom-single-20250307-090503-copy", mom, false },
        { "texting-analytics-past-year-names-mom-single-2025x307-090503", mom, false },
        { "texting-analytics-past-year-names-mom-single-", mom, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Naming::belongsToRequest(c.baseName, c.prefix), c.belongs) << c.baseName.toStdString();
}

TEST(TextingAnalyticsCacheNaming, CustomBoundsSpanWholeLocalDaysInEitherOrder)
{
    LocalZone zone("America/New_York");
    // Returns an optional, which is empty when the window has no usable pair of dates.
    const auto bounds = [](QDateTime start, QDateTime end) {
        return TextingAnalyticsWindow { Kind::custom, start, end }.normalizedDateBounds();
    };
    const QDateTime dayStart(QDate(2025, 6, 10), QTime(0, 0), Qt::LocalTime);
    const auto sameDay = bounds(local(2025, 6, 10, 8), local(2025, 6, 10, 21));
    ASSERT_TRUE(sameDay);
    EXPECT_EQ(sameDay->sinceMs, dayStart.toMSecsSinceEpoch());
    // The end is the last millisecond of the day, so a full day spans 86400000 minus 1.
    EXPECT_EQ(sameDay->untilMs - sameDay->sinceMs, 86399999);

    // Picked backwards: the bounds run from the earlier day to the later one.
    const auto backwards = bounds(local(2025, 6, 12, 8), local(2025, 6, 10, 21));
    EXPECT_EQ(backwards->sinceMs, dayStart.toMSecsSinceEpoch());
    // Both end days count in full: 10, 11 and 12 June make three days.
    EXPECT_EQ(backwards->untilMs - backwards->sinceMs, 3 * 86400000LL - 1);
    // The slug keeps the order picked although the bounds are sorted. The extra parentheses keep
    // the commas inside the braces from being read as separate macro arguments.
    EXPECT_EQ((TextingAnalyticsWindow { Kind::custom, local(2025, 6, 12), local(2025, 6, 10) }.fileSlug()),
        "custom-2025-06-12-2025-06-10");

    // The day clocks go forward is 23 hours long, the day they go back 25.
    const auto springForward = bounds(local(2025, 3, 9, 12), local(2025, 3, 9, 12));
    // Adding a fixed 24 hours to the start would miss here: the end has to come from the calendar,
    // giving 82799999 milliseconds on this day and 89999999 on the one below.
    EXPECT_EQ(springForward->untilMs - springForward->sinceMs, 23 * 3600000LL - 1);
    const auto fallBack = bounds(local(2025, 11, 2, 12), local(2025, 11, 2, 12));
    EXPECT_EQ(fallBack->untilMs - fallBack->sinceMs, 25 * 3600000LL - 1);

    // One missing date gives no bounds at all, and a window that is not custom gives none even
    // when both dates are set.
    EXPECT_FALSE((TextingAnalyticsWindow { Kind::custom, std::nullopt, local(2025, 6, 10) }.normalizedDateBounds()));
    EXPECT_FALSE((TextingAnalyticsWindow { Kind::pastYear, local(2025, 6, 10), local(2025, 6, 10) }
                      .normalizedDateBounds()));
}

TEST(TextingAnalyticsCacheNaming, DaySlugsFollowTheLocalZone)
{
    // In New York this is 22:00 on the evening before, in Berlin 04:00 the same day, so one
    // instant gives two different days and even two years.
    const QDateTime instant(QDate(2025, 1, 1), QTime(3, 0), Qt::UTC);
    {
        LocalZone zone("America/New_York");
        EXPECT_EQ(TextingAnalyticsWindow::dateSlug(instant), "2024-12-31");
    }
    {
        LocalZone zone("Europe/Berlin");
        EXPECT_EQ(TextingAnalyticsWindow::dateSlug(instant), "2025-01-01");
    }
}

} // namespace
} // namespace zarvo
