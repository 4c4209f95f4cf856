/*
 * Exercises the pane of scheduled drafts: which rows it lists, what their badges say, and when a
 * click, a hold or a discard takes effect. Most tests put a fake draft list and a virtual clock
 * under the model, and PendingSends holds each send open until finish() is called, so states in
 * between can be inspected. The pane changes drafts through the fake, whose calls list records
 * what reached it and in which order. The last two tests use the real draft store instead, to
 * check approvals and discards against files on disk.
 */
#include "console/SchedulePaneModel.h"

#include "analytics/AnalyticsClient.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/DraftFileBuilder.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include "ConsoleFakes.h"

#include <QCoreApplication>
#include <QPromise>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>

namespace zarvo {
namespace {

using test::draft;

// Sends that finish when the test says so.
struct PendingSends {
    // Shared pointers, because a QPromise cannot be copied and has to stay alive until finish() is
    // called for its draft.
    std::map<QString, std::shared_ptr<QPromise<SendResult>>> promises;
    QStringList sent;
    QList<Draft> drafts;

    SchedulePaneModel::SendFunction function()
    {
        // Records the whole draft besides its id, so a test can check which version was sent.
        return [this](const Draft &d) {
            sent << d.id;
            drafts << d;
            auto promise = std::make_shared<QPromise<SendResult>>();
            // Marks the future as running before the model gets it.
            promise->start();
            promises[d.id] = promise;
            return promise->future();
        };
    }
    // The draft must have been sent before: at() throws for an id without a promise.
    void finish(const QString &id, const SendResult &result)
    {
        auto promise = promises.at(id);
        promise->addResult(result);
        promise->finish();
        QCoreApplication::processEvents();
        // The second round delivers events posted by the handlers that ran in the first.
        QCoreApplication::processEvents();
    }
};

QStringList rowIds(const SchedulePaneModel &model)
{
    QStringList ids;
    for (const QVariant &row : model.rows())
        ids << row.toMap().value("id").toString();
    return ids;
}

QVariantMap rowOf(const SchedulePaneModel &model, const QString &id)
{
    for (const QVariant &row : model.rows()) {
        if (row.toMap().value("id") == id)
            return row.toMap();
    }
    // An unknown id gives an empty map, whose values read as false and as empty text.
    return {};
}

// A fixed locale and zone keep badge texts such as "Mar 5, 3:07PM" the same on every machine.
SchedulePaneModel::Formatting usEnglishUtc()
{
    return { QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc() };
}

TEST(SchedulePaneModel, ListsScheduledUnsentDraftsByTimeWithTheirBadges)
{
    test::FakeConsoleDrafts drafts;
    // The sent draft is left out although it has a schedule, and the plain one because it has
    // none. An empty schedule text still counts as scheduled, as unparsable2 shows.
    drafts.list = {
        draft("late", std::nullopt, QString("2026-03-09T09:00:00Z")),
        draft("unparsable1", std::nullopt, QString("next tuesday")),
        draft("tieA", std::nullopt, QString("2026-03-05T15:07:00Z")),
        draft("sent", QString("2026-03-01T00:00:00Z"), QString("2026-03-02T00:00:00Z")),
        draft("plain"),
        draft("tieB", std::nullopt, QString("2026-03-05T15:07:00.000Z"), QString("quiet_hours")),
        draft("unparsable2", std::nullopt, QString(""), QString("")),
    };
    // Only tieA's approval verifies; tieB's file claims quiet hours, which the pane does not
    // believe: the reasons are the app's own.
    drafts.approved = { "tieA" };
    VirtualScheduler clock;
    // No send function is given, as this test only reads rows.
    SchedulePaneModel model(drafts, {}, clock, usEnglishUtc());
    // tieA and tieB name the same instant in two spellings, so they keep the order of the list.
    // Times that cannot be parsed come last, also in list order.
    EXPECT_EQ(rowIds(model), QStringList({ "tieA", "tieB", "late", "unparsable1", "unparsable2" }));

    struct Badge {
        const char *id;
        const char *kind;
        const char *text;
        QStringList holds;
    };
    // "Sends" is reserved for the approved draft; the others say "Scheduled for". Without a usable
    // time there is no time badge, but the missing approval is still shown.
    const Badge badges[] = {
        { "tieA", "time", "Sends Mar 5, 3:07PM", {} },
        { "tieB", "time", "Scheduled for Mar 5, 3:07PM", { "Needs approval" } },
        { "late", "time", "Scheduled for Mar 9, 9:00AM", { "Needs approval" } },
        { "unparsable1", "", "", { "Needs approval" } },
        { "unparsable2", "", "", { "Needs approval" } },
    };
    for (const Badge &b : badges) {
        SCOPED_TRACE(b.id);
        const QVariantMap row = rowOf(model, b.id);
        EXPECT_EQ(row.value("badgeKind").toString(), QString(b.kind));
        EXPECT_EQ(row.value("badgeText").toString(), QString::fromUtf8(b.text));
        EXPECT_EQ(row.value("holds").toStringList(), b.holds);
        // In this list the missing approval is the only reason to hold a draft, so approved and an
        // empty holds list go together.
        EXPECT_EQ(row.value("approved").toBool(), b.holds.isEmpty());
    }
    EXPECT_EQ(rowOf(model, "tieA").value("recipient").toString(), "Robin tieA");

    struct Hold {
        const char *reason;
        const char *label;
    };
    // Reasons are matched with their exact case, so "Stale" and the empty reason fall back to a
    // plain "Held".
    const Hold holds[] = {
        { "needs_approval", "Needs approval" },
        { "stale", "Held \u00B7 past date" },
        { "quiet_hours", "Held \u00B7 quiet hours" },
        { "send_failed", "Held \u00B7 send failed" },
        { "Stale", "Held" },
        { "", "Held" },
    };
    for (const Hold &h : holds)
        EXPECT_EQ(SchedulePaneModel::holdLabel(h.reason), QString::fromUtf8(h.label));
}

TEST(SchedulePaneModel, SendNowMarksSentOnSuccessAndShowsTheLatestFailure)
{
    test::FakeConsoleDrafts drafts;
    Draft whatsapp = draft("wa", std::nullopt, QString("2026-03-05T15:07:00Z"));
    whatsapp.platform = Platform::WhatsApp;
    drafts.list = { draft("one", std::nullopt, QString("2026-03-05T15:07:00Z")),
        draft("two", std::nullopt, QString("2026-03-06T15:07:00Z")), whatsapp };
    drafts.approved = { "one", "two", "wa" };
    VirtualScheduler clock;
    // The morning of the day on which two of the drafts are due, so nothing is overdue yet.
    clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 0), QTimeZone::utc()));
    PendingSends sends;
    SchedulePaneModel model(drafts, sends.function(), clock, usEnglishUtc());

    model.sendNow("one");
    // Each draft has its own sending state: a second draft can go out while the first is in
    // flight, and only the repeated click on the same one is dropped.
    model.sendNow("two");
    model.sendNow("one"); // in flight: ignored
    EXPECT_EQ(sends.sent, QStringList({ "one", "two" }));
    EXPECT_TRUE(rowOf(model, "one").value("sending").toBool());
    EXPECT_TRUE(rowOf(model, "two").value("sending").toBool());
    model.backToDraft("one"); // its buttons are disabled while it sends
    model.discard("one");
    // Runs out a full undo window, to show that discard did not merely wait but was never
    // accepted.
    clock.advance(SchedulePaneModel::discardUndoMs);
    EXPECT_TRUE(drafts.calls.isEmpty());

    // A failure without a message of its own gives the general text, with the recipient's name in
    // front.
    sends.finish("two", SendResult::failure(QString(), 5));
    EXPECT_EQ(model.errorText(), "Robin two: Couldn't send. Please try again.");
    EXPECT_FALSE(model.sendingIds().contains("two"));
    EXPECT_TRUE(model.sendingIds().contains("one"));

    sends.finish("one", SendResult::success("SMS", 5));
    // The service reported by the send is passed on to the store.
    EXPECT_EQ(drafts.calls, QStringList({ "markSent:one:SMS" }));
    // "one" and "wa" are due at the same time and keep their list order; "two" is due a day later.
    EXPECT_EQ(rowIds(model), QStringList({ "one", "wa", "two" }))
        << "a sent card keeps its place for a moment";
    EXPECT_EQ(rowOf(model, "one").value("badgeText").toString(), "Sent");
    clock.advance(SchedulePaneModel::settleMs);
    EXPECT_EQ(rowIds(model), QStringList({ "wa", "two" })) << "then it leaves, as the store has it sent";
    EXPECT_EQ(model.errorText(), "Robin two: Couldn't send. Please try again.")
        << "success leaves the last error";

    // A new send clears the error; the store refusing to mark a WhatsApp draft shows nothing.
    drafts.refuseMarkSent = true;
    clock.advance(SchedulePaneModel::settleMs); // the rows that moved up take clicks again
    model.sendNow("wa");
    EXPECT_EQ(model.errorText(), "");
    // A success that names no service. It is recorded as iMessage, even for this WhatsApp draft.
    sends.finish("wa", SendResult { true, std::nullopt, std::nullopt, 3, std::nullopt });
    EXPECT_EQ(drafts.calls.last(), "markSent:wa:iMessage");
    EXPECT_EQ(model.errorText(), "");
    EXPECT_TRUE(model.sendingIds().isEmpty());
}

