/*
 * Checks the rules that divide up a transcript: when a separator goes before a message, when a
 * message follows on from the one before, and how a separator words its day. The first two take
 * the previous message as a pointer, with null for none. The labels receive the current time, zone
 * and locale as arguments, so the expected words do not depend on the machine's clock or settings.
 */
#include "design/TranscriptSeparatorPolicy.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// The time is kept as text, which lets a row hold an absent or unreadable one. The handle is set
// by default, so rows about a missing handle must pass std::nullopt themselves.
ContextMessage message(std::optional<QString> sentAt, bool fromMe = false,
    std::optional<QString> handle = QStringLiteral("+15550100"), std::optional<QString> name = std::nullopt)
{
    ContextMessage m;
    m.sent_at = std::move(sentAt);
    m.from_me = fromMe;
    m.sender_handle = std::move(handle);
    m.sender_name = std::move(name);
    return m;
}

// The Z at the end of the strings passed in makes the result a UTC time.
QDateTime separatorAt(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace

TEST(TranscriptSeparatorPolicy, SeparatorsAfterMoreThanAnHour)
{
    struct Case {
        const char *what;
        std::optional<ContextMessage> previous;
        ContextMessage message;
        bool separator;
    };
    // The limit is strict and finer than a second: a gap of 3600 s gives no separator, while
    // 3600.5 s and 3601 s do. The gap is signed, so a message three hours older than its
    // predecessor gets none. A readable message after an untimed one is treated like the first in
    // the transcript.
    const Case cases[] = {
        { "first timed message", std::nullopt, message(QStringLiteral("2026-03-01T10:00:00Z")), true },
        { "first untimed message", std::nullopt, message(std::nullopt), false },
        { "unreadable time", std::nullopt, message(QStringLiteral("yesterday")), false },
        { "previous untimed", message(std::nullopt), message(QStringLiteral("2026-03-01T10:00:00Z")), true },
        { "exactly an hour", message(QStringLiteral("2026-03-01T10:00:00Z")),
            message(QStringLiteral("2026-03-01T11:00:00Z")), false },
        { "an hour and a second", message(QStringLiteral("2026-03-01T10:00:00Z")),
            message(QStringLiteral("2026-03-01T11:00:01Z")), true },
        { "fractional seconds count", message(QStringLiteral("2026-03-01T10:00:00Z")),
            message(QStringLiteral("2026-03-01T11:00:00.500Z")), true },
        { "older than its predecessor", message(QStringLiteral("2026-03-01T12:00:00Z")),
            message(QStringLiteral("2026-03-01T09:00:00Z")), false },
    };
    for (const Case &c : cases) {
        // The pointer refers into the current row and is null when the row has no previous
        // message.
        const ContextMessage *previous = c.previous ? &*c.previous : nullptr;
        EXPECT_EQ(TranscriptSeparatorPolicy::shouldInsertSeparator(previous, c.message), c.separator)
            << c.what;
    }
}

TEST(TranscriptSeparatorPolicy, FollowOnNeedsSameSideSameHandleAndASmallGap)
{
    const auto ten = QStringLiteral("2026-03-01T10:00:00Z");
    struct Case {
        const char *what;
        std::optional<ContextMessage> previous;
        ContextMessage message;
        bool followOn;
    };
    // Here the limit is inclusive: 60 s still follows on, 61 s does not. An older message gives a
    // negative gap, -300 s in the "older counts" row, and passes. Two absent handles count as
    // equal, but an absent one never matches a present one.
    const Case cases[] = {
        { "no previous", std::nullopt, message(ten), false },
        { "60 s later", message(ten), message(QStringLiteral("2026-03-01T10:01:00Z")), true },
        { "61 s later", message(ten), message(QStringLiteral("2026-03-01T10:01:01Z")), false },
        { "older counts", message(QStringLiteral("2026-03-01T10:05:00Z")), message(ten), true },
        { "other side", message(ten, true), message(ten, false), false },
        { "other handle", message(ten, false, QStringLiteral("+15550101")), message(ten), false },
        { "both handles absent", message(ten, true, std::nullopt), message(ten, true, std::nullopt), true },
        { "one handle absent", message(ten, true, std::nullopt), message(ten, true), false },
        { "names are not compared", message(ten, false, QStringLiteral("+1"), QStringLiteral("A")),
            message(ten, false, QStringLiteral("+1"), QStringLiteral("B")), true },
        { "previous untimed", message(std::nullopt), message(ten), false },
        { "message untimed", message(ten), message(std::nullopt), false },
    };
    for (const Case &c : cases) {
        const ContextMessage *previous = c.previous ? &*c.previous : nullptr;
        // Passing the policy's own constant ties it to the rows: it must be at least 60 and below
        // 61 for both time rows to hold.
        EXPECT_EQ(TranscriptSeparatorPolicy::isFollowOn(
                      previous, c.message, TranscriptSeparatorPolicy::kFollowOnGapSeconds),
            c.followOn)
            << c.what;
    }
}

TEST(TranscriptSeparatorPolicy, LabelsRelativeToNow)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone utc = QTimeZone::utc();
    const QDateTime now = separatorAt("2026-03-12T15:00:00Z"); // a Thursday
    struct Case {
        const char *date;
        const char *day;
    };
    // Today starts at 00:00 on 12 March, so the weekday names reach back to 00:00 on 6 March; one
    // second earlier the label becomes "Thu, Mar 5". The date two days ahead gets its weekday as
    // well. The year appears only in the row whose year differs from that of now.
    const Case cases[] = {
        { "2026-03-12T00:00:00Z", "Today" },
        { "2026-03-12T23:59:00Z", "Today" },
        { "2026-03-11T23:59:59Z", "Yesterday" },
        { "2026-03-10T09:00:00Z", "Tuesday" },
        { "2026-03-06T00:00:00Z", "Friday" }, // exactly six days before the start of today
        { "2026-03-05T23:59:59Z", "Thu, Mar 5" },
        { "2026-03-14T10:00:00Z", "Saturday" }, // later than now
        { "2026-01-02T10:00:00Z", "Fri, Jan 2" },
        { "2025-12-31T10:00:00Z", "Dec 31, 2025" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TranscriptSeparatorPolicy::label(separatorAt(c.date), now, utc, english).day,
            QString::fromLatin1(c.day))
            << c.date;

    const auto label
        = TranscriptSeparatorPolicy::label(separatorAt("2026-03-12T09:05:00Z"), now, utc, english);
    // Locale data differs in whether an ordinary space or a narrow no-break space, U+202F, stands
    // before AM, so both are accepted.
    EXPECT_TRUE(label.time == QStringLiteral("9:05 AM") || label.time == QStringLiteral("9:05\u202FAM"))
        << label.time.toStdString();

    // Days are counted in the calendar's zone: 23:30 UTC is already tomorrow in UTC+2.
    const QTimeZone plusTwo(2 * 3600);
    // In this zone the message falls at 01:30 on 12 March and now at 17:00 the same day, hence
    // "Today"; counted in UTC the same instant would be "Yesterday".
    EXPECT_EQ(
        TranscriptSeparatorPolicy::label(separatorAt("2026-03-11T23:30:00Z"), now, plusTwo, english).day,
        QStringLiteral("Today"));
}
