/*
 * Checks when a stored draft is sent, held or skipped, with a fake send pipeline and a virtual
 * clock in place of the real ones. A test stages drafts in a temporary home, builds a controller
 * over the shared store and settings, and either runs passes at chosen times or starts it and
 * advances the clock. Results are read back from the draft files, the marker file of sent ids, the
 * notices posted and the calls recorded. Files changed behind the store's back need a reload
 * before the next pass, and marker files must be in place before the controller is built.
 */
#include "scheduling/ScheduledSendController.h"

#include "core/IsoDate.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DeliveryRecordAuthenticator.h"
#include "drafts/DraftStore.h"
#include "drafts/IMessageDeliveryPlan.h"
#include "platform/FakeDesktopNotifier.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/SettingsStore.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;

namespace {

// A local time, so that quiet-hour minutes are the ones written here whatever the time zone.
QDateTime local(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 6, day), QTime(hour, minute), Qt::LocalTime);
}

// The virtual clock starts here, and most schedules are offsets from it. Noon lies outside the
// 22:00 to 07:00 window that some tests set, so a quiet-hours reason at this time can only refer
// to a later send.
const QDateTime kNoon = local(10, 12, 0);

// The send pipeline as the controller sees it: records each draft it is given and answers from
// a script (success when the script is empty), or leaves the send running when asked to.
struct FakeSends {
    QList<Draft> calls;
    // Results are taken from the front, one per call, and the success answer returns once the list
    // runs out. Four scripted failures therefore make the fifth call succeed.
    QList<SendResult> script;
    // Read at the time of the call, so a test may set it before or after the controller is made.
    // Scripted results are not consumed while it is true.
    bool holdOpen = false;
    // Holds the unfinished sends in call order, so open[0] belongs to the first held call. The
    // promises must stay alive here: destroying an unfinished QPromise cancels its future.
    std::vector<std::unique_ptr<QPromise<SendResult>>> open;

    // The returned function keeps a pointer to this object, so the object must outlive any
    // controller that holds the function. In the fixture it does, because controllers are locals
    // of the test body and go before the members.
    ScheduledSendController::SendFunction function()
    {
        return [this](const Draft &draft) {
            calls.append(draft);
            if (holdOpen) {
                open.push_back(std::make_unique<QPromise<SendResult>>());
                open.back()->start();
                return open.back()->future();
            }
            // The default success names a service by the draft's platform, which lets a test tell
            // from send_service that the value came from the send result.
            const SendResult result = script.isEmpty()
                ? SendResult::success(draft.effectivePlatform() == Platform::WhatsApp
                        ? QStringLiteral("WhatsApp")
                        : QStringLiteral("SMS"),
                    12)
                : script.takeFirst();
            return QtFuture::makeReadyFuture(result);
        };
    }
};

