/*
 * Checks when a scheduled draft may go out, using tables of drafts that carry their own clock,
 * quiet hours and approval answer, so no result depends on the real time. The rows start from one
 * approved sample draft and change what the case needs. They are run through two calls: decide,
 * which gives a single verdict of fire, skip or hold, and holdReasons, which lists what stands in
 * the way. The tables together fix the order of the checks, so a change to that order shows up as
 * failing rows. The last test pins the stored and shown text of the reasons.
 */
#include "scheduling/ScheduledSendPolicy.h"

#include "core/IsoDate.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Answers every approval question the same way.
class FixedVerifier final : public ApprovalVerifier {
public:
    explicit FixedVerifier(bool answer)
        : m_answer(answer)
    {
    }
    // Both arguments are ignored, so a row's result can't depend on how approvals are really
    // checked.
    bool isApproved(const std::optional<QString> &, const QString &) const override { return m_answer; }

private:
    bool m_answer;
};

// Times are local, so the minute of the day is the one written here whatever the time zone.
QDateTime localTime(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 6, day), QTime(hour, minute, second), Qt::LocalTime);
}

// Gives the sample draft. The send time is stored as text, so the policy has to parse it back. The
// draft's own schedule_approved flag is set here, yet the row "due without approval" is still
// held: decide goes by the verifier's answer, not by this flag.
Draft scheduledAt(const QDateTime &sendAt)
{
    Draft draft;
    draft.id = QStringLiteral("d1");
    draft.to_handle = QStringLiteral("+12125550143");
    draft.body = QStringLiteral("Happy birthday!");
    draft.staged_at = QStringLiteral("2026-05-01T08:00:00.000Z");
    draft.scheduled_send_at = IsoDate::format(sendAt);
    draft.schedule_approved = true;
    return draft;
}

// Carries the same window as kNight but switched off, so the row at 23:30 shows that the flag
// alone decides whether the window counts.
const QuietHours kNoQuiet { false, 1320, 420 };
const QuietHours kNight { true, 1320, 420 }; // 22:00 to 07:00
const QuietHours kDay { true, 540, 1020 }; // 09:00 to 17:00
// Start and end are both 10:00, and the row using it runs at exactly 10:00 and fires: equal ends
// mean an empty window, not a whole day.
const QuietHours kEqual { true, 600, 600 };

using D = ScheduledSendDecision;
using R = ScheduleHoldReason;

// Approval is judged first: a draft for next week is held without it, though with approval it
// would only be skipped as not yet due. An approved override then fires whatever the time, while
// an override without approval is still held. Only after that do the due time, the staleness limit
// and the quiet hours count, in that order.
TEST(ScheduledSendPolicyTest, DueLateQuietAndApprovalDecisions)
{
    const QDateTime noon = localTime(10, 12, 0);
    struct Row {
        const char *name;
        Draft draft;
        QDateTime now;
        QuietHours quiet;
        bool approved;
        D expected;
    };
    auto overridden = [](Draft d) {
        d.override_send = true;
        return d;
    };
    // The limit is inclusive. 36 * 3600 is 129600 seconds: a draft that late still fires, and one
    // 129601 seconds late is stale.
    const qint64 h36 = 36 * 3600;
    // A quiet window includes its start and excludes its end. For 1320 to 420, 23:30 is minute
    // 1410 and 06:59 is minute 419, both held, while 07:00 (420) and 21:59 (1319) fire. For 540 to
    // 1020, 09:00 is held and 17:00 fires. The last row is due on the 8th at 22:00 and judged on
    // the 10th at 23:30, so it is 49.5 hours late and reports Stale, not QuietHours.
    const Row rows[] = {
        { "due exactly now", scheduledAt(noon), noon, kNoQuiet, true, D::fire() },
        { "due one second from now", scheduledAt(noon.addSecs(1)), noon, kNoQuiet, true, D::skip() },
        { "36 hours late", scheduledAt(noon.addSecs(-h36)), noon, kNoQuiet, true, D::fire() },
        { "36 hours and a second late", scheduledAt(noon.addSecs(-h36 - 1)), noon, kNoQuiet, true,
            D::hold(R::Stale) },
        { "next week without approval", scheduledAt(noon.addDays(7)), noon, kNoQuiet, false,
            D::hold(R::NeedsApproval) },
        { "due without approval", scheduledAt(noon), noon, kNoQuiet, false, D::hold(R::NeedsApproval) },
        { "override, time in the future", overridden(scheduledAt(noon.addDays(7))), noon, kNoQuiet, true,
            D::fire() },
        { "override, inside quiet hours", overridden(scheduledAt(localTime(10, 23, 0))),
            localTime(10, 23, 30), kNight, true, D::fire() },
        { "override, days in the past", overridden(scheduledAt(noon.addDays(-9))), noon, kNoQuiet, true,
            D::fire() },
        { "override without approval", overridden(scheduledAt(noon)), noon, kNoQuiet, false,
            D::hold(R::NeedsApproval) },
        // Quiet hours across midnight, judged by the time of the pass.
        { "night window at 23:30", scheduledAt(localTime(10, 23, 0)), localTime(10, 23, 30), kNight, true,
            D::hold(R::QuietHours) },
        { "night window at 06:59", scheduledAt(localTime(11, 6, 0)), localTime(11, 6, 59), kNight, true,
            D::hold(R::QuietHours) },
        { "night window at 07:00", scheduledAt(localTime(11, 6, 0)), localTime(11, 7, 0), kNight, true,
            D::fire() },
        { "night window at 21:59", scheduledAt(localTime(10, 21, 0)), localTime(10, 21, 59), kNight, true,
            D::fire() },
        { "sent at 07:30 though due at 23:00", scheduledAt(localTime(10, 23, 0)), localTime(11, 7, 30),
            kNight, true, D::fire() },
        { "day window at 09:00", scheduledAt(localTime(10, 8, 0)), localTime(10, 9, 0), kDay, true,
            D::hold(R::QuietHours) },
        { "day window at 17:00", scheduledAt(localTime(10, 8, 0)), localTime(10, 17, 0), kDay, true,
            D::fire() },
        { "equal start and end", scheduledAt(localTime(10, 8, 0)), localTime(10, 10, 0), kEqual, true,
            D::fire() },
        { "night window switched off", scheduledAt(localTime(10, 23, 0)), localTime(10, 23, 30), kNoQuiet,
            true, D::fire() },
        // Staleness comes before the quiet hours.
        { "stale inside quiet hours", scheduledAt(localTime(8, 22, 0)), localTime(10, 23, 30), kNight, true,
            D::hold(R::Stale) },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const FixedVerifier verifier(row.approved);
        // The two last arguments say that a send is running and that the draft was already sent.
        // Both stay false here, since either one would turn the verdict into a skip.
        EXPECT_EQ(
            ScheduledSendPolicy::decide(row.draft, row.now, row.quiet, verifier, false, false), row.expected);
    }
}

