/*
 * Checks the date and text rules behind the birthday screens by calling plain functions on fixed
 * inputs and comparing their answers. The areas covered are when a message is sent, how a typed
 * date is read and written back, how the month grid is laid out, and what a row says about a
 * person. Most tests walk a small table of cases and print the failing case's input. Rules that
 * depend on today or on a calendar get it as an argument, while tests that rely on the process's
 * own zone set TZ first through a guard object that must stay alive for the whole test.
 */
#include "labs/birthdays/BirthdayAvatarStyle.h"
#include "labs/birthdays/BirthdayCalendar.h"
#include "labs/birthdays/BirthdayDateEntry.h"
#include "labs/birthdays/BirthdayHeroDate.h"
#include "labs/birthdays/BirthdayRowTexts.h"
#include "labs/birthdays/BirthdaySchedule.h"

#include "support/ScopedEnv.h"

#include <ctime>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The process's local zone for one test.
struct LocalZone {
    ScopedEnv tz;
    // The member is initialised before the constructor body runs, so TZ already holds the new zone
    // when tzset reads it.
    explicit LocalZone(const char *zone)
        : tz("TZ", zone)
    {
        // The C library keeps its own copy of the zone rules; without this call it could go on
        // using the zone it read earlier.
        tzset();
    }
    ~LocalZone() { tzset(); }
};

TEST(BirthdaySchedule, TheDefaultMinuteMovesOnlyOutOfQuietHoursAndStaysOnTheDay)
{
    LocalZone zone("UTC");
    struct Case {
        const char *day;
        // Minutes after midnight, so 540 is 09:00 and 1320 is 22:00.
        int minute;
        QuietHours quiet;
        std::optional<QTime> expected; // on the day itself
    };
    // Quiet from 1260 (21:00) to 480 (08:00). The start is later than the end, so the window wraps
    // midnight and covers both ends of the same day.
    const QuietHours standard { true, 1260, 480 };
    // Inside the window the time becomes the window's end on the same date, even when that is
    // earlier: 22:00 turns into 08:00 that morning, not the next. Equal start and end (600, 600)
    // make an empty window, so 22:00 stays. The 720 to 780 window does not wrap: 750 (12:30) moves
    // to 13:00, while 700 (11:40) lies before it and is kept. An empty text, a date without a year
    // and 30 February give no time.
    const Case cases[] = {
        { "2026-06-14", 540, standard, QTime(9, 0) },
        { "2026-06-14", 1320, standard, QTime(8, 0) },
        { "2026-06-14", 420, standard, QTime(8, 0) },
        { "2026-06-14", 480, standard, QTime(8, 0) }, // the end is outside
        { "2026-06-14", 1260, standard, QTime(8, 0) }, // the start is inside
        { "2026-06-14", 1320, { true, 600, 600 }, QTime(22, 0) },
        { "2026-06-14", 1320, { false, 1260, 480 }, QTime(22, 0) },
        { "2026-06-14", 750, { true, 720, 780 }, QTime(13, 0) },
        { "2026-06-14", 700, { true, 720, 780 }, QTime(11, 40) },
        { "", 540, standard, std::nullopt },
        { "06-14", 540, standard, std::nullopt },
        { "2026-02-30", 540, standard, std::nullopt },
    };
    for (const Case &c : cases) {
        const auto at = BirthdaySchedule::scheduledFireDate(QString::fromLatin1(c.day), c.minute, c.quiet);
        // A missing time is the expected answer here, so there is nothing to dereference and the
        // loop goes on.
        if (!c.expected) {
            EXPECT_FALSE(at) << c.day;
            continue;
        }
        // A fatal check, because the next lines dereference the optional.
        ASSERT_TRUE(at) << c.day;
        EXPECT_EQ(at->date(), QDate::fromString(QString::fromLatin1(c.day), Qt::ISODate)) << c.day << " " << c.minute;
        EXPECT_EQ(at->time(), *c.expected) << c.day << " " << c.minute;
    }
}

