/*
 * Drives a pairing model through its phases with a fake service control and a virtual clock, while
 * real session objects act as the subscription. The fixture's factory records every session it
 * makes, and the tests emit events on the newest one, so no service has to answer. Each test opens
 * a fresh model, which first reads the recovery marker, then moves it by user actions, status
 * changes and events. Countdown and dismissal follow the virtual clock, but marker reading, socket
 * failure and the reset finish on the real event loop, which is why those steps are polled.
 */
#include "support/Eventually.h"
#include "support/FakeWhatsAppServiceControl.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"
#include "whatsapppairing/WhatsAppPairingModel.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zarvo;
using Phase = WhatsAppPairingModel::Phase;
using Event = WhatsAppQRSession::Event;
using Status = WhatsAppServiceControl::Status;

namespace {

// Member order matters: folder is built from home, and model comes last so that it is destroyed
// before the control, scheduler and dependencies it was given.
class PairingModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs each time the model asks for a session, so sessionsGiveUp is read then and not at
        // SetUp. The socket path is in the temporary home. A wait of 3,600,000 ms, one hour, keeps
        // a session quietly waiting for the whole test, while 0 makes it give up at once. The
        // caller owns the session and the list only watches it.
        deps.makeSession = [this] {
            WhatsAppQRSession::Options options;
            options.socketPath = home.file(QStringLiteral("no-service.sock"));
            options.socketWaitMs = sessionsGiveUp ? 0 : 3'600'000;
            auto session = std::make_unique<WhatsAppQRSession>(options);
            sessions.append(session.get());
            return session;
        };
        // Reads the member on each call, so a test can change the marker between two open() calls
        // without rebuilding the dependencies.
        deps.readMarker = [this] { return marker; };
        deps.reset.folder = folder;
        deps.reset.call.socketPath = home.file(QStringLiteral("no-service.sock"));
        deps.reset.systemLog = [](const QString &) {};
    }
    void TearDown() override
    {
        // The model goes first, while everything it refers to still exists. Objects released with
        // deleteLater would otherwise wait for an event loop that the finished test no longer
        // runs, so their deletion is forced here.
        model.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Builds a model, shows it and waits for the marker check to end. The phase stays
    // CheckingSentinel until appear() has run and the answer has come back, hence the polling.
    // Calling it again replaces the previous model, but control, scheduler and sessions carry
    // over, so tests clear what they want to count afresh.
    void open(Phase expected)
    {
        model = std::make_unique<WhatsAppPairingModel>(control, scheduler, deps);
        EXPECT_EQ(model->phase(), Phase::CheckingSentinel);
        model->appear();
        ASSERT_TRUE(eventually([&] { return model->phase() != Phase::CheckingSentinel; }, 20000));
        EXPECT_EQ(model->phase(), expected);
    }
    // Opens the window with the service running and subscribes.
    void subscribed()
    {
        // Running is set before the model exists, so beginPairing() can go straight to
        // Subscribing. The count below expects exactly one session, so a test that calls this
        // again must clear the list first.
        control.setStatus(Status::Running);
        open(Phase::AwaitingUserReady);
        model->beginPairing();
        ASSERT_EQ(model->phase(), Phase::Subscribing);
        ASSERT_EQ(sessions.size(), 1);
    }
    // Speaks for the service on the newest session. The tests check the phase right after this
    // call, so the model has to react during the emit.
    void deliver(const Event &event) { emit sessions.last()->eventReceived(event); }
    bool current(WhatsAppQRSession *session) const
    {
        return !sessions.isEmpty() && sessions.last() == session;
    }

    TempHome home;
    QString folder = home.mkdir(QStringLiteral(".pelta-mcp"));
    FakeWhatsAppServiceControl control;
    VirtualScheduler scheduler;
    WhatsAppPairingModel::Dependencies deps;
    // Empty means that no recovery is needed and the instructions are shown; a value leads to the
    // recovery screen.
    std::optional<WhatsAppRecoveryState> marker;
    bool sessionsGiveUp = false;
    // QPointer entries turn null when a session is deleted, but stay in the list. The size
    // therefore counts sessions made, and a null entry shows that one has ended.
    QList<QPointer<WhatsAppQRSession>> sessions;
    std::unique_ptr<WhatsAppPairingModel> model;
};