// Gives each test its own home, store, settings and fakes, while controllers are made by the test
// itself. Making a second controller over the same members stands for a restart: files, clock and
// recorded calls carry over, the controller's memory does not.
class ScheduledSendControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is handed this inspector, so the test's own process is registered before the
        // store is built.
        processes.add(::getpid(), {});
        store = std::make_unique<DraftStore>(scheduler, approvals, processes, home.path());
        // Loading finishes asynchronously. Without this wait a controller could run its first pass
        // over a list that is still empty.
        ASSERT_TRUE(eventually([&] { return store->loaded(); }));
        settings = std::make_unique<SettingsStore>(home.path());
        // Off by default so that schedules at any hour are judged by their other rules alone;
        // tests about quiet hours switch it on and set the window.
        settings->setQuietHoursEnabled(false);
        // The options are handed over in makeController(), so a test that wants another path has
        // to change it before that call.
        options.markersPath = home.file(QStringLiteral(".orrin-mcp/scheduled-sent.json"));
        // The waking test calls the watcher's handler directly and needs no signal from the
        // system.
        options.watchSystemResume = false;
    }

    // Builds a controller without starting it, so no pass runs until the test calls pass() or
    // start(). The marker file is already read at this point: tests look at sentMarkers() right
    // after this call, before any pass.
    std::unique_ptr<ScheduledSendController> makeController()
    {
        auto controller = std::make_unique<ScheduledSendController>(
            *store, *settings, approvals, notifier, scheduler, sends.function(), options);
        // Every controller made here adds to the same counter, so after a restart the count goes
        // on from the earlier value. The connection ends with the controller, its sender.
        QObject::connect(controller.get(), &ScheduledSendController::sendFinished, [this] { ++finished; });
        return controller;
    }

    // An approved iMessage draft due at `at`.
    Draft stage(const QDateTime &at, bool approve = true, const QString &name = QStringLiteral("Ana"))
    {
        auto created = store->createIMessageDraft(QStringLiteral("+12125550143"), name, std::nullopt,
            QStringLiteral("Happy birthday!"), at, approve);
        EXPECT_TRUE(created);
        return *created.value;
    }

    // Reads the draft anew, so changes made by a pass are visible, unlike in the copy stage()
    // returned. The id must belong to an existing draft, because the result is dereferenced at
    // once.
    Draft onDisk(const QString &id) const { return *store->readDraft(id); }

    // Runs one pass and lets the sends it started come back.
    void pass(ScheduledSendController &controller, const QDateTime &now)
    {
        // The clock is moved as well as the time passed in, so that whatever reads the scheduler
        // agrees with the argument.
        scheduler.setNow(now);
        const qsizetype before = finished;
        const qsizetype started = sends.calls.size();
        controller.checkDue(now);
        // Expects one finish for each send begun inside checkDue(). With one send finished before
        // and the recorded calls growing from 1 to 2, the wait is for a count of 2; a pass that
        // starts nothing returns without waiting for anything new.
        const qsizetype expected = before + (sends.calls.size() - started);
        // A held send finishes only when the test completes its promise, so waiting here would run
        // into the time limit.
        if (!sends.holdOpen) {
            ASSERT_TRUE(eventually([&] { return finished >= expected; }));
        }
    }

    // Notice ids begin with their kind, \"sent-\" or \"hold-\", followed by the draft id, so the
    // prefix picks one kind and leaves the order of posting intact.
    QList<NotificationRequest> postsWithPrefix(const QString &prefix) const
    {
        QList<NotificationRequest> out;
        for (const NotificationRequest &request : notifier.posts()) {
            if (request.id.startsWith(prefix))
                out.append(request);
        }
        return out;
    }

    QByteArray markerBytes() const
    {
        // A missing or unreadable file gives the same empty bytes as an empty one.
        QFile file(options.markersPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse. The approvals need the secrets, and the store made in SetUp() refers to the home,
    // scheduler, approvals and processes, so it comes after them and is gone before them.
    TempHome home;
    VirtualScheduler scheduler { kNoon };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    FakeDesktopNotifier notifier;
    FakeSends sends;
    ScheduledSendOptions options;
    std::unique_ptr<DraftStore> store;
    std::unique_ptr<SettingsStore> settings;
    // Counts sendFinished signals, failures included. Tests wait on it because a send's outcome is
    // handled after the call itself was recorded.
    qsizetype finished = 0;
};

TEST_F(ScheduledSendControllerTest, StartSendsWhatIsDueMarksItSentAndRemembersIt)
{
    const Draft due = stage(kNoon.addSecs(-5 * 60));
    // One second past noon: too late for the pass at start, yet due well before the first minute
    // is over.
    const Draft later = stage(kNoon.addSecs(1));
    auto controller = makeController();
    controller->start();
    EXPECT_EQ(notifier.requestCount(), 1);
    ASSERT_TRUE(eventually([&] { return finished == 1; }));

    ASSERT_EQ(sends.calls.size(), 1);
    EXPECT_EQ(sends.calls[0].id, due.id);
    const Draft sent = onDisk(due.id);
    ASSERT_TRUE(sent.sent_at);
    // The clock has not moved since start(), so the time of sending is exactly noon and not the
    // scheduled 11:55.
    EXPECT_EQ(Draft::parseISO(*sent.sent_at), kNoon.toUTC());
    EXPECT_EQ(sent.send_service, QStringLiteral("SMS"));
    EXPECT_EQ(sent.override_send, false);
    // Compares the whole file, so an extra id or different spacing would fail as well.
    EXPECT_EQ(markerBytes(), QByteArray("[\"") + due.id.toUtf8() + "\"]");
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(options.markersPath).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries; what remains must be read and
    // write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(controller->inFlight().isEmpty());

    ASSERT_EQ(notifier.posts().size(), 1);
    const NotificationRequest &notice = notifier.posts()[0];
    EXPECT_EQ(notice.id, QStringLiteral("sent-") + due.id);
    EXPECT_EQ(notice.title, QStringLiteral("Scheduled message sent"));
    EXPECT_EQ(notice.body, QStringLiteral("Sent to Ana."));
    EXPECT_FALSE(notice.sound);
    EXPECT_TRUE(notice.userInfo.isEmpty());

    // The minute timer: the second draft falls due, the first is not sent again.
    scheduler.advance(ScheduledSendController::kCheckIntervalMs);
    ASSERT_TRUE(eventually([&] { return finished == 2; }));
    ASSERT_EQ(sends.calls.size(), 2);
    EXPECT_EQ(sends.calls[1].id, later.id);
    scheduler.advance(ScheduledSendController::kCheckIntervalMs);
    // No further finish is expected, so there is nothing to wait for. Handling the pending events
    // gives an unwanted send the chance to show up before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(sends.calls.size(), 2);
}

TEST_F(ScheduledSendControllerTest, UnapprovedDraftIsHeldOnceWhetherDueOrNot)
{
    // A week ahead, so the hold cannot come from the draft being due: missing approval is reported
    // early, while the user still has time to give it.
    const Draft nextWeek = stage(kNoon.addDays(7), /*approve=*/false, QStringLiteral("Bo"));
    auto controller = makeController();
    pass(*controller, kNoon);
    EXPECT_EQ(onDisk(nextWeek.id).schedule_hold_reason, QStringLiteral("needs_approval"));
    ASSERT_EQ(notifier.posts().size(), 1);
    const NotificationRequest &notice = notifier.posts()[0];
    EXPECT_EQ(notice.id, QStringLiteral("hold-") + nextWeek.id + QStringLiteral("-needs_approval"));
    EXPECT_EQ(notice.title, QStringLiteral("Scheduled message held"));
    EXPECT_EQ(notice.body,
        QStringLiteral(
            "Bo: It needs your approval before sending. Open Zarvo to send it now or reschedule."));
    EXPECT_FALSE(notice.sound);

    pass(*controller, kNoon.addSecs(60));
    // Now a day past the scheduled time. The draft is due and still unapproved, but the reason is
    // the same as before, so no second notice is posted.
    pass(*controller, kNoon.addDays(8));
    EXPECT_EQ(notifier.posts().size(), 1);
    EXPECT_TRUE(sends.calls.isEmpty());
}

TEST_F(ScheduledSendControllerTest, ABodyChangedAfterApprovalNeedsApprovalAgain)
{
    const Draft draft = stage(kNoon.addSecs(-60));
    Draft changed = onDisk(draft.id);
    changed.body = QStringLiteral("Happy birthday!!! Call me");
    ASSERT_TRUE(store->writeDraft(changed)); // as another process would: flag and tag kept
    // The controller works from the store's list, which has to take in the rewritten file before
    // the pass.
    store->reload();
    ASSERT_EQ(onDisk(draft.id).schedule_approved, true);

    auto controller = makeController();
    // The flag on disk still reads true, as checked above, yet the answer is false: the flag alone
    // does not count as approval once the text differs from what was approved.
    EXPECT_FALSE(controller->scheduleApproved(onDisk(draft.id))) << "the views are told the same";
    pass(*controller, kNoon);
    EXPECT_TRUE(sends.calls.isEmpty());
    EXPECT_EQ(onDisk(draft.id).schedule_hold_reason, QStringLiteral("needs_approval"));
    EXPECT_EQ(postsWithPrefix(QStringLiteral("hold-")).size(), 1);
}

TEST_F(ScheduledSendControllerTest, AnApprovedOverrideSendsAtOnceAndIsResetAfterwards)
{
    settings->setQuietHoursEnabled(true);
    settings->setQuietStartMinute(0);
    // The window runs from minute 0 to minute 1439, so noon is inside it and an ordinary send
    // would be held.
    settings->setQuietEndMinute(23 * 60 + 59); // nearly the whole day is quiet
    // Three days ahead, so the override has to beat the schedule as well as the quiet hours.
    const Draft draft = stage(kNoon.addDays(3));
    // The override is set through the store here, and the approval survives it. The next test
    // writes the same flag straight into the file and loses the approval.
    ASSERT_TRUE(store->updateScheduling(
        draft.id, std::nullopt, std::nullopt, std::optional<bool>(true), std::nullopt));

    auto controller = makeController();
    pass(*controller, kNoon);
    ASSERT_EQ(sends.calls.size(), 1);
    EXPECT_EQ(sends.calls[0].override_send, true);
    const Draft after = onDisk(draft.id);
    EXPECT_TRUE(after.sent_at);
    // The override is used up by the send, so it does not linger in the file of a sent draft.
    EXPECT_EQ(after.override_send, false);
}

// "Send now" written into an approved draft's file by another process is no approval of its own:
// it voids the approval, so the draft is held for the user instead of going out days late or
// inside the quiet hours.
TEST_F(ScheduledSendControllerTest, AnOverrideWrittenByAnotherProcessIsHeldForApproval)
{
    settings->setQuietHoursEnabled(true);
    settings->setQuietStartMinute(0);
    settings->setQuietEndMinute(23 * 60 + 59);
    // Three days late is beyond the 36 hour limit and noon is inside the quiet window, so two
    // other reasons would fit too. The one recorded below is the missing approval.
    const Draft draft = stage(kNoon.addDays(-3));
    Draft forced = onDisk(draft.id);
    ASSERT_EQ(forced.schedule_approved, true);
    forced.override_send = true;
    ASSERT_TRUE(store->writeDraft(forced)); // flag and tag kept, as another process would
    store->reload();

    auto controller = makeController();
    pass(*controller, kNoon);
    EXPECT_TRUE(sends.calls.isEmpty());
    EXPECT_EQ(onDisk(draft.id).schedule_hold_reason, QStringLiteral("needs_approval"));
    EXPECT_FALSE(controller->scheduleApproved(onDisk(draft.id)));
}

TEST_F(ScheduledSendControllerTest, QuietHoursHoldUntilTheWindowEnds)
{
    settings->setQuietHoursEnabled(true);
    // Minutes of the day: 1320 is 22:00 and 420 is 07:00. The start is larger than the end, so the
    // window runs across midnight.
    settings->setQuietStartMinute(1320);
    settings->setQuietEndMinute(420);
    const Draft draft = stage(local(10, 23, 0));
    auto controller = makeController();

    pass(*controller, local(10, 23, 30));
    // The last minute inside the window, on the following day. It repeats the hold of 23:30 and
    // must not post a second notice.
    pass(*controller, local(11, 6, 59));
    EXPECT_TRUE(sends.calls.isEmpty());
    EXPECT_EQ(onDisk(draft.id).schedule_hold_reason, QStringLiteral("quiet_hours"));
    ASSERT_EQ(notifier.posts().size(), 1);
    EXPECT_EQ(notifier.posts()[0].id, QStringLiteral("hold-") + draft.id + QStringLiteral("-quiet_hours"));

    // The end minute is already outside the window: 06:59 is held and 07:00 is sent. The draft is
    // eight hours late by then, still far from being stale.
    pass(*controller, local(11, 7, 0));
    ASSERT_EQ(sends.calls.size(), 1);
    EXPECT_TRUE(onDisk(draft.id).sent_at);
    // The hold reason stays in the file; the user is told it went out.
    EXPECT_EQ(onDisk(draft.id).schedule_hold_reason, QStringLiteral("quiet_hours"));
    ASSERT_EQ(notifier.posts().size(), 2);
    EXPECT_EQ(notifier.posts()[1].id, QStringLiteral("sent-") + draft.id);
}

TEST_F(ScheduledSendControllerTest, StaleDraftIsHeldNotSent)
{
    // One second more than 36 hours late, just over the limit, so the draft is held although it is
    // approved and due.
    const Draft draft = stage(kNoon.addSecs(-36 * 3600 - 1));
    auto controller = makeController();
    pass(*controller, kNoon);
    EXPECT_TRUE(sends.calls.isEmpty());
    EXPECT_EQ(onDisk(draft.id).schedule_hold_reason, QStringLiteral("stale"));
    ASSERT_EQ(notifier.posts().size(), 1);
    EXPECT_EQ(notifier.posts()[0].body,
        QStringLiteral(
            "Ana: The scheduled time is too far in the past \u2014 it wasn't sent. Open Zarvo to send it "
            "now or reschedule."));
}

TEST_F(ScheduledSendControllerTest, TheThirdFailureHoldsAndNotifiesOnceAndTheDraftIsStillTried)
{
    const Draft draft = stage(kNoon.addSecs(-60));
    // Four failures are scripted, one beyond the threshold of three; the fifth call finds the
    // script empty and succeeds.
    for (int i = 0; i < 4; ++i)
        sends.script.append(SendResult::failure(QStringLiteral("Messages got an error"), 30));
    auto controller = makeController();

    pass(*controller, kNoon);
    pass(*controller, kNoon.addSecs(60));
    // Two failures stay silent: nothing is posted and no reason is written, since the next minute
    // may well succeed.
    EXPECT_EQ(controller->failureCount(draft.id), 2);
    EXPECT_TRUE(notifier.posts().isEmpty());
    EXPECT_FALSE(onDisk(draft.id).schedule_hold_reason);

    EXPECT_EQ(controller->holdReasons(onDisk(draft.id), true, kNoon.addSecs(61)), QStringList());
    // The third failure in a row crosses the threshold. The reason goes into the file, and
    // holdReasons(), which was empty a second after the second failure, now names it too.
    pass(*controller, kNoon.addSecs(120));
    EXPECT_EQ(onDisk(draft.id).schedule_hold_reason, QStringLiteral("send_failed"));
    EXPECT_EQ(controller->holdReasons(onDisk(draft.id), true, kNoon.addSecs(121)),
        QStringList { QStringLiteral("send_failed") });
    ASSERT_EQ(notifier.posts().size(), 1);
    EXPECT_EQ(notifier.posts()[0].id, QStringLiteral("hold-") + draft.id + QStringLiteral("-send_failed"));
    EXPECT_EQ(notifier.posts()[0].body,
        QStringLiteral("Ana: Sending kept failing. Open Zarvo to send it now or reschedule."));

    pass(*controller, kNoon.addSecs(180)); // fourth failure: no second notice
    EXPECT_EQ(sends.calls.size(), 4);
    EXPECT_EQ(notifier.posts().size(), 1);

    // The hold for failed sends does not block later passes, unlike a missing approval. A success
    // clears the count, so a later failure would start again from one.
    pass(*controller, kNoon.addSecs(240)); // then it goes through
    EXPECT_EQ(sends.calls.size(), 5);
    EXPECT_TRUE(onDisk(draft.id).sent_at);
    EXPECT_EQ(controller->failureCount(draft.id), 0);
    EXPECT_EQ(postsWithPrefix(QStringLiteral("sent-")).size(), 1);
}

// What the views show of a schedule is the controller's own judgement: a failure of an earlier
// run or a reason a client wrote into the file is not repeated, and quiet hours ahead are named
// beside the approval still missing.
TEST_F(ScheduledSendControllerTest, TheViewsAreToldOnlyWhatTheControllerJudges)
{
    settings->setQuietHoursEnabled(true);
    settings->setQuietStartMinute(1320);
    settings->setQuietEndMinute(420);
    // Due at 23:00, inside the window from 22:00 to 07:00, although the question below is asked at
    // noon. It is the scheduled time that brings up the quiet hours reason.
    const Draft tonight = stage(local(10, 23, 0), /*approve=*/false, QStringLiteral("Bo"));
    Draft claimed = onDisk(tonight.id);
    // This controller has seen no failed send, so the reason planted here must not turn up in its
    // answer.
    claimed.schedule_hold_reason = QStringLiteral("send_failed");
    ASSERT_TRUE(store->writeDraft(claimed));
    store->reload();
    auto controller = makeController();
    const Draft shown = onDisk(tonight.id);
    EXPECT_FALSE(controller->scheduleApproved(shown));
    // The lists are compared in order, so the missing approval has to come before the quiet hours.
    EXPECT_EQ(controller->holdReasons(shown, false, local(10, 12, 0)),
        QStringList({ QStringLiteral("needs_approval"), QStringLiteral("quiet_hours") }));

    // 18:00 is outside the window and the draft is approved, so nothing stands in its way and the
    // list is empty.
    const Draft approved = stage(local(10, 18, 0));
    EXPECT_TRUE(controller->scheduleApproved(onDisk(approved.id)));
    EXPECT_EQ(controller->holdReasons(onDisk(approved.id), true, local(10, 12, 0)), QStringList());
}

// A due draft whose own delivery record names its text as unclear (a send ended while the text
// was out) would only be refused: it is held once, with its notice, and never handed to the send
// road, pass after pass; the hold keeps the record the application's own.
TEST_F(ScheduledSendControllerTest, ADraftWhoseDeliveryIsUnclearIsHeldNotTriedAgain)
{
    const Draft draft = stage(kNoon.addSecs(-60));
    DraftDeliveryProgress record;
    // Marks the body as the part whose delivery is not known to have succeeded or failed; sending
    // it again could deliver it twice.
    record.ambiguous_part = QStringLiteral("body");
    const QString path = store->imessageDir() + QLatin1Char('/') + draft.id + QStringLiteral(".json");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The ordered JSON type keeps the keys in their place, so the file differs from the
        // store's own only in the added record and in formatting.
        auto object = nlohmann::ordered_json::parse(file.readAll().toStdString());
        file.close();
        // The record is sealed for this very draft with the same approvals object the store uses,
        // so the store can recognise it as the application's own.
        object["delivery_progress"] = IMessageDeliveryPlan::progressJson(
            DeliveryRecordAuthenticator(approvals).sealed(onDisk(draft.id), record));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The bytes are certain to be on disk only when the QFile closes at the end of this block,
        // which is why the reload comes after it.
        file.write(QByteArray::fromStdString(object.dump(2)));
    }
    store->reload();
    auto controller = makeController();

    pass(*controller, kNoon);
    pass(*controller, kNoon.addSecs(60));
    pass(*controller, kNoon.addSecs(120));

    EXPECT_TRUE(sends.calls.isEmpty());
    EXPECT_EQ(onDisk(draft.id).schedule_hold_reason, QStringLiteral("send_failed"));
    EXPECT_EQ(notifier.posts().size(), 1);
    // Holding the draft rewrote its file. The record must still be accepted afterwards, or the
    // next pass would no longer see the delivery as unclear.
    EXPECT_EQ(store->deliveryStanding(onDisk(draft.id)).kind, DraftDeliveryStanding::Kind::Unclear);
}