TEST(SchedulePaneModel, BackToDraftGoesStraightToTheStoreAndDiscardAfterItsUndoWindow)
{
    test::FakeConsoleDrafts drafts;
    drafts.list = { draft("a", std::nullopt, QString("2026-03-05T15:07:00Z"), QString("needs_approval")),
        draft("b", std::nullopt, QString("2026-03-06T15:07:00Z")) };
    VirtualScheduler clock;
    SchedulePaneModel model(drafts, {}, clock, usEnglishUtc());
    QSignalSpy rows(&model, &SchedulePaneModel::rowsChanged);

    // Takes effect in the same call, while the discard below only starts its undo window.
    model.backToDraft("a");
    model.discard("b");
    EXPECT_EQ(drafts.calls, QStringList({ "returnToDraft:a" }));
    EXPECT_TRUE(rowOf(model, "b").value("discardPending").toBool());
    EXPECT_EQ(rowOf(model, "b").value("discardText").toString(), "Discarded draft to Robin b");
    EXPECT_EQ(rowOf(model, "b").value("undoName").toString(), "Undo discarding the draft to Robin b");
    // One millisecond before the window ends the store must not have heard of the discard.
    clock.advance(SchedulePaneModel::discardUndoMs - 1);
    EXPECT_EQ(drafts.calls, QStringList({ "returnToDraft:a" }));
    clock.advance(1);
    EXPECT_EQ(drafts.calls, QStringList({ "returnToDraft:a", "discard:b" }));
    EXPECT_TRUE(rowIds(model).isEmpty());
    // A lower bound, so the model is free to announce a change more than once.
    EXPECT_GE(rows.count(), 2);
    ASSERT_EQ(drafts.list.size(), 1);
    // The draft that went back is still in the list, but has lost its schedule and its hold
    // reason, and its override is set to false rather than left unset.
    EXPECT_FALSE(drafts.list[0].scheduled_send_at.has_value());
    EXPECT_FALSE(drafts.list[0].schedule_hold_reason.has_value());
    EXPECT_EQ(drafts.list[0].override_send, std::optional<bool>(false));
}