// What the views show beside a scheduled draft's time: every reason that holds it back, worked
// out from the approval, the time, the quiet hours and the run; the stored reason plays no part.
TEST(ScheduledSendPolicyTest, EveryReasonThatHoldsADraftIsNamed)
{
    const QDateTime noon = localTime(10, 12, 0);
    // Takes the draft by value, so the change is made to a copy that belongs to the row alone.
    auto with = [](Draft d, std::function<void(Draft &)> change) {
        change(d);
        return d;
    };
    struct Row {
        const char *name;
        Draft draft;
        QDateTime now;
        QuietHours quiet;
        bool approved;
        bool failed;
        // Lists compare in order, so approval has to come before the reasons of time.
        QList<R> expected;
    };
    const qint64 h36 = 36 * 3600;
    // Quiet hours are judged at the later of the send time and now. At noon a draft set for 23:30
    // is already marked, one due at 21:00 is marked when now is 23:00, and one due at 23:00 is
    // clear once now is 07:30. An override drops the time reasons only when approval is there too.
    // A sent or unscheduled draft gives an empty list, even if it is unapproved or marked as
    // failed.
    const Row rows[] = {
        { "approved, later today", scheduledAt(localTime(10, 18, 0)), noon, kNight, true, false, {} },
        { "not approved, later today", scheduledAt(localTime(10, 18, 0)), noon, kNight, false, false,
            { R::NeedsApproval } },
        { "not approved, set inside tonight's quiet hours", scheduledAt(localTime(10, 23, 30)), noon, kNight,
            false, false, { R::NeedsApproval, R::QuietHours } },
        { "approved, set inside tonight's quiet hours", scheduledAt(localTime(10, 23, 30)), noon, kNight,
            true, false, { R::QuietHours } },
        { "approved, due, and the pass inside quiet hours", scheduledAt(localTime(10, 21, 0)),
            localTime(10, 23, 0), kNight, true, false, { R::QuietHours } },
        { "approved, due at 23:00, now 07:30", scheduledAt(localTime(10, 23, 0)), localTime(11, 7, 30),
            kNight, true, false, {} },
        { "quiet hours switched off", scheduledAt(localTime(10, 23, 30)), noon, kNoQuiet, false, false,
            { R::NeedsApproval } },
        { "not approved and stale", scheduledAt(noon.addSecs(-h36 - 1)), noon, kNight, false, false,
            { R::NeedsApproval, R::Stale } },
        { "approved and asked to go now: no time reason",
            with(scheduledAt(noon.addSecs(-h36 - 1)), [](Draft &d) { d.override_send = true; }), noon, kNight,
            true, false, {} },
        { "asked to go now without approval: the time still counts",
            with(scheduledAt(localTime(10, 23, 30)), [](Draft &d) { d.override_send = true; }), noon, kNight,
            false, false, { R::NeedsApproval, R::QuietHours } },
        { "failing in this run", scheduledAt(noon.addSecs(-60)), noon, kNoQuiet, true, true,
            { R::SendFailed } },
        { "a stored reason is not believed",
            with(scheduledAt(localTime(10, 18, 0)),
                [](Draft &d) { d.schedule_hold_reason = QStringLiteral("quiet_hours"); }),
            noon, kNight, true, false, {} },
        { "unreadable time: only the approval",
            with(scheduledAt(noon), [](Draft &d) { d.scheduled_send_at = QStringLiteral("soon"); }), noon,
            kNight, false, false, { R::NeedsApproval } },
        { "sent",
            with(scheduledAt(noon), [](Draft &d) { d.sent_at = QStringLiteral("2026-06-10T09:00:00Z"); }),
            noon, kNight, false, true, {} },
        { "not scheduled", with(scheduledAt(noon), [](Draft &d) { d.scheduled_send_at.reset(); }), noon,
            kNight, false, false, {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ScheduledSendPolicy::holdReasons(row.draft, row.now, row.quiet, row.approved, row.failed),
            row.expected);
    }
}

TEST(ScheduledSendPolicyTest, DraftsOutOfViewAreSkippedBeforeTheApprovalIsLookedAt)
{
    const QDateTime noon = localTime(10, 12, 0);
    // Starts from a draft that is a minute late, so only the change made to it can be the cause of
    // a skip.
    auto without = [&](std::function<void(Draft &)> change) {
        Draft d = scheduledAt(noon.addSecs(-60));
        change(d);
        return d;
    };
    struct Row {
        const char *name;
        Draft draft;
        bool inFlight;
        bool alreadySent;
    };
    // Text that can't be read as a time and a time without a zone are both skipped, not held.
    // holdReasons differs here: for an unreadable time it still names the missing approval.
    const Row rows[] = {
        { "no send time", without([](Draft &d) { d.scheduled_send_at.reset(); }), false, false },
        { "already sent", without([](Draft &d) { d.sent_at = QStringLiteral("2026-06-10T09:00:00.000Z"); }),
            false, false },
        { "time not ISO-8601",
            without([](Draft &d) { d.scheduled_send_at = QStringLiteral("tomorrow 9am"); }), false, false },
        { "time without a zone",
            without([](Draft &d) { d.scheduled_send_at = QStringLiteral("2026-06-10T09:00:00"); }), false,
            false },
        { "send running", scheduledAt(noon), true, false },
        { "sent by this controller", scheduledAt(noon), false, true },
    };
    // Unapproved, so any look past the skip would hold the draft.
    const FixedVerifier verifier(false);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            ScheduledSendPolicy::decide(row.draft, noon, kNoQuiet, verifier, row.inFlight, row.alreadySent),
            D::skip());
    }
    // A time with fractional seconds and one without both read.
    Draft seconds = scheduledAt(noon);
    // Noon has no fraction of a second, so the shorter text means the same instant and the draft
    // is due exactly now.
    seconds.scheduled_send_at = IsoDate::format(noon, IsoDate::Precision::Seconds);
    EXPECT_EQ(
        ScheduledSendPolicy::decide(seconds, noon, kNoQuiet, FixedVerifier(true), false, false), D::fire());
}