TEST_F(ScheduledSendControllerTest, FailureCountsStartAfreshAtEachLaunch)
{
    const Draft draft = stage(kNoon.addSecs(-60));
    for (int i = 0; i < 4; ++i)
        sends.script.append(SendResult::failure(QStringLiteral("timeout"), 20000));
    {
        // The inner block ends the first controller before the second is made, as quitting the
        // application would.
        auto first = makeController();
        pass(*first, kNoon);
        pass(*first, kNoon.addSecs(60));
    }
    auto second = makeController();
    pass(*second, kNoon.addSecs(120));
    pass(*second, kNoon.addSecs(180));
    // Four sends have failed in all, but this controller saw two of them. Had the count carried
    // over, the third failure would have posted a hold notice.
    EXPECT_EQ(second->failureCount(draft.id), 2);
    EXPECT_TRUE(notifier.posts().isEmpty());
}

TEST_F(ScheduledSendControllerTest, TheMarkerStopsASecondSendAfterARestart)
{
    const Draft draft = stage(kNoon.addSecs(-60));
    // Taken before the send, so writing it back later undoes the sent mark in the file.
    const Draft pendingCopy = onDisk(draft.id);
    {
        auto first = makeController();
        pass(*first, kNoon);
        ASSERT_EQ(sends.calls.size(), 1);
    }
    // The file still shows the draft unsent (say both mark-sent writes were lost).
    ASSERT_TRUE(store->writeDraft(pendingCopy));
    store->reload();
    ASSERT_FALSE(onDisk(draft.id).sent_at);

    auto second = makeController();
    // The id comes from the marker file, read while the controller was built; nothing else still
    // says that this draft went out.
    EXPECT_TRUE(second->sentMarkers().contains(draft.id));
    pass(*second, kNoon.addSecs(60));
    pass(*second, kNoon.addSecs(3600));
    EXPECT_EQ(sends.calls.size(), 1);
}