TEST_F(PairingModelTest, TheMarkerDecidesTheFirstScreen)
{
    open(Phase::AwaitingUserReady);
    EXPECT_TRUE(sessions.isEmpty());

    marker = WhatsAppRecoveryState { WhatsAppRecoveryReason::SessionUnreadable, QStringLiteral("bad key") };
    open(Phase::LoggedOutRecovery);
    EXPECT_EQ(model->recoveryTitle(), QStringLiteral("Sign-in expired"));
    EXPECT_TRUE(model->recoveryCopy().startsWith(
        QStringLiteral("The saved WhatsApp login on this computer can't be read")));

    // A default state, with no reason or detail given, reads as an unlinked computer and not as an
    // unreadable login.
    marker = WhatsAppRecoveryState {};
    open(Phase::LoggedOutRecovery);
    EXPECT_EQ(model->recoveryTitle(), QStringLiteral("Disconnected"));
    EXPECT_TRUE(model->recoveryCopy().startsWith(QStringLiteral("WhatsApp unlinked this computer")));
    model->beginPairing();
    EXPECT_EQ(model->phase(), Phase::LoggedOutRecovery) << "no instructions on the recovery screen";
}

TEST_F(PairingModelTest, ReadyToScanStartsTheServiceOnlyWhenItIsNotRunning)
{
    subscribed();
    EXPECT_TRUE(control.calls.isEmpty()) << "a running service is not started again";

    // Clearing both lists makes the later checks count only what the second model does; the first
    // one has already added a session.
    sessions.clear();
    control.calls.clear();
    control.setStatus(Status::Idle);
    open(Phase::AwaitingUserReady);
    model->beginPairing();
    EXPECT_EQ(model->phase(), Phase::StartingDaemon);
    EXPECT_EQ(control.calls, QStringList { QStringLiteral("start") });
    // None of these ends the wait. Stopped counts as harmless here because no reason was given
    // with it; with a reason it becomes an error.
    for (const Status ignored : { Status::Starting, Status::BackingOff, Status::Stopped, Status::Idle })
        control.setStatus(ignored);
    EXPECT_EQ(model->phase(), Phase::StartingDaemon);
    EXPECT_TRUE(sessions.isEmpty());
    control.setStatus(Status::Running);
    EXPECT_EQ(model->phase(), Phase::Subscribing);
    EXPECT_EQ(sessions.size(), 1);

    // A crash loop while starting ends in the error; a status change elsewhere is ignored.
    sessions.clear();
    control.setStatus(Status::Idle);
    open(Phase::AwaitingUserReady);
    model->beginPairing();
    control.setStatus(Status::CrashLooping);
    EXPECT_EQ(model->phase(), Phase::Error);
    EXPECT_EQ(model->errorMessage(), WhatsAppPairingModel::kCrashLooping);
    // Error is final for status changes: a service that recovers later must not open a
    // subscription behind the error screen.
    control.setStatus(Status::Running);
    EXPECT_EQ(model->phase(), Phase::Error);
    EXPECT_TRUE(sessions.isEmpty());
}

TEST_F(PairingModelTest, AStartThatGoesNowhereSaysWhyInsteadOfStartingForEver)
{
    // No program to run: the status never moves, the reason is there at once.
    control.startFailure = QStringLiteral("the service isn't installed");
    open(Phase::AwaitingUserReady);
    model->beginPairing();
    EXPECT_EQ(model->phase(), Phase::Error);
    EXPECT_EQ(model->errorMessage(), QStringLiteral("the service isn't installed"));
    EXPECT_TRUE(sessions.isEmpty());

    // Refused while starting (the kill switch): the stop comes with its reason.
    control.startFailure.clear();
    control.setStatus(Status::Idle);
    open(Phase::AwaitingUserReady);
    model->beginPairing();
    ASSERT_EQ(model->phase(), Phase::StartingDaemon);
    // The reason is set before the status so that it is already there when Stopped reaches the
    // model.
    control.setNotRunningReason(QStringLiteral("switched off"));
    control.setStatus(Status::Stopped);
    EXPECT_EQ(model->phase(), Phase::Error);
    EXPECT_EQ(model->errorMessage(), QStringLiteral("switched off"));
}