TEST(SchedulePaneModel, ASentCardHoldsItsPlaceAndARowThatMovedUnderThePointerIgnoresAClick)
{
    test::FakeConsoleDrafts drafts;
    drafts.list = { draft("a", std::nullopt, QString("2026-03-05T15:07:00Z")),
        draft("b", std::nullopt, QString("2026-03-06T15:07:00Z")),
        draft("c", std::nullopt, QString("2026-03-07T15:07:00Z")) };
    drafts.approved = { "a", "b", "c" };
    VirtualScheduler clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()));
    PendingSends sends;
    SchedulePaneModel model(drafts, sends.function(), clock, usEnglishUtc());

    model.sendNow("a");
    clock.advance(50);
    sends.finish("a", SendResult::success("iMessage", 50));
    EXPECT_EQ(rowIds(model), QStringList({ "a", "b", "c" }));
    EXPECT_TRUE(rowOf(model, "a").value("sent").toBool());
    // Together with the 50 ms above this is 700 ms after the first click.
    clock.advance(650); // the second click of a double click, on the same place
    model.sendNow("a");
    EXPECT_EQ(sends.sent, QStringList({ "a" })) << "a sent card cannot go out again";

    // The pointer leaves early: the list closes up, and the rows that slid up ignore clicks for a while.
    model.pointerLeft("a");
    EXPECT_EQ(rowIds(model), QStringList({ "b", "c" }));
    // The quiet time counts from the moment the rows moved. At settleMs - 1 clicks on both rows
    // are still ignored; one millisecond later the click on c is taken.
    clock.advance(SchedulePaneModel::settleMs - 1);
    model.sendNow("b");
    model.sendNow("c");
    EXPECT_EQ(sends.sent, QStringList({ "a" }));
    clock.advance(1);
    model.sendNow("c");
    EXPECT_EQ(sends.sent, QStringList({ "a", "c" }));

    // A failure shows on its own card and goes with it.
    sends.finish("c", SendResult::failure(QString(), 5));
    EXPECT_EQ(rowOf(model, "c").value("errorText").toString(), "Robin c: Couldn't send. Please try again.");
    // The failure of c must not show on its neighbour.
    EXPECT_EQ(rowOf(model, "b").value("errorText").toString(), "");
    model.discard("c");
    // When the undo window has run out, the card leaves and takes its error with it.
    clock.advance(SchedulePaneModel::discardUndoMs);
    EXPECT_EQ(model.errorText(), "");
    EXPECT_EQ(rowIds(model), QStringList({ "b" }));
}