TEST_F(ScheduledSendControllerTest, ADamagedMarkerFileIsKeptAsideAndWhatItStillHoldsStopsASend)
{
    // Each file names the due draft (unsent on disk, so only its marker stops a second send).
    const struct {
        const char *before; // written before the id
        const char *after; // written after it
        // True where the id can still be recovered as a string directly inside the outer array.
        // Ids nested deeper, inside an object or without any array are not taken.
        bool idReadable;
    } cases[] = {
        { "[\"", "\",\"half", true }, // cut while writing
        { "[\"", "\", 7, null]", true }, { "[\"", "\"]]", true }, { "[[\"", "\"]]", false },
        { "{\"ids\":[\"", "\"]}", false }, { "", "", false }, // the id alone, not JSON
    };
    const QString folder = QFileInfo(options.markersPath).path();
    // The marker file is written by hand before any draft is staged, and opening a QFile does not
    // create missing folders.
    QDir().mkpath(folder);
    for (const auto &c : cases) {
        const Draft draft = stage(kNoon.addSecs(-60));
        // For the first case this yields an array with the whole id, followed by a second string
        // that breaks off after \"half\".
        const QByteArray damaged = QByteArray(c.before) + draft.id.toUtf8() + c.after;
        SCOPED_TRACE(damaged.toStdString());
        {
            QFile file(options.markersPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
        }
        auto controller = makeController();
        EXPECT_EQ(controller->sentMarkers().contains(draft.id), c.idReadable);
        // The recorded calls add up over the cases, so each case compares with the count at its
        // own start.
        const qsizetype before = sends.calls.size();
        pass(*controller, kNoon);
        // A recovered id prevents the send. Without one the controller has no sign of an earlier
        // send, and the unsent draft goes out as usual.
        EXPECT_EQ(sends.calls.size(), before + (c.idReadable ? 0 : 1));
        if (c.idReadable) {
            // Nothing sent and nothing written; settle the draft so later cases do not send it.
            ASSERT_TRUE(store->markSent(draft.id, kNoon, QStringLiteral("iMessage")));
            continue;
        }

        // The send's marker went into a fresh file; the damaged one is kept beside it as it was.
        EXPECT_EQ(markerBytes(), QByteArray("[\"") + draft.id.toUtf8() + "\"]");
        const QStringList aside = QDir(folder).entryList({ QStringLiteral("scheduled-sent.json.corrupt-*") });
        ASSERT_EQ(aside.size(), 1);
        QFile kept(QDir(folder).filePath(aside.front()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged);
        // The search above expects exactly one file set aside, so this case's copy must be gone
        // before the next case adds its own.
        kept.remove();
    }
}

TEST_F(ScheduledSendControllerTest, IdsReadFromADamagedFileGoIntoTheNextOne)
{
    // Overdue and approved, so it would be sent in the pass below if its id were not recovered
    // from the damaged file.
    const Draft held = stage(kNoon.addSecs(-120));
    const Draft due = stage(kNoon.addSecs(3600));
    const QString folder = QFileInfo(options.markersPath).path();
    QDir().mkpath(folder);
    {
        QFile file(options.markersPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The first id is complete, the second string has no end: the file counts as damaged but
        // still yields one id.
        file.write("[\"" + held.id.toUtf8() + "\",\"cut");
    }
    auto controller = makeController();
    // The pass runs at the exact scheduled time of the second draft, which already counts as due.
    // The single call is for that draft.
    pass(*controller, kNoon.addSecs(3600));
    ASSERT_EQ(sends.calls.size(), 1);
    // The new file joins the recovered id with the one just sent. Dropping the recovered id would
    // allow a second send after the next restart.
    EXPECT_EQ(ScheduledSentMarkers::read(options.markersPath), (QSet<QString> { held.id, due.id }));
    EXPECT_FALSE(ScheduledSentMarkers::readContents(options.markersPath).damaged);
    EXPECT_EQ(QDir(folder).entryList({ QStringLiteral("scheduled-sent.json.corrupt-*") }).size(), 1);
}

TEST(ScheduledSentMarkers, WhatIsNotAWholeArrayOfIdsIsDamaged)
{
    TempHome home;
    const QString path = home.file(QStringLiteral("scheduled-sent.json"));
    const struct {
        // No file and an empty file differ: the first is the normal state before any send, the
        // second is damaged because it is not a JSON array.
        const char *bytes; // nullptr: no file
        // The ids that can still be read, even from a damaged file. They form a set, so \"a\"
        // listed twice counts once and is no damage.
        QSet<QString> ids;
        bool damaged;
    } cases[] = {
        { nullptr, {}, false },
        { "[]", {}, false },
        { "[\"a\",\"b\",\"a\"]", { QStringLiteral("a"), QStringLiteral("b") }, false },
        { "", {}, true },
        { "\"a\"", {}, true },
        { "[\"a\",{\"b\":\"c\"},\"d\"]", { QStringLiteral("a"), QStringLiteral("d") }, true },
        { "[\"a\",\"b", { QStringLiteral("a") }, true },
        { "[\"a\"] x", { QStringLiteral("a") }, true },
    };
    for (const auto &c : cases) {
        // Clears what the case before left behind; the case without a file depends on it.
        QFile::remove(path);
        if (c.bytes) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        const auto contents = ScheduledSentMarkers::readContents(path);
        EXPECT_EQ(contents.ids, c.ids) << (c.bytes ? c.bytes : "(none)");
        EXPECT_EQ(contents.damaged, c.damaged) << (c.bytes ? c.bytes : "(none)");
    }

    // A folder in the file's place cannot be read: it is moved aside, not replaced blindly.
    QFile::remove(path);
    // Creates a directory under the marker file's own name, with a child in it that shows later
    // whether the contents survived.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    EXPECT_TRUE(ScheduledSentMarkers::readContents(path).damaged);
    ASSERT_TRUE(ScheduledSentMarkers::write(path, { QStringLiteral("x") }, kNoon));
    EXPECT_EQ(ScheduledSentMarkers::read(path), QSet<QString> { QStringLiteral("x") });
    const QStringList aside
        = QDir(home.path()).entryList({ QStringLiteral("scheduled-sent.json.corrupt-*") });
    ASSERT_EQ(aside.size(), 1);
    // The child is found under the new name, so the folder was moved whole and not emptied or
    // deleted.
    EXPECT_TRUE(QFileInfo::exists(home.file(aside.front() + QStringLiteral("/inside"))));
}

TEST_F(ScheduledSendControllerTest, MarkersOfDraftsThatAreGoneAreDropped)
{
    QDir().mkpath(QFileInfo(options.markersPath).path());
    {
        QFile file(options.markersPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[\"gone-1\",\"gone-2\"]");
    }
    const Draft a = stage(kNoon.addSecs(-120));
    const Draft b = stage(kNoon.addSecs(-60));
    auto controller = makeController();
    // Building the controller drops nothing: both old ids are still there until a pass compares
    // them with the drafts.
    EXPECT_EQ(controller->sentMarkers().size(), 2);
    pass(*controller, kNoon);
    // No draft in the complete listing has the two old ids, so they go, while the ids just sent
    // stay. The file must show the same, or the old ids would return after a restart.
    EXPECT_EQ(controller->sentMarkers(), (QSet<QString> { a.id, b.id }));
    EXPECT_EQ(ScheduledSentMarkers::read(options.markersPath), (QSet<QString> { a.id, b.id }));
}

TEST_F(ScheduledSendControllerTest, MarkersAreKeptWhileTheDraftListingIsIncomplete)
{
    QDir().mkpath(QFileInfo(options.markersPath).path());
    {
        QFile file(options.markersPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[\"elsewhere-1\"]");
    }
    // Once the WhatsApp folder is read, make it unlistable: the next load reports an error and
    // lists only the iMessage drafts.
    ASSERT_TRUE(store->createWhatsAppDraft(
        QStringLiteral("15550100@s.whatsapp.net"), QStringLiteral("Bo"), QStringLiteral("hi")));
    const QString whatsappDir = home.file(QStringLiteral(".pelta-mcp/drafts"));
    // The folder is replaced by a plain file of the same name. Listing it then fails whatever
    // rights the test runs with, which changed permission bits would not ensure for root.
    ASSERT_TRUE(QDir(whatsappDir).removeRecursively());
    {
        QFile blocker(whatsappDir);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const Draft a = stage(kNoon.addSecs(-60));
    store->reload();
    // Without a reported error the listing would count as complete and the test would check
    // nothing new.
    ASSERT_TRUE(store->lastRefreshError());
    auto controller = makeController();
    pass(*controller, kNoon);
    // The unknown id may belong to a draft in the folder that could not be listed. Dropping it
    // could let that draft go out twice, so it is kept, in memory and in the file.
    EXPECT_EQ(controller->sentMarkers(), (QSet<QString> { QStringLiteral("elsewhere-1"), a.id }));
    EXPECT_EQ(ScheduledSentMarkers::read(options.markersPath),
        (QSet<QString> { QStringLiteral("elsewhere-1"), a.id }));
}

TEST_F(ScheduledSendControllerTest, TheMarkerFolderIsNeverCreated)
{
    // Has to be set before makeController(), which hands the options over.
    options.markersPath = home.file(QStringLiteral("no-such-folder/scheduled-sent.json"));
    const Draft draft = stage(kNoon.addSecs(-60));
    const Draft pendingCopy = onDisk(draft.id);
    auto controller = makeController();
    pass(*controller, kNoon);
    ASSERT_EQ(sends.calls.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("no-such-folder"))));

    // The marker still holds for the rest of the run.
    ASSERT_TRUE(store->writeDraft(pendingCopy));
    store->reload();
    // The file shows the draft unsent again and no marker could be written, so only the id kept in
    // the controller's memory prevents a second send.
    pass(*controller, kNoon.addSecs(60));
    EXPECT_EQ(sends.calls.size(), 1);
}

TEST_F(ScheduledSendControllerTest, ASentWhatsAppDraftIsNotMarkedByTheControllerButReloaded)
{
    auto created = store->createWhatsAppDraft(QStringLiteral("4915112345678@s.whatsapp.net"),
        QStringLiteral("Lena"), QStringLiteral("Running late"), kNoon.addSecs(-60), true);
    ASSERT_TRUE(created);
    const Draft draft = *created.value;
    auto controller = makeController();
    pass(*controller, kNoon);
    ASSERT_EQ(sends.calls.size(), 1);
    // The fake send writes nothing to the draft and the controller leaves this platform's file
    // alone, so it still shows the draft as unsent. For iMessage drafts the controller does set
    // the mark.
    EXPECT_FALSE(onDisk(draft.id).sent_at);
    EXPECT_TRUE(controller->sentMarkers().contains(draft.id));
    EXPECT_EQ(postsWithPrefix(QStringLiteral("sent-")).size(), 1);
    // With the file still unsent, it is the marker that keeps this pass from sending again.
    pass(*controller, kNoon.addSecs(60));
    EXPECT_EQ(sends.calls.size(), 1);
}

TEST_F(ScheduledSendControllerTest, ADraftWhoseSendIsRunningIsNotPickedUpAgain)
{
    const Draft draft = stage(kNoon.addSecs(-60));
    sends.holdOpen = true;
    auto controller = makeController();
    pass(*controller, kNoon);
    // The draft is still due and unsent on disk, and no marker of success exists while the send is
    // open; being listed in inFlight() is what keeps it back.
    pass(*controller, kNoon.addSecs(60));
    EXPECT_EQ(sends.calls.size(), 1);
    EXPECT_TRUE(controller->inFlight().contains(draft.id));

    // The result has to be added before finish(), since a finished promise takes no more results.
    sends.open[0]->addResult(SendResult::success(QStringLiteral("iMessage"), 40));
    sends.open[0]->finish();
    ASSERT_TRUE(eventually([&] { return finished == 1; }));
    EXPECT_TRUE(controller->inFlight().isEmpty());
    // The fake would have answered SMS by default, so this value shows that the service is taken
    // from the result that arrived late.
    EXPECT_EQ(onDisk(draft.id).send_service, QStringLiteral("iMessage"));
}

TEST_F(ScheduledSendControllerTest, ASendThatEndsWithoutAResultCountsAsAFailure)
{
    const Draft draft = stage(kNoon.addSecs(-60));
    sends.holdOpen = true;
    auto controller = makeController();
    pass(*controller, kNoon);
    // Cancelling and then finishing gives a future that is finished but holds no result. Asking it
    // for one would not be valid, so the controller has to notice the absence and still clear the
    // draft from inFlight().
    sends.open[0]->future().cancel();
    sends.open[0]->finish();
    ASSERT_TRUE(eventually([&] { return finished == 1; }));
    EXPECT_EQ(controller->failureCount(draft.id), 1);
    EXPECT_FALSE(onDisk(draft.id).sent_at);
    EXPECT_TRUE(controller->inFlight().isEmpty());
}

TEST_F(ScheduledSendControllerTest, WakingFromSleepRunsAPass)
{
    auto controller = makeController();
    controller->start();
    // Staged after start(), so the starting pass cannot have covered it. The virtual clock is not
    // run in this test, which leaves the wake-up as the cause of the send.
    const Draft draft = stage(kNoon.addSecs(-1));
    // True announces that the system is about to sleep; no pass may start from that.
    controller->resumeWatcher().handlePrepareForSleep(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sends.calls.isEmpty());
    // False reports that the system is awake again, and this alone brings the pass.
    controller->resumeWatcher().handlePrepareForSleep(false);
    ASSERT_TRUE(eventually([&] { return finished == 1; }));
    EXPECT_EQ(sends.calls.size(), 1);
}

// A draft goes out at its time, not at the next minute: one staged already due goes at once,
// one due in twenty seconds goes then, and a send that fails is not tried again before the
// minute timer, however often the drafts change.
TEST_F(ScheduledSendControllerTest, ADraftGoesOutAtItsTimeNotAtTheNextMinute)
{
    auto controller = makeController();
    controller->start();
    // Moves off the minute timer's starting point: the clock now reads 12:00:01, while the timer
    // has been counting since 12:00:00.
    scheduler.advance(1000);

    const Draft now = stage(scheduler.now().addSecs(-1));
    const Draft soon = stage(scheduler.now().addSecs(20), true, QStringLiteral("Bo"));
    const Draft unapproved = stage(scheduler.now().addSecs(-1), false, QStringLiteral("Cy"));
    // The store takes in new drafts asynchronously, and the controller can plan for them only once
    // they are listed.
    ASSERT_TRUE(eventually([&] { return store->drafts().size() == 3; }));
    scheduler.runDue();
    ASSERT_TRUE(eventually([&] { return finished == 1; }));
    ASSERT_EQ(sends.calls.size(), 1);
    EXPECT_EQ(sends.calls[0].id, now.id);

    // The second draft is due at 12:00:21. This step stops at 12:00:20, one second short, and the
    // next one reaches it, long before the minute timer at 12:01:00.
    scheduler.advance(19 * 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(sends.calls.size(), 1);
    scheduler.advance(1000);
    ASSERT_TRUE(eventually([&] { return finished == 2; }));
    ASSERT_EQ(sends.calls.size(), 2);
    EXPECT_EQ(sends.calls[1].id, soon.id);
    EXPECT_EQ(onDisk(unapproved.id).schedule_hold_reason, QStringLiteral("needs_approval"));

    // A single failure, so the retry after the minute timer finds the script empty and succeeds.
    sends.script = { SendResult::failure(QStringLiteral("No network."), 0) };
    const Draft failing = stage(scheduler.now().addSecs(-1), true, QStringLiteral("Di"));
    ASSERT_TRUE(eventually([&] { return store->drafts().size() == 4; }));
    scheduler.runDue();
    ASSERT_TRUE(eventually([&] { return finished == 3; }));
    ASSERT_EQ(sends.calls.size(), 3);
    // The failed draft remains overdue while the store is refreshed three times. If each refresh
    // led to a send of whatever is due, the draft would be tried every second.
    for (int i = 0; i < 3; ++i) {
        store->refresh();
        scheduler.advance(1000);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(sends.calls.size(), 3);
    // A full interval is sure to contain one tick of the minute timer, wherever the clock stands
    // within the minute.
    scheduler.advance(ScheduledSendController::kCheckIntervalMs);
    ASSERT_TRUE(eventually([&] { return sends.calls.size() == 4; }));
    EXPECT_EQ(sends.calls[3].id, failing.id);
}

} // namespace

namespace {

TEST(SystemResumeWatcherTest, ReportsOnlyTheWakingEdgeAndNeedsABus)
{
    SystemResumeWatcher watcher;
    int resumes = 0;
    QObject::connect(&watcher, &SystemResumeWatcher::resumed, [&] { ++resumes; });
    // Going to sleep emits nothing, so the single resume counted below comes from the second call.
    watcher.handlePrepareForSleep(true);
    watcher.handlePrepareForSleep(false);
    EXPECT_EQ(resumes, 1);
    // No connection was ever opened under this name, so the object is not connected and the
    // watcher must report that it cannot listen.
    EXPECT_FALSE(watcher.watchLogind(QDBusConnection(QStringLiteral("zarvo-no-such-connection"))));
}

} // namespace

namespace {

// Started before the store has loaded, the controller sends nothing from the empty list and
// keeps the markers of drafts it cannot see yet; the first load brings the pass.
TEST_F(ScheduledSendControllerTest, ThePassAtStartWaitsForTheFirstLoad)
{
    // The fixture's store serves here to write the draft files; the controller under test gets a
    // second store over the same home.
    const Draft due = stage(kNoon.addSecs(-5 * 60));
    const Draft earlier = stage(kNoon.addSecs(3600));
    // Written before the controller is built, which is when the markers are read.
    ScheduledSentMarkers::write(options.markersPath, { earlier.id }, kNoon);
    // Deliberately not waited for: the controller has to meet a store whose list is still empty
    // because nothing has been loaded.
    DraftStore fresh(scheduler, approvals, processes, home.path());
    ScheduledSendController controller(
        fresh, *settings, approvals, notifier, scheduler, sends.function(), options);
    QObject::connect(&controller, &ScheduledSendController::sendFinished, [this] { ++finished; });
    controller.start();
    // An explicit pass before the load must do nothing either. Taking the empty list at face value
    // would make the marked draft look deleted and drop its marker.
    controller.checkDue(kNoon);
    EXPECT_TRUE(sends.calls.isEmpty());
    // The test asks for no further pass; the send that ends this wait comes from the store
    // finishing its load.
    ASSERT_TRUE(eventually([&] { return finished == 1; }));
    ASSERT_EQ(sends.calls.size(), 1);
    EXPECT_EQ(sends.calls[0].id, due.id);
    EXPECT_TRUE(controller.sentMarkers().contains(earlier.id));
}

} // namespace