TEST_F(PairingModelTest, SubscriptionEventsMoveThePhases)
{
    // One event and the state expected right after it. The text is compared only in AwaitingScan
    // and Error, so steps with other phases leave it empty.
    struct Step {
        Event event;
        Phase phase;
        QString text = {}; // the code or the error message afterwards
    };
    struct Case {
        const char *name;
        QList<Step> steps;
    };
    const QString other = QStringLiteral("daemon RPC error -32010: not paired");
    // The rules behind the rows: an unknown state such as "odd" changes neither phase nor code, a
    // newer code replaces the old one without leaving AwaitingScan, a late subscribe reply must
    // not pull the screen back to AwaitingFirstQR, and service error text is shown unchanged.
    const QList<Case> cases = {
        { "the usual road",
            { { Event::subscribed(QStringLiteral("s1")), Phase::AwaitingFirstQR },
                { Event::qrUpdate(QStringLiteral("QR-1")), Phase::AwaitingScan, QStringLiteral("QR-1") },
                { Event::stateUpdate(QStringLiteral("odd")), Phase::AwaitingScan, QStringLiteral("QR-1") },
                { Event::qrUpdate(QStringLiteral("QR-2")), Phase::AwaitingScan, QStringLiteral("QR-2") },
                { Event::stateUpdate(QStringLiteral("connecting")), Phase::PairingHandshake },
                { Event::stateUpdate(QStringLiteral("connected")), Phase::Connected } } },
        { "a code before the subscribe reply",
            { { Event::qrUpdate(QStringLiteral("QR-1")), Phase::AwaitingScan, QStringLiteral("QR-1") },
                { Event::subscribed(QStringLiteral("late")), Phase::AwaitingScan,
                    QStringLiteral("QR-1") } } },
        { "connecting without a code",
            { { Event::stateUpdate(QStringLiteral("connecting")), Phase::PairingHandshake } } },
        { "the connection drops while finishing",
            { { Event::qrUpdate(QStringLiteral("QR-1")), Phase::AwaitingScan, QStringLiteral("QR-1") },
                { Event::stateUpdate(QStringLiteral("connecting")), Phase::PairingHandshake },
                { Event::closed(), Phase::Error, WhatsAppPairingModel::kConnectionDropped } } },
        { "an error from the service", { { Event::error(other), Phase::Error, other } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sessions.clear();
        subscribed();
        for (const Step &step : c.steps) {
            deliver(step.event);
            EXPECT_EQ(model->phase(), step.phase);
            if (step.phase == Phase::AwaitingScan) {
                EXPECT_EQ(model->qrPayload(), step.text);
            }
            if (step.phase == Phase::Error) {
                EXPECT_EQ(model->errorMessage(), step.text);
            }
        }
        EXPECT_EQ(sessions.size(), 1) << "one subscription however the phases moved";
        // An ended session may only be marked for deletion so far; flushing makes the null check
        // below meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool stillSubscribed = WhatsAppPairingModel::isSubscriptionPhase(model->phase());
        // The expected result comes from the phase each case ends in. A case ending in Error, for
        // example, must leave a null pointer.
        EXPECT_EQ(!sessions.last().isNull(), stillSubscribed)
            << "the session ends with the subscription phases";
    }
}

TEST_F(PairingModelTest, ConnectedClosesTheWindowAfterOneAndAHalfSecondsAndIgnoresALateClose)
{
    subscribed();
    // Kept so that the close can be sent on the same session after Connected. No event loop runs
    // in between, so a deferred deletion cannot have taken effect yet.
    WhatsAppQRSession *session = sessions.last();
    deliver(Event::stateUpdate(QStringLiteral("connected")));
    ASSERT_EQ(model->phase(), Phase::Connected);
    emit session->eventReceived(Event::closed());
    EXPECT_EQ(model->phase(), Phase::Connected);
    QSignalSpy dismissed(model.get(), &WhatsAppPairingModel::dismissRequested);
    // 1499 ms is just short of the 1500 ms delay, and the next millisecond reaches it. The long
    // advance afterwards shows that the request is not repeated.
    scheduler.advance(1499);
    EXPECT_EQ(dismissed.count(), 0);
    scheduler.advance(1);
    EXPECT_EQ(dismissed.count(), 1);
    scheduler.advance(10'000);
    EXPECT_EQ(dismissed.count(), 1);
}

TEST_F(PairingModelTest, TheCountdownRunsOnTheTickAndANewCodeRestartsIt)
{
    subscribed();
    deliver(Event::qrUpdate(QStringLiteral("QR-1")));
    EXPECT_DOUBLE_EQ(model->countdownFraction(), 1.0);
    EXPECT_EQ(model->countdownSeconds(), 20);
    EXPECT_FALSE(model->qrImage().isNull());
    EXPECT_FALSE(model->qrRenderFailed());

    QSignalSpy ticks(model.get(), &WhatsAppPairingModel::countdownChanged);
    scheduler.advance(199);
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_DOUBLE_EQ(model->countdownFraction(), 1.0) << "the bar moves only on the tick";
    // Completes the first 200 ms tick: 19.8 of 20 seconds remain, which gives 0.99.
    scheduler.advance(1);
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_DOUBLE_EQ(model->countdownFraction(), 0.99);

    // Brings the total to 5000 ms, so 15 of 20 seconds remain and the fraction is 0.75.
    scheduler.advance(4800);
    EXPECT_DOUBLE_EQ(model->countdownFraction(), 0.75);
    EXPECT_EQ(model->countdownDescription(), QStringLiteral("Pairing code expires in 15 seconds"));
    scheduler.advance(15'600); // 0.6 s past expiry: nothing else happens
    // At 20.6 seconds the plain arithmetic would give -0.03, so fraction and seconds must stop at
    // zero. Expiry alone does not leave AwaitingScan; the next code comes from the service.
    EXPECT_DOUBLE_EQ(model->countdownFraction(), 0.0);
    EXPECT_EQ(model->countdownDescription(), QStringLiteral("Pairing code expires in 0 seconds"));
    EXPECT_EQ(model->phase(), Phase::AwaitingScan);

    const QImage first = model->qrImage();
    deliver(Event::qrUpdate(QStringLiteral("QR-2")));
    EXPECT_EQ(model->countdownSeconds(), 20);
    EXPECT_NE(model->qrImage(), first);
    EXPECT_EQ(sessions.size(), 1);

    // A code that cannot be drawn: the text instead, the countdown still runs.
    deliver(Event::qrUpdate(QString(3000, QLatin1Char('x'))));
    // 3000 lowercase letters need byte mode, and the largest QR code holds 2953 bytes, so
    // rendering has to fail. The phase still moves on as for a drawable code.
    EXPECT_TRUE(model->qrRenderFailed());
    EXPECT_EQ(model->phase(), Phase::AwaitingScan);
    scheduler.advance(10'000);
    EXPECT_EQ(model->countdownSeconds(), 10);
}

TEST_F(PairingModelTest, RetrySubscribesAgainWithoutStartingTheService)
{
    // Must be set before subscribed(), because the factory reads it when the session is made.
    // Subscribing is still seen first, as the failure arrives through the event loop.
    sessionsGiveUp = true; // the service is down: a real session gives up on its socket at once
    subscribed();
    ASSERT_TRUE(eventually([&] { return model->phase() == Phase::Error; }, 20000));
    EXPECT_EQ(model->errorMessage(), WhatsAppQRSession::kServiceDidNotStart);
    model->retry();
    EXPECT_EQ(model->phase(), Phase::Subscribing);
    // The first session keeps its place in the list, so two entries mean that retry made exactly
    // one new session.
    EXPECT_EQ(sessions.size(), 2);
    ASSERT_TRUE(eventually([&] { return model->phase() == Phase::Error; }, 20000));
    EXPECT_EQ(model->errorMessage(), WhatsAppQRSession::kServiceDidNotStart);
    EXPECT_TRUE(control.calls.isEmpty());
}

TEST_F(PairingModelTest, ClosingTheWindowEndsTheSubscription)
{
    subscribed();
    // A code on screen starts the countdown, so closing has both a session and a pending tick to
    // clean up.
    deliver(Event::qrUpdate(QStringLiteral("QR-1")));
    QSignalSpy dismissed(model.get(), &WhatsAppPairingModel::dismissRequested);
    model->windowClosed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sessions.last().isNull());
    EXPECT_EQ(scheduler.pendingCount(), 0) << "no tick left behind";
}

TEST_F(PairingModelTest, TheResetRunsOnceAndSubscribesOrShowsItsFailure)
{
    marker = WhatsAppRecoveryState {};
    open(Phase::LoggedOutRecovery);
    model->acceptReset();
    EXPECT_FALSE(model->resetRunning()) << "nothing runs without the confirmation";
    // Confirmation first.
    model->requestReset();
    EXPECT_TRUE(model->confirmReset());
    // Gives the reset a real file to remove in the folder it was configured with; its absence is
    // checked once the reset has finished.
    QFile session(folder + QStringLiteral("/session.db"));
    ASSERT_TRUE(session.open(QIODevice::WriteOnly));
    session.close();
    control.calls.clear();
    model->acceptReset();
    EXPECT_FALSE(model->confirmReset());
    EXPECT_TRUE(model->resetRunning());
    EXPECT_EQ(model->phase(), Phase::LoggedOutRecovery) << "the screen stays while the reset runs";
    model->requestReset();
    model->acceptReset(); // a second confirmation while one runs does nothing
    // The reset finishes later, through the event loop. Only then can the single stop, the removed
    // file and the new subscription be checked.
    ASSERT_TRUE(eventually([&] { return !model->resetRunning(); }, 20000));
    EXPECT_EQ(control.calls.count(QStringLiteral("stopAndConfirmDead")), 1);
    EXPECT_EQ(model->phase(), Phase::Subscribing);
    EXPECT_FALSE(QFile::exists(session.fileName()));
    EXPECT_TRUE(control.calls.contains(QStringLiteral("start")));

    // The marker is still set, as the reset does not touch the test's copy, so the new model opens
    // on recovery again. This time the stop is not confirmed, and the reset must end in its own
    // error instead of subscribing.
    control.confirmsDead = false;
    open(Phase::LoggedOutRecovery);
    model->requestReset();
    model->acceptReset();
    ASSERT_TRUE(eventually([&] { return !model->resetRunning(); }, 20000));
    EXPECT_EQ(model->phase(), Phase::Error);
    EXPECT_EQ(model->errorMessage(), WhatsAppSessionReset::kCouldNotStop);
}

} // namespace