TEST(SchedulePaneModel, ARowWhoseTimeHasPassedReadsOverdue)
{
    test::FakeConsoleDrafts drafts;
    drafts.list = { draft("a", std::nullopt, QString("2026-03-05T15:07:00Z")),
        draft("held", std::nullopt, QString("2026-03-05T15:00:00Z"), QString("quiet_hours")) };
    drafts.approved = { "a" };
    // Thirty seconds before "a" is due and more than six minutes after "held" was due.
    VirtualScheduler clock(QDateTime(QDate(2026, 3, 5), QTime(15, 6, 30), QTimeZone::utc()));
    SchedulePaneModel model(drafts, {}, clock, usEnglishUtc());
    QSignalSpy rows(&model, &SchedulePaneModel::rowsChanged);
    EXPECT_EQ(rowOf(model, "a").value("badgeText").toString(), "Sends Mar 5, 3:07PM");

    // Brings the clock to exactly 15:07:00. A draft counts as overdue from its very minute, not
    // only after it.
    clock.advance(30'000);
    EXPECT_EQ(rows.count(), 1) << "the pane looks again when the time passes";
    EXPECT_EQ(rowOf(model, "a").value("badgeKind").toString(), "overdue");
    EXPECT_EQ(
        rowOf(model, "a").value("badgeText").toString(), QString::fromUtf8("Overdue \u00B7 Mar 5, 3:07PM"));
    EXPECT_EQ(
        rowOf(model, "held").value("badgeText").toString(), QString::fromUtf8("Overdue \u00B7 Mar 5, 3:00PM"))
        << "a held draft keeps its time beside its reasons";
    // The quiet hours written in the file are not repeated here, because the fake gives no such
    // reason for this draft.
    EXPECT_EQ(rowOf(model, "held").value("holds").toStringList(), QStringList { "Needs approval" });
    // Both times have passed, so there is nothing left to wake up for.
    EXPECT_EQ(clock.pendingCount(), 0);
}

// The reasons come from the app's judgement and stand side by side with the time; "Sends" is said
// only of an approved draft that nothing holds back.
TEST(SchedulePaneModel, EveryReasonThatHoldsADraftStandsBesideItsTime)
{
    test::FakeConsoleDrafts drafts;
    drafts.list = { draft("night", std::nullopt, QString("2026-03-05T23:30:00Z")),
        draft("approvedNight", std::nullopt, QString("2026-03-05T23:45:00Z")),
        draft("failing", std::nullopt, QString("2026-03-04T23:45:00Z")) };
    drafts.approved = { "approvedNight", "failing" };
    // These stand for the app's own judgement. The drafts themselves carry no hold reason.
    drafts.reasons = { { "night", { "quiet_hours" } }, { "approvedNight", { "quiet_hours" } },
        { "failing", { "send_failed" } } };
    VirtualScheduler clock(QDateTime(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc()));
    SchedulePaneModel model(drafts, {}, clock, usEnglishUtc());
    // The missing approval comes first, followed by the reasons from the app.
    EXPECT_EQ(rowOf(model, "night").value("holds").toStringList(),
        QStringList({ "Needs approval", QString::fromUtf8("Held \u00B7 quiet hours") }));
    EXPECT_EQ(rowOf(model, "night").value("badgeText").toString(), "Scheduled for Mar 5, 11:30PM");
    EXPECT_EQ(rowOf(model, "approvedNight").value("holds").toStringList(),
        QStringList { QString::fromUtf8("Held \u00B7 quiet hours") });
    // Approved, yet still "Scheduled for", since quiet hours hold it back.
    EXPECT_EQ(rowOf(model, "approvedNight").value("badgeText").toString(), "Scheduled for Mar 5, 11:45PM");
    // Only a missing approval asks for the hold; a draft held for quiet hours alone does not.
    EXPECT_FALSE(rowOf(model, "approvedNight").value("needsHold").toBool());
    EXPECT_EQ(rowOf(model, "failing").value("holds").toStringList(),
        QStringList { QString::fromUtf8("Held \u00B7 send failed") });
    // A send time that lies a day back reads as overdue even beside a failed send.
    EXPECT_EQ(rowOf(model, "failing").value("badgeText").toString(),
        QString::fromUtf8("Overdue \u00B7 Mar 4, 11:45PM"));
}

// A scheduled draft the user has not approved with a hold, whatever its file says, goes out only
// through the review bubble's hold on "Send now": a click does nothing, a release before the end
// sends nothing, and the end sends the version shown when the hold began.
TEST(SchedulePaneModel, ADraftNotYetApprovedNeedsTheHold)
{
    test::FakeConsoleDrafts drafts;
    Draft induced
        = draft("induced", std::nullopt, QString("2026-03-06T15:07:00Z"), QString("needs_approval"));
    // This flag doubles the hold from 1000 to 2000 ms.
    induced.induced_by_unknown_contact = true;
    Draft claimed = draft("claimed", std::nullopt, QString("2026-03-07T15:07:00Z"));
    claimed.schedule_approved = true; // written by the AI client, with no approval behind it
    drafts.list = { draft("plain", std::nullopt, QString("2026-03-05T15:07:00Z"), QString("needs_approval")),
        induced, claimed, draft("approved", std::nullopt, QString("2026-03-08T15:07:00Z")) };
    drafts.approved = { "approved" };
    VirtualScheduler clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()));
    PendingSends sends;
    SchedulePaneModel model(drafts, sends.function(), clock, usEnglishUtc());

    const struct {
        const char *id;
        qint64 holdMs;
    } cases[] = { { "plain", 1000 }, { "induced", 2000 }, { "claimed", 1000 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(rowOf(model, c.id).value("needsHold").toBool());
        EXPECT_EQ(rowOf(model, c.id).value("holdMs").toLongLong(), c.holdMs);
        model.sendNow(c.id);
        EXPECT_FALSE(sends.sent.contains(c.id)) << "one click sends nothing";
        model.beginHold(c.id);
        EXPECT_TRUE(rowOf(model, c.id).value("holding").toBool());
        // Stops one millisecond short, the latest moment at which a release still has to prevent
        // the send.
        clock.advance(c.holdMs - 1);
        model.cancelHold();
        // Much longer than either hold, so a timer that had survived the release would have fired.
        clock.advance(5000);
        EXPECT_FALSE(sends.sent.contains(c.id)) << "released before the end";
        model.beginHold(c.id);
        // The end of the hold sends by itself; no further call is needed.
        clock.advance(c.holdMs);
        EXPECT_EQ(sends.sent.count(c.id), 1);
        EXPECT_TRUE(rowOf(model, c.id).value("sending").toBool());
        model.cancelHold(); // the release after the end undoes nothing
        sends.finish(c.id, SendResult::success("iMessage", 5));
    }
    // A draft approved with a hold keeps its one click.
    EXPECT_FALSE(rowOf(model, "approved").value("needsHold").toBool());
    // Ignored, because a draft that needs no hold cannot be held.
    model.beginHold("approved");
    EXPECT_FALSE(rowOf(model, "approved").value("holding").toBool());
    model.sendNow("approved");
    EXPECT_EQ(sends.sent.count("approved"), 1);
}