TEST(BirthdaySchedule, ADaylightSavingDayKeepsTheWallClockTime)
{
    LocalZone zone("America/New_York");
    // Clocks go forward at 02:00 on 8 March 2026 and back at 02:00 on 1 November.
    for (const char *day : { "2026-03-08", "2026-11-01" }) {
        // Counting 540 elapsed minutes from midnight would be an hour off on these days: 10:00
        // when clocks go forward and 08:00 when they go back. The expected 09:00 therefore needs
        // the time to be set as a wall clock reading.
        const auto at = BirthdaySchedule::scheduledFireDate(QString::fromLatin1(day), 540, { true, 1260, 480 });
        ASSERT_TRUE(at);
        EXPECT_EQ(at->toLocalTime().time(), QTime(9, 0)) << day;
        EXPECT_EQ(at->toLocalTime().date().toString(Qt::ISODate), QString::fromLatin1(day));
    }
    // Across midnight, a late default moves to the morning end of the window, still on the day.
    const auto late = BirthdaySchedule::scheduledFireDate("2026-03-08", 1380, { true, 1260, 480 });
    EXPECT_EQ(late->toLocalTime(), QDateTime(QDate(2026, 3, 8), QTime(8, 0)));
}

// A send time that the day's clock change skips moves to the first time after the gap; one that
// occurs twice is its first occurrence.
TEST(BirthdaySchedule, ATimeTheClockChangeSkipsOrRepeatsResolvesLikeTheCalendar)
{
    // The window is switched off, since 00:30, 01:30 and 02:30 would otherwise fall inside 21:00
    // to 08:00 and be moved, hiding what the clock change does.
    const QuietHours off { false, 1260, 480 };
    const struct {
        const char *zone;
        const char *day;
        int minute;
        // Held in UTC because a repeated local time reads the same on both occasions. In New York
        // on 1 November, 01:30 is first 05:30 UTC and then 06:30 UTC; the earlier one is expected.
        // On 8 March, 02:30 does not exist, so the answer is 03:00 summer time, which is 07:00
        // UTC.
        QDateTime expectedUtc;
    } cases[] = {
        { "America/New_York", "2026-03-08", 150, QDateTime(QDate(2026, 3, 8), QTime(7, 0), Qt::UTC) },
        { "Europe/Berlin", "2026-03-29", 150, QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC) },
        // Midnight itself is skipped.
        { "America/Santiago", "2026-09-06", 30, QDateTime(QDate(2026, 9, 6), QTime(4, 0), Qt::UTC) },
        { "America/Havana", "2026-03-08", 30, QDateTime(QDate(2026, 3, 8), QTime(5, 0), Qt::UTC) },
        // Clocks go back: the first of the two.
        { "America/New_York", "2026-11-01", 90, QDateTime(QDate(2026, 11, 1), QTime(5, 30), Qt::UTC) },
        { "Europe/Berlin", "2026-10-25", 150, QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC) },
    };
    for (const auto &c : cases) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        // The zone travels in the calendar argument, so this test needs no change to TZ.
        const LocalCalendar calendar(zone, Qt::Sunday);
        const auto at = BirthdaySchedule::scheduledFireDate(QString::fromLatin1(c.day), c.minute, off, calendar);
        ASSERT_TRUE(at) << c.zone << " " << c.day;
        ASSERT_TRUE(at->isValid()) << c.zone << " " << c.day;
        EXPECT_EQ(at->toUTC(), c.expectedUtc) << c.zone << " " << c.day << " got " << at->toUTC().toString(Qt::ISODate).toStdString();
    }
}

TEST(BirthdayCalendar, TheMonthTitleIsTheStandAloneMonthNameAndTheYear)
{
    const struct {
        QLocale locale;
        const char *title;
    } cases[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), "March 2026" },
        // Polish declines the month of a date ("8 marca"); the title takes the nominative.
        { QLocale(QLocale::Polish, QLocale::Poland), "marzec 2026" },
        { QLocale(QLocale::German, QLocale::Germany), "M\u00e4rz 2026" },
    };
    // The literals are read as UTF-8, which the German title needs for its non-ASCII letter.
    for (const auto &c : cases)
        EXPECT_EQ(BirthdayCalendar::monthTitle(QDate(2026, 3, 1), c.locale), QString::fromUtf8(c.title))
            << c.locale.name().toStdString();
}

