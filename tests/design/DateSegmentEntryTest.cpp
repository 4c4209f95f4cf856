#include "design/DateSegmentEntry.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

QDateTime at(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// Keys typed one after another into one segment, starting from 2026-01-31 15:07.
TEST(DateSegmentEntry, DigitsBuildTheSegmentsNumberAndMoveOnWhenNoMoreCanFit)
{
    struct Case {
        const char *part;
        QString keys;
        QDateTime expected;
        QString pending; // left after the last key
        bool advance;    // after the last key
    };
    const QDateTime start = at(2026, 1, 31, 15, 7);
    const Case cases[] = {
        { "month", "1", at(2026, 1, 31, 15, 7), "1", false }, // 1 may still become 10, 11 or 12
        { "month", "12", at(2026, 12, 31, 15, 7), "", true },
        { "month", "2", at(2026, 2, 28, 15, 7), "", true }, // no 20s: done, the day kept in February
        { "month", "13", at(2026, 3, 31, 15, 7), "", true }, // 13 does not fit: 3 starts anew
        { "month", "0", start, "0", false }, // a leading zero waits for the next digit
        { "month", "09", at(2026, 9, 30, 15, 7), "", true },
        { "day", "4", at(2026, 1, 4, 15, 7), "", true }, // no day 40
        { "day", "31", at(2026, 1, 31, 15, 7), "", true },
        { "day", "2", at(2026, 1, 2, 15, 7), "2", false },
        { "year", "20", start, "20", false }, // a year counts only with its four digits
        { "year", "2028", at(2028, 1, 31, 15, 7), "", true },
        { "hour", "9", at(2026, 1, 31, 21, 7), "", true }, // the afternoon is kept
        { "hour", "12", at(2026, 1, 31, 12, 7), "", true }, // 12 PM is noon
        { "hour", "1", at(2026, 1, 31, 13, 7), "1", false },
        { "minute", "0", at(2026, 1, 31, 15, 0), "0", false },
        { "minute", "45", at(2026, 1, 31, 15, 45), "", true },
        { "minute", "7", at(2026, 1, 31, 15, 7), "", true },
        { "minute", "61", at(2026, 1, 31, 15, 1), "1", false }, // 6 ends the minute, so the 1 after it starts anew
        { "period", "a", at(2026, 1, 31, 3, 7), "", true },
        { "period", "P", at(2026, 1, 31, 15, 7), "", true },
    };
    for (const Case &c : cases) {
        QDateTime value = start;
        QString pending;
        DateSegmentEntry::Typed t;
        for (const QChar key : c.keys) {
            t = DateSegmentEntry::type(QString::fromLatin1(c.part), value, pending, QString(key),
                QStringLiteral("AM"), QStringLiteral("PM"));
            ASSERT_TRUE(t.accepted) << c.part << " " << c.keys.toStdString();
            value = t.value;
            pending = t.pending;
        }
        EXPECT_EQ(value, c.expected) << c.part << " " << c.keys.toStdString();
        EXPECT_EQ(pending, c.pending) << c.part << " " << c.keys.toStdString();
        EXPECT_EQ(t.advance, c.advance) << c.part << " " << c.keys.toStdString();
    }
}

TEST(DateSegmentEntry, KeysThatMeanNothingToTheSegmentAreLeftToOthers)
{
    const QDateTime start = at(2026, 1, 31, 15, 7);
    for (const auto &[part, key] : { std::pair { "month", "x" }, { "hour", "a" }, { "period", "7" },
             { "period", "z" }, { "day", "" }, { "minute", "12" } }) {
        const DateSegmentEntry::Typed t = DateSegmentEntry::type(QString::fromLatin1(part), start,
            QString(), QString::fromLatin1(key), QStringLiteral("AM"), QStringLiteral("PM"));
        EXPECT_FALSE(t.accepted) << part << " " << key;
    }
    EXPECT_FALSE(DateSegmentEntry::type(QStringLiteral("day"), QDateTime(), QString(), QStringLiteral("3"),
        QStringLiteral("AM"), QStringLiteral("PM"))
                     .accepted);
}

} // namespace
} // namespace zarvo