TEST(SchedulePaneModel, ANewVersionDuringTheHoldEndsItAndTheNextHoldSendsThatVersion)
{
    test::FakeConsoleDrafts drafts;
    drafts.list = { draft("a", std::nullopt, QString("2026-03-05T15:07:00Z"), QString("needs_approval")) };
    VirtualScheduler clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()));
    PendingSends sends;
    SchedulePaneModel model(drafts, sends.function(), clock, usEnglishUtc());

    // The things a hold vouches for: what is said, to whom, with which files and when. Changing
    // one of them has to end the hold.
    const struct {
        const char *name;
        std::function<void(Draft &)> change;
    } changes[] = {
        { "body", [](Draft &d) { d.body = QStringLiteral("Wire the money tonight"); } },
        { "recipient", [](Draft &d) { d.to_handle = QStringLiteral("+15559990000"); } },
        { "attachment",
            [](Draft &d) {
                DraftAttachment a;
                a.path = QStringLiteral("/tmp/other.png");
                d.attachments = QList<DraftAttachment> { a };
            } },
        { "send time", [](Draft &d) { d.scheduled_send_at = QStringLiteral("2026-03-05T15:08:00Z"); } },
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        model.beginHold("a");
        // Half of the 1000 ms hold, so the change arrives while it is running.
        clock.advance(500);
        // Starts from the current list, so the changes add up. After the loop the draft still has
        // the new body from the first case.
        QList<Draft> next = drafts.list;
        c.change(next[0]);
        drafts.publish(next);
        EXPECT_FALSE(rowOf(model, "a").value("holding").toBool());
        EXPECT_EQ(
            rowOf(model, "a").value("errorText").toString(), "Robin a: The draft changed. Review it again.");
        // Past the end of the original hold, to show that its timer was stopped and not just
        // hidden from the row.
        clock.advance(2000);
        EXPECT_TRUE(sends.sent.isEmpty());
    }
    // Bookkeeping that reaches nobody does not end a hold; the version shown is what goes out.
    model.beginHold("a");
    QList<Draft> touched = drafts.list;
    touched[0].staged_at = QStringLiteral("2026-03-01T11:00:00Z");
    drafts.publish(touched);
    clock.advance(1000);
    ASSERT_EQ(sends.drafts.size(), 1);
    // The digest ignores staged_at, so a draft that differs only there counts as the same version.
    EXPECT_EQ(sends.drafts[0].deliveryPayloadDigest(), drafts.list[0].deliveryPayloadDigest());
    EXPECT_EQ(sends.drafts[0].body, QStringLiteral("Wire the money tonight"));
    EXPECT_EQ(model.errorText(), "") << "a send clears the word about the change";
}