TEST(BirthdayDateEntry, PrefillOpensOnTheLatestPastOccurrence)
{
    // A fixed day keeps the expected years stable; 14 June is still four days ahead of it.
    const QDate today(2026, 6, 10);
    struct Case {
        int month, day;
        std::optional<int> year;
        QDate expected;
    };
    // Without a year, the search goes back from today to a year in which the date exists: 29
    // February skips 2026 and 2025 and lands in 2024. A date that cannot exist, such as 29
    // February 2023 or 31 April, falls back to today.
    const Case cases[] = {
        { 6, 14, std::nullopt, QDate(2025, 6, 14) }, // this year's is still ahead
        { 6, 10, std::nullopt, QDate(2026, 6, 10) }, // today counts
        { 1, 2, std::nullopt, QDate(2026, 1, 2) },
        { 2, 29, std::nullopt, QDate(2024, 2, 29) },
        { 6, 14, 2030, QDate(2030, 6, 14) }, // a given year is kept, even in the future
        { 2, 29, 2023, today },
        { 4, 31, std::nullopt, today },
    };
    for (const Case &c : cases)
        EXPECT_EQ(BirthdayDateEntry::prefillDate(c.month, c.day, c.year, today), c.expected)
            << c.month << "/" << c.day;

    EXPECT_EQ(BirthdayDateEntry::prefill("1990-06-14", today).date, QDate(1990, 6, 14));
    EXPECT_TRUE(BirthdayDateEntry::prefill("1990-06-14", today).includeYear);
    // A text without a year must leave the switch off, so that saving does not add the year that
    // was filled in merely to open the picker.
    EXPECT_FALSE(BirthdayDateEntry::prefill("June 14", today).includeYear);
    EXPECT_EQ(BirthdayDateEntry::prefill("nonsense", today).date, today);
    EXPECT_EQ(BirthdayDateEntry::writeBack(QDate(1990, 6, 15), true), "1990-06-15");
    // With the year left out, the month and day keep two digits, the same form as the stored 06-14
    // texts in these tests.
    EXPECT_EQ(BirthdayDateEntry::writeBack(QDate(1990, 6, 15), false), "06-15");
}

TEST(BirthdayDateEntry, TheInterpretationLineReadsOrCorrects)
{
    using BirthdayDateEntry::interpretation;
    // Blank input hides the line instead of showing a correction before anything is typed.
    EXPECT_FALSE(interpretation("   ", 2026).shown);
    // Surrounding spaces are dropped before reading. The visible text starts with an arrow, while
    // the accessible name says the same in words.
    const auto ok = interpretation(" June 14 ", 2026);
    EXPECT_TRUE(ok.valid);
    EXPECT_EQ(ok.text, QString::fromUtf8("\u2192 June 14"));
    EXPECT_EQ(ok.accessibleName, "Will save as June 14");
    // An unreadable date keeps the line visible but marks it invalid, and the text turns into a
    // hint with accepted forms.
    const auto bad = interpretation("13/1", 2026);
    EXPECT_TRUE(bad.shown);
    EXPECT_FALSE(bad.valid);
    EXPECT_EQ(bad.text, "Try June 14, 6/14/90, or 1990-06-14.");
}

TEST(BirthdayAvatarStyle, HashAndInitials)
{
    struct Case {
        QString name;
        int index;
        QString initials;
    };
    // The literal indexes agree with the sum of the character codes modulo 3: Al is 65 + 108 =
    // 173, remainder 2. Rows that call paletteIndex for their own expectation really test the
    // initials. Those come from the first two words, upper-cased, with extra spaces ignored, and a
    // name without words gives a question mark. In the escaped row, both leading four-byte
    // sequences stay together as one initial before the J.
    const Case cases[] = {
        { "Al", 2, "A" },
        { "Bo", 0, "B" },
        { "Sam", 1, "S" },
        { "", 0, "?" },
        { " ", 2, "?" },
        { "mary ann smith", BirthdayAvatarStyle::paletteIndex("mary ann smith"), "MA" },
        { "  Ann  Lee ", BirthdayAvatarStyle::paletteIndex("  Ann  Lee "), "AL" },
        { "7even", BirthdayAvatarStyle::paletteIndex("7even"), "7" },
        { QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD Jo"), BirthdayAvatarStyle::paletteIndex(QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD Jo")),
            QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDJ") },
        { "Ann\tLee", BirthdayAvatarStyle::paletteIndex("Ann\tLee"), "A" }, // tabs do not split
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BirthdayAvatarStyle::paletteIndex(c.name), c.index) << c.name.toStdString();
        EXPECT_EQ(BirthdayAvatarStyle::initials(c.name), c.initials) << c.name.toStdString();
    }
    // A long name overflows many times over and still lands in the palette.
    const QString longName(5000, QChar(0x10FF));
    const int index = BirthdayAvatarStyle::paletteIndex(longName);
    // In C++ the remainder of a negative number is negative or zero, so a signed hash that wrapped
    // below zero could fail this lower bound.
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 3);
}

