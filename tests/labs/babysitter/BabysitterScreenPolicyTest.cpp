/*
 * Checks the rules behind the babysitter screen, free functions that take values and return new
 * ones, with no store or window involved. One group keeps a start and end time valid as the user
 * edits them, another keeps the asking order in step with the roster, and the rest turn rates,
 * durations, statuses, handles and tags into text or decide whether the stage button is enabled.
 * The tests depend on one another in nothing.
 */
#include "labs/babysitter/BabysitterScreenPolicy.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using namespace BabysitterScreenPolicy;

// The suite runs with TZ=UTC; local times are written as such.
QDateTime at(int day, int h, int m, int s = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(h, m, s), Qt::LocalTime);
}

TEST(BabysitterScreenPolicy, RoundingUpToTheQuarterHour)
{
    // Seconds are cut off before rounding, so 9:00:40 stays at 9:00, while 9:01 goes up to 9:15. A
    // time already on a quarter stays put, and 23:46 carries over into the next day.
    const std::pair<QDateTime, QDateTime> cases[] = {
        { at(3, 9, 0, 40), at(3, 9, 0) },
        { at(3, 9, 1), at(3, 9, 15) },
        { at(3, 14, 7), at(3, 14, 15) },
        { at(3, 23, 46), at(4, 0, 0) },
        { at(3, 23, 45), at(3, 23, 45) },
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(roundedUpToQuarterHour(in), out) << in.toString().toStdString();
    // Both ends round up to midnight, which would leave an empty window, so the end is placed
    // three hours after the start.
    EXPECT_EQ(normalized({ at(3, 23, 50), at(3, 23, 55) }), (Window { at(4, 0, 0), at(4, 3, 0) }));
}

TEST(BabysitterScreenPolicy, StartEndAndDayChanges)
{
    // Times are passed as minutes since midnight, so 22 * 60 is 22:00. An end at or before the
    // start is read as the next day, which keeps the window from being empty or negative.
    const Window evening { at(3, 18, 0), at(3, 21, 0) };
    EXPECT_EQ(withStartMinutes(evening, 22 * 60), (Window { at(3, 22, 0), at(4, 1, 0) })) << "end follows, next day";
    EXPECT_EQ(withEndMinutes(evening, 18 * 60), (Window { at(3, 18, 0), at(4, 18, 0) })) << "same slot: 24 hours";
    EXPECT_EQ(withEndMinutes(evening, 17 * 60), (Window { at(3, 18, 0), at(4, 17, 0) })) << "earlier: next day";
    EXPECT_EQ(withEndMinutes(evening, 20 * 60), (Window { at(3, 18, 0), at(3, 20, 0) }));
    EXPECT_EQ(withDay(evening, QDate(2026, 3, 9)), (Window { at(9, 18, 0), at(9, 21, 0) }));
    // Changing the day moves the start's date and keeps the gap in days: the 3rd to the 4th
    // becomes the 9th to the 10th.
    EXPECT_EQ(withDay({ at(3, 22, 0), at(4, 1, 0) }, QDate(2026, 3, 9)), (Window { at(9, 22, 0), at(10, 1, 0) }))
        << "an end on the next day stays on the day after";
    EXPECT_FALSE(sameDay(at(3, 22, 0), at(4, 1, 0)));
}

TEST(BabysitterScreenPolicy, AskingOrderFollowsTheRoster)
{
    // With true the result is simply the roster's order. With false the user's order is kept, "x"
    // is dropped because it has left the roster, and the newcomer "c" goes to the end.
    EXPECT_EQ(syncedOrder({ "b", "a" }, { "a", "b", "c" }, true), QStringList({ "a", "b", "c" }));
    EXPECT_EQ(syncedOrder({ "b", "x", "a" }, { "a", "b", "c" }, false), QStringList({ "b", "a", "c" }));
    EXPECT_EQ(moved({ "a", "b", "c" }, "a", -1), QStringList({ "a", "b", "c" })) << "up on the first row";
    EXPECT_EQ(moved({ "a", "b", "c" }, "c", 1), QStringList({ "a", "b", "c" })) << "down on the last row";
    EXPECT_EQ(moved({ "a", "b", "c" }, "z", 1), QStringList({ "a", "b", "c" }));
    EXPECT_EQ(moved({ "a", "b", "c" }, "a", 1), QStringList({ "b", "a", "c" }));
}

TEST(BabysitterScreenPolicy, RatesAndDurations)
{
    const std::pair<std::optional<double>, const char *> rates[] = { { std::nullopt, "-" }, { 1.0 / 3, "33%" },
        { 2.0 / 3, "67%" }, { 1.0 / 8, "13%" }, { 0.0, "0%" } };
    for (const auto &[rate, text] : rates)
        EXPECT_EQ(rateText(rate), QString::fromLatin1(text)) << text;
    // Minutes are rounded first and hours then cut down: 3570 s is 59.5 minutes, so 60 and "1h";
    // 5399 s becomes 90 minutes, still "1h"; 7199 s becomes 120 minutes, "2h".
    const std::pair<std::optional<double>, const char *> durations[] = { { std::nullopt, "-" }, { 360, "6m" },
        { 29, "0m" }, { 30, "1m" }, { 3540, "59m" }, { 3570, "1h" }, { 5399, "1h" }, { 7199, "2h" } };
    for (const auto &[seconds, text] : durations)
        EXPECT_EQ(durationText(seconds), QString::fromLatin1(text)) << text;
    BabysitterStats stats;
    EXPECT_FALSE(acceptanceRate(stats));
    stats.accepts = 1;
    stats.declines = 1;
    stats.timeouts = 1;
    stats.cancellations = 5;
    // One accept out of three answers or time-outs is 33%. Counting the five cancellations would
    // give 1/8, or 13%.
    EXPECT_EQ(rateText(acceptanceRate(stats)), "33%") << "cancellations do not count";
}

TEST(BabysitterScreenPolicy, RequestTexts)
{
    const struct {
        BabysitterRequestStatus status;
        const char *subtitle;
        const char *line;
    } cases[] = {
        { BabysitterRequestStatus::draft, "draft", "Draft" },
        { BabysitterRequestStatus::waiting, "waiting for reply", "Waiting" },
        { BabysitterRequestStatus::needsUser, "needs user", "Needs User" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(paneSubtitle(c.status), QString::fromLatin1(c.subtitle));
        EXPECT_EQ(statusLine(c.status), QString::fromLatin1(c.line));
    }
    EXPECT_EQ(outreachLabel(BabysitterOutreachStatus::timedOut), "timed out");

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    BabysitterRequest request;
    // The two timestamps differ in form, with and without milliseconds, and both must parse. The
    // end falls on the following date, which adds " next day".
    request.startsAt = "2025-03-08T22:00:00.000Z";
    request.endsAt = "2025-03-09T01:00:00Z";
    const QString text = requestWindowText(request, us);
    EXPECT_TRUE(text.startsWith("Mar 8, 2025 \u00B7 10:00")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" next day")) << text.toStdString();
    request.startsAt = "tomorrow";
    // A start that cannot be parsed gives a plain fallback word instead of a half-filled window.
    EXPECT_EQ(requestWindowText(request, us), "Request");

    request.status = BabysitterRequestStatus::waiting;
    BabysitterOutreach o;
    o.status = BabysitterOutreachStatus::waiting;
    request.outreaches = { o };
    // A waiting ask in a waiting request blocks staging. Once that ask is declined the button is
    // enabled again, even though the request's own status is unchanged.
    EXPECT_FALSE(stageAskEnabled(request));
    request.outreaches[0].status = BabysitterOutreachStatus::declined;
    EXPECT_TRUE(stageAskEnabled(request));
    request.status = BabysitterRequestStatus::draft;
    request.outreaches[0].status = BabysitterOutreachStatus::staged;
    EXPECT_TRUE(stageAskEnabled(request)) << "a draft request with a staged ask";
}

TEST(BabysitterScreenPolicy, RosterSubtitlesAndTypedTags)
{
    BabysitterProfile p;
    p.contact.bestHandle = "+15550100001";
    // This sets the optional to an empty string rather than clearing it, so testing only for
    // presence would show a blank handle.
    p.preferredHandle = QString();
    p.rate = "$20/h";
    EXPECT_EQ(rosterSubtitle(p), "$20/h \u00B7 +15550100001") << "an empty preferred handle counts as none";
    p.rate.clear();
    p.preferredHandle = "ana@example.com";
    EXPECT_EQ(rosterSubtitle(p), "ana@example.com");
    // Empty pieces between commas are dropped, but the spaces around " drives " survive;
    // BabysitterStore::normalizedTags is the step that trims.
    EXPECT_EQ(typedTags("CPR,, drives ,"), QStringList({ "CPR", " drives " }));
}

} // namespace
} // namespace zarvo
