#include "settings/SettingsTimeBinding.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

const QTimeZone kNewYork("America/New_York");

QDateTime utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}

} // namespace

TEST(SettingsTimeBinding, StoredMinutesShowTodayAtThatTime)
{
    struct Case {
        const char *name;
        QDateTime now;
        int minute;
        QDateTime shown; // in UTC
    };
    const QDateTime summerNoon = utc(2026, 7, 1, 16, 0); // 12:00 in New York (UTC-4)
    const std::vector<Case> cases = {
        { "465 is 7:45", summerNoon, 465, utc(2026, 7, 1, 11, 45) },
        { "midnight", summerNoon, 0, utc(2026, 7, 1, 4, 0) },
        { "the last minute", summerNoon, 1439, utc(2026, 7, 2, 3, 59) },
        // 2:30 does not exist on 8 March: the clock goes from 2:00 EST to 3:00 EDT.
        { "a time the clock skips", utc(2026, 3, 8, 17, 0), 150, utc(2026, 3, 8, 7, 0) },
        // 1:30 occurs twice on 1 November: the first one, in daylight time.
        { "a time that occurs twice", utc(2026, 11, 1, 17, 0), 90, utc(2026, 11, 1, 5, 30) },
        // The local date decides "today", not the UTC one.
        { "late evening local is still today", utc(2026, 7, 2, 2, 0), 60, utc(2026, 7, 1, 5, 0) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime shown = SettingsTimeBinding::timeForMinute(c.minute, c.now, kNewYork);
        EXPECT_EQ(shown.toUTC(), c.shown) << shown.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(shown.time().second(), 0);
    }
}

TEST(SettingsTimeBinding, MinutesThatMakeNoTimeOfDayShowNow)
{
    const QDateTime now = utc(2026, 7, 1, 16, 7);
    for (const int minute : { -1, -61, 1440, 99999 }) {
        SCOPED_TRACE(minute);
        EXPECT_EQ(SettingsTimeBinding::timeForMinute(minute, now, kNewYork), now);
    }
}

TEST(SettingsTimeBinding, APickedTimeIsStoredAsItsMinuteOfTheDay)
{
    struct Case {
        QTime picked;
        int minute;
    };
    const std::vector<Case> cases = {
        { QTime(7, 45), 465 },
        { QTime(0, 0), 0 },
        { QTime(23, 59, 59), 1439 }, // seconds ignored
        { QTime(21, 0), 1260 },
        { QTime(), 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picked.toString().toStdString());
        EXPECT_EQ(SettingsTimeBinding::minuteOfTime(c.picked), c.minute);
    }
    // The zone of the moment decides the hour; the date is ignored.
    EXPECT_EQ(SettingsTimeBinding::minuteOfTime(utc(2030, 1, 2, 12, 45), kNewYork), 465);
    EXPECT_EQ(SettingsTimeBinding::minuteOfTime(utc(2026, 7, 1, 11, 45), kNewYork), 465);

    // Shown and picked again, every minute of a day with a clock change comes back as itself,
    // except those the clock skips, which come back as the first minute after the gap.
    const QDateTime springDay = utc(2026, 3, 8, 17, 0);
    for (int minute = 0; minute < 1440; ++minute) {
        const int back = SettingsTimeBinding::minuteOfTime(
            SettingsTimeBinding::timeForMinute(minute, springDay, kNewYork), kNewYork);
        const bool skipped = minute >= 120 && minute < 180;
        ASSERT_EQ(back, skipped ? 180 : minute) << minute;
    }
}