// Builds a row with just the fields the day map is tested on. The defaults make it count; passing
// pinned as false or muted as true should keep it out.
UpcomingBirthday approved(const QString &name, const QString &birthday, bool pinned = true, bool muted = false)
{
    UpcomingBirthday r;
    r.name = name;
    r.birthday = birthday;
    r.pinned = pinned;
    r.muted = muted;
    return r;
}

TEST(BirthdayCalendar, BirthdaysByDayReadsOnlyHyphenatedNumbersOfApprovedRows)
{
    // Empty parts around hyphens are tolerated (--06-14) and so are plus signs on the numbers, but
    // a slash, a leading space or a month name rules the row out. Hal is not pinned and Ivy is
    // muted, so neither appears although their date is good.
    const QList<UpcomingBirthday> rows {
        approved("Ann Lee", "1990-06-14"),
        approved("Bo", "06-14"),
        approved("Cy", "--06-14"),
        approved("Di", "06/14"),
        approved("Ed", " 06-14"),
        approved("Fa", "June-14"),
        approved("Gu", "+06-+14"),
        approved("Hal", "06-14", false),
        approved("Ivy", "06-14", true, true),
        approved("Jo", "1-2-3-4"),
        approved("Kim", "02-29"),
    };
    const QMap<int, QStringList> june = BirthdayCalendar::birthdaysByDay(rows, 6);
    // Days without a birthday have no key, so June holds the single key 14.
    EXPECT_EQ(june.keys(), QList<int>({ 14 }));
    // Names sharing a day keep the order of the rows and are given in full.
    EXPECT_EQ(june.value(14), QStringList({ "Ann Lee", "Bo", "Cy", "Gu" }));
    EXPECT_EQ(BirthdayCalendar::birthdaysByDay(rows, 2).value(29), QStringList({ "Kim" }));
    EXPECT_EQ(BirthdayCalendar::firstName("Ann Lee"), "Ann");
    // A name with no word in it comes back unchanged, not as an empty text.
    EXPECT_EQ(BirthdayCalendar::firstName("   "), "   ");
}