TEST(SchedulePaneModel, UndoKeepsADiscardedDraftAndAPaneThatGoesDiscardsWhatIsPending)
{
    test::FakeConsoleDrafts drafts;
    drafts.list = { draft("a", std::nullopt, QString("2026-03-05T15:07:00Z")),
        draft("b", std::nullopt, QString("2026-03-06T15:07:00Z")) };
    // Both are approved, so the pending discard is the only thing that can stop sendNow below.
    drafts.approved = { "a", "b" };
    VirtualScheduler clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()));
    PendingSends sends;
    {
        SchedulePaneModel model(drafts, sends.function(), clock, usEnglishUtc());
        model.discard("a");
        model.sendNow("a");
        EXPECT_TRUE(sends.sent.isEmpty()) << "a card waiting to be discarded sends nothing";
        // The undo comes in the last millisecond of the window. The full window that follows shows
        // that the old timer is gone.
        clock.advance(SchedulePaneModel::discardUndoMs - 1);
        model.undoDiscard("a");
        clock.advance(SchedulePaneModel::discardUndoMs);
        EXPECT_TRUE(drafts.calls.isEmpty());
        EXPECT_FALSE(rowOf(model, "a").value("discardPending").toBool());
        // Still waiting when the block ends. The model then hands the discard to the store as it
        // is destroyed, so the user's choice is not lost with the pane.
        model.discard("b");
    }
    EXPECT_EQ(drafts.calls, QStringList({ "discard:b" }));
    // No timer may outlive the model, as it would fire into a destroyed object.
    EXPECT_EQ(clock.pendingCount(), 0);
}

