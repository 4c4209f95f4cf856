#include "core/IsoDate.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

qint64 utcMs(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

} // namespace

TEST(IsoDate, AcceptsInternetDateTimeAndGivesUtcMilliseconds)
{
    struct Case {
        const char *text;
        qint64 expected;
    };
    const Case cases[] = {
        { "2026-03-01T09:15:00Z", utcMs(2026, 3, 1, 9, 15, 0) },
        { "2026-03-01T09:15:00.250Z", utcMs(2026, 3, 1, 9, 15, 0, 250) },
        { "2026-03-01T10:15:00+01:00", utcMs(2026, 3, 1, 9, 15, 0) },
        { "2026-03-01T12:00:00.250+01:00", utcMs(2026, 3, 1, 11, 0, 0, 250) },
        { "2026-03-01T00:30:00-05:30", utcMs(2026, 3, 1, 6, 0, 0) },
        { "2026-03-01T09:15:00-00:00", utcMs(2026, 3, 1, 9, 15, 0) },
        { "2026-01-01T00:30:00+01:00", utcMs(2025, 12, 31, 23, 30, 0) }, // the offset crosses a year
        { "2024-02-29T23:59:59Z", utcMs(2024, 2, 29, 23, 59, 59) }, // leap day
        { "2000-02-29T00:00:00Z", utcMs(2000, 2, 29, 0, 0, 0) },
        { "0001-01-01T00:00:00Z", utcMs(1, 1, 1, 0, 0, 0) },
        { "9999-12-31T23:59:59.999Z", utcMs(9999, 12, 31, 23, 59, 59, 999) },
        // Fractions of any length from 1 to 9 digits, rounded to the millisecond, halves up.
        { "2026-03-01T09:15:00.5Z", utcMs(2026, 3, 1, 9, 15, 0, 500) },
        { "2026-03-01T09:15:00.25Z", utcMs(2026, 3, 1, 9, 15, 0, 250) },
        { "2026-03-01T09:15:00.0004Z", utcMs(2026, 3, 1, 9, 15, 0, 0) },
        { "2026-03-01T09:15:00.0005Z", utcMs(2026, 3, 1, 9, 15, 0, 1) },
        { "2026-03-01T09:15:00.123456789Z", utcMs(2026, 3, 1, 9, 15, 0, 123) },
        { "2026-12-31T23:59:59.9995Z", utcMs(2027, 1, 1, 0, 0, 0) }, // rounding carries over
        // Before 1970 a half rounds away from zero too, i.e. to the earlier millisecond.
        { "1969-12-31T23:59:59.0005Z", -1000 },
        { "1969-12-31T23:59:59.0006Z", -999 },
    };
    for (const Case &c : cases) {
        const auto parsed = IsoDate::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.expected) << c.text;
        EXPECT_EQ(parsed->timeSpec(), Qt::UTC) << c.text;
        EXPECT_EQ(IsoDate::parse(std::string_view(c.text)), parsed) << c.text;
        EXPECT_EQ(IsoDate::parseMSecsSinceEpoch(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST(IsoDate, RejectsEverythingElse)
{
    const char *const cases[] = {
        "",
        "2026-03-01 09:15:00Z", // space in place of T
        "2026-03-01t09:15:00Z", // lower-case t
        "2026-03-01T09:15:00z", // lower-case z
        "2026-03-01", // bare date
        "2026-03-01T09:15:00", // no zone
        "2026-03-01T09:15:00.250", // no zone after a fraction
        "2026-03-01T09:15Z", // no seconds
        "2026-03-01T09:15:00+0100", // offset without colon
        "2026-03-01T09:15:00+01", // offset without minutes
        "2026-03-01T09:15:00+24:00", // offset hour out of range
        "2026-03-01T09:15:00+01:60", // offset minute out of range
        "2026-03-01T09:15:00.Z", // empty fraction
        "2026-03-01T09:15:00.1234567890Z", // ten fraction digits
        "2026-03-01T09:15:00,250Z", // comma fraction
        "2026-13-01T09:15:00Z", // month 13
        "2026-00-01T09:15:00Z", // month 0
        "2026-02-30T09:15:00Z", // 30 February
        "2026-02-29T09:15:00Z", // 29 February outside a leap year
        "1900-02-29T09:15:00Z", // century that is not a leap year
        "2026-04-31T09:15:00Z", // 31 April
        "2026-03-00T09:15:00Z", // day 0
        "2026-03-01T24:00:00Z", // hour 24
        "2026-03-01T09:60:00Z", // minute 60
        "2026-12-31T23:59:60Z", // leap second
        "0000-01-01T00:00:00Z", // year 0
        "26-03-01T09:15:00Z", // short year
        "+2026-03-01T09:15:00Z", // signed year
        "12026-03-01T09:15:00Z", // five-digit year
        "2026-3-01T09:15:00Z", // one-digit month
        "2026-03-01T9:15:00Z", // one-digit hour
        "2026-03-01T09:15:00Zjunk", // trailing text
        "2026-03-01T09:15:00Z ", // trailing space
        " 2026-03-01T09:15:00Z", // leading space
        "2026-03-01T09:15:00Z\n", // trailing line break
        "2026-03-01T09:15:00+01:00Z", // two zones
        "2026/03/01T09:15:00Z", // wrong date separator
        "2026-03-01T09.15.00Z", // wrong time separator
    };
    for (const char *text : cases) {
        EXPECT_FALSE(IsoDate::parse(QString::fromLatin1(text)).has_value()) << '"' << text << '"';
        EXPECT_FALSE(IsoDate::parse(std::string_view(text)).has_value()) << '"' << text << '"';
    }
    // Digits from other scripts are not digits here; nor is a NUL that ends a C string early.
    EXPECT_FALSE(IsoDate::parse(QStringLiteral("２026-03-01T09:15:00Z")).has_value());
    EXPECT_FALSE(IsoDate::parse(QStringLiteral("2026-03-01T09:15:00\u00a0Z")).has_value());
    EXPECT_FALSE(IsoDate::parse(std::string_view("2026-03-01T09:15:00Z\0x", 22)).has_value());
}

TEST(IsoDate, FormatsCanonicalUtcTextThatParsesBack)
{
    const QDateTime berlin(QDate(2026, 3, 1), QTime(10, 15, 0, 250), QTimeZone(3600));
    EXPECT_EQ(IsoDate::format(berlin), "2026-03-01T09:15:00.250Z");
    EXPECT_EQ(IsoDate::format(berlin, IsoDate::Precision::Seconds), "2026-03-01T09:15:00Z");
    EXPECT_EQ(IsoDate::format(QDateTime(QDate(7, 1, 2), QTime(3, 4, 5, 6), QTimeZone::utc())),
        "0007-01-02T03:04:05.006Z");

    for (const qint64 ms :
        { qint64(0), qint64(1), qint64(1772356500250), utcMs(9999, 12, 31, 23, 59, 59, 999) }) {
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
        EXPECT_EQ(IsoDate::parse(IsoDate::format(when)), when) << ms;
        const auto seconds = IsoDate::parse(IsoDate::format(when, IsoDate::Precision::Seconds));
        ASSERT_TRUE(seconds.has_value()) << ms;
        EXPECT_EQ(seconds->toMSecsSinceEpoch(), ms - ms % 1000) << ms;
    }

    EXPECT_EQ(IsoDate::format(QDateTime()), QString());
    EXPECT_EQ(IsoDate::format(QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc())), QString());
}