TEST(BirthdayCalendar, TheGridStartsOnSunday)
{
    struct Case {
        int year, month, blanks, days;
    };
    // Blanks are the empty cells before the 1st. February 2026 needs 0 + 28 = 28 cells, exactly
    // four weeks; August needs 6 + 31 = 37, which spills into a sixth.
    const Case cases[] = {
        { 2026, 2, 0, 28 }, // starts on a Sunday: four rows
        { 2026, 8, 6, 31 }, // starts on a Saturday: six rows
        { 2028, 2, 2, 29 },
        { 2026, 6, 1, 30 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BirthdayCalendar::leadingBlanks(c.year, c.month), c.blanks) << c.year << "-" << c.month;
        EXPECT_EQ(BirthdayCalendar::daysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    }
}

TEST(BirthdayHeroDate, DaysReadAndShowAsWritten)
{
    // Honolulu is ten hours behind UTC. A date read as UTC midnight and shown in local time would
    // slip to the day before, which these expectations would catch.
    LocalZone zone("Pacific/Honolulu");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(BirthdayHeroDate::parts("2028-02-29", english), (BirthdayHeroDate::Parts { "FEB", "29" }));
    EXPECT_EQ(BirthdayHeroDate::spoken("2028-02-29", english), "February 29");
    // 2027 is not a leap year, so there are no parts to show, and the spoken form falls back to
    // the text as given.
    EXPECT_FALSE(BirthdayHeroDate::parts("2027-02-29", english));
    EXPECT_EQ(BirthdayHeroDate::spoken("2027-02-29", english), "2027-02-29");
    EXPECT_EQ(BirthdayHeroDate::parts("2026-01-05", english)->day, "5");
    EXPECT_EQ(BirthdayHeroDate::spoken("2026-01-05", english), "January 5");
    EXPECT_EQ(BirthdayHeroDate::spoken("", english), "");
    const QLocale french(QLocale::French, QLocale::France);
    // The expected month is built from the locale's own abbreviation, so the test does not depend
    // on how the installed locale data spells it.
    EXPECT_EQ(BirthdayHeroDate::parts("2026-03-06", french)->month, french.toUpper(french.toString(QDate(2026, 3, 6), "MMM")));
}

TEST(BirthdayRowTexts, WhenTextsSummariesAndHandles)
{
    UpcomingBirthday r;
    r.name = "Sam";
    r.nextOccurrence = "2026-03-06";
    r.daysUntil = 5;
    r.weekday = "Friday";
    r.ageTurning = 30;
    r.relationship = "sister";
    r.muted = true;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The date is spoken from nextOccurrence, the muted flag is spoken as Dismissed, and the
    // weekday is lower-cased here although the row holds it capitalised.
    EXPECT_EQ(BirthdayRowTexts::accessibilitySummary(r, english),
        QString::fromUtf8("Sam, March 6, turns 30, Dismissed, in 5 days \u00B7 friday, sister"));

    struct Case {
        qint64 days;
        std::optional<qint64> age;
        const char *approved, *suggestion, *tail;
    };
    // Today and tomorrow replace both the count and the weekday. From there the three texts
    // differ: the suggestion form leaves the weekday out, and the age appears in the tail form
    // alone.
    const Case cases[] = {
        { 0, std::nullopt, "Today", "today", "today" },
        { 1, std::nullopt, "Tomorrow", "tomorrow", "tomorrow" },
        { 6, std::nullopt, "in 6 days \u00B7 Tuesday", "in 6 days", "in 6 days \u00B7 Tuesday" },
        { 6, 40, "in 6 days \u00B7 Tuesday", "in 6 days", "in 6 days \u00B7 Tuesday \u00B7 turns 40" },
    };
    for (const Case &c : cases) {
        UpcomingBirthday row;
        row.daysUntil = c.days;
        row.weekday = "Tuesday";
        row.ageTurning = c.age;
        EXPECT_EQ(BirthdayRowTexts::approvedWhen(row), QString::fromUtf8(c.approved));
        EXPECT_EQ(BirthdayRowTexts::suggestionWhen(row), QString::fromUtf8(c.suggestion));
        EXPECT_EQ(BirthdayRowTexts::tailSubtitle(row), QString::fromUtf8(c.tail));
    }

    // A relationship of nothing but spaces counts as absent, so no separator is left in front of
    // the notes, which are trimmed as well.
    UpcomingBirthday t;
    t.relationship = "   ";
    t.notes = " loves jazz\n";
    EXPECT_EQ(BirthdayRowTexts::tertiaryText(t), "loves jazz");
    t.relationship = "friend";
    EXPECT_EQ(BirthdayRowTexts::tertiaryText(t), QString::fromUtf8("friend \u00B7 loves jazz"));

    // Opening needs some handle, whereas scheduling needs a best handle. One listed handle is not
    // enough to schedule, and an empty best handle counts the same as one that was not set.
    UpcomingBirthday h;
    h.handles = { "a@b.c" };
    EXPECT_TRUE(BirthdayRowTexts::canOpen(h));
    EXPECT_FALSE(BirthdayRowTexts::canSchedule(h));
    h.bestHandle = "";
    EXPECT_FALSE(BirthdayRowTexts::canSchedule(h));
    h.handles.clear();
    EXPECT_FALSE(BirthdayRowTexts::canOpen(h));
}

} // namespace
} // namespace zarvo