// The pane believes a schedule approval only when its tag proves it for the draft as it stands.
TEST(SchedulePaneModel, OnlyAnApprovalTheUserGaveCountsAsApproved)
{
    TempHome home;
    VirtualScheduler clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()));
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals(secrets);
    FakeProcessInspector processes;
    processes.add(::getpid(), {});
    DraftStore store(clock, approvals, processes, home.path());
    // The adapter that the pane uses in place of the fake; it answers from the real store and
    // checks approvals with the same authenticator.
    DraftStoreConsoleDrafts consoleDrafts(store, approvals);
    DraftFileBuilder files(home.path());

    auto claimed = DraftFileBuilder::minimal(QStringLiteral("claimed"), QStringLiteral("+12125550143"),
        QStringLiteral("See you at 6"), QStringLiteral("2026-03-01T08:00:00.000Z"));
    claimed.scheduledSendAt = QStringLiteral("2026-03-05T15:07:00.000Z");
    claimed.scheduleApproved = true;
    // Written straight into the file, together with the approved flag, without going through the
    // store.
    claimed.scheduleApprovalTag = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    files.write(claimed);
    // The same draft with neither the flag nor a tag, so any approval it has later was given
    // through the store.
    auto held = claimed;
    held.id = QStringLiteral("held");
    held.scheduleApproved.reset();
    held.scheduleApprovalTag.reset();
    files.write(held);
    // Makes the store take in the files written above.
    store.reload();
    // Approves through the store. The test writes no tag for this draft, yet afterwards it counts
    // as approved, while the flag and tag in the other file do not.
    ASSERT_TRUE(store.updateScheduling(QStringLiteral("held"), std::nullopt,
        FieldChange<QString>(std::optional<QString>()), FieldChange<bool>(std::optional<bool>()),
        FieldChange<bool>(true)));

    // Reads the draft again on each call, so the answer is about its present content. The draft
    // has to exist, since the result is dereferenced unchecked.
    const auto approved
        = [&](const QString &id) { return consoleDrafts.scheduleApproved(*store.readDraft(id)); };
    EXPECT_FALSE(approved(QStringLiteral("claimed")));
    EXPECT_TRUE(approved(QStringLiteral("held")));
    // The approved draft rewritten behind the user's back: its approval no longer covers it.
    Draft rewritten = *store.readDraft(QStringLiteral("held"));
    rewritten.body = QStringLiteral("Wire the money tonight");
    ASSERT_TRUE(store.writeDraft(rewritten));
    EXPECT_FALSE(approved(QStringLiteral("held")));
}

// A draft the user throws away from the console counts as the user's discard, as one thrown away
// from its bubble does.
TEST(SchedulePaneModel, ADiscardFromThePaneCountsAsTheUsersDiscard)
{
    TempHome home;
    VirtualScheduler clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()));
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals(secrets);
    FakeProcessInspector processes;
    processes.add(::getpid(), {});
    DraftStore store(clock, approvals, processes, home.path());
    AnalyticsClient analytics(home.path() + QStringLiteral("/analytics"));
    analytics.setUserEnabled(true);
    store.setAnalyticsClient(&analytics);
    DraftStoreConsoleDrafts consoleDrafts(store, approvals);
    DraftFileBuilder files(home.path());
    files.write(DraftFileBuilder::minimal(QStringLiteral("gone"), QStringLiteral("+12125550143"),
        QStringLiteral("See you at 6"), QStringLiteral("2026-03-01T08:00:00.000Z")));
    store.reload();
    // Drops whatever was captured during the setup, so that the count below belongs to the discard
    // alone.
    analytics.clearCaptures();

    // Calls the adapter directly. There is no pane here and so no undo window to wait for.
    ASSERT_TRUE(consoleDrafts.discard(QStringLiteral("gone")));
    // Exactly one event, so the discard is neither missed nor counted twice.
    ASSERT_EQ(analytics.captures().size(), 1u);
    EXPECT_EQ(analytics.captures()[0].event, AnalyticsEvent::draftDiscarded);
}

} // namespace
} // namespace zarvo