// The raw text has to survive a round trip through both conversions, so renaming a value would
// leave text written earlier unreadable.
TEST(ScheduleHoldReasonTest, RawValuesAndSentences)
{
    struct Row {
        R reason;
        const char *raw;
        const char *sentence;
    };
    const Row rows[] = {
        { R::NeedsApproval, "needs_approval", "It needs your approval before sending." },
        { R::Stale, "stale", "The scheduled time is too far in the past \u2014 it wasn't sent." },
        { R::QuietHours, "quiet_hours", "It's quiet hours \u2014 it wasn't sent." },
        { R::SendFailed, "send_failed", "Sending kept failing." },
    };
    for (const Row &row : rows) {
        EXPECT_EQ(toString(row.reason), QString::fromUtf8(row.raw));
        EXPECT_EQ(scheduleHoldReasonFromString(QString::fromUtf8(row.raw)), row.reason);
        // The sentences contain a dash outside ASCII, so they are read as UTF-8; a Latin-1
        // conversion would turn it into several characters.
        EXPECT_EQ(holdSentence(row.reason), QString::fromUtf8(row.sentence));
    }
    // The lookup is case-sensitive: "stale" is found, "Stale" gives no reason.
    EXPECT_FALSE(scheduleHoldReasonFromString(QStringLiteral("Stale")));
}

} // namespace
