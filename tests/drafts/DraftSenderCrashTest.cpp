#include "drafts/DraftSenderFixture.h"

#include "drafts/IMessageDeliveryPlan.h"
#include "platform/FakeProcessInspector.h"
#include "support/Eventually.h"
#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <QProcess>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::drafttest;
using nlohmann::json;

namespace {

// Set in the environment of the helper process: the draft file it sends, and the storage home.
constexpr const char *kChildDraftVariable = "ZARVO_TEST_SENDER_CHILD_DRAFT";
constexpr const char *kChildHomeVariable = "ZARVO_TEST_SENDER_CHILD_HOME";

class DraftSenderCrashTest : public DraftSenderFixture {
public:
    // Starts the helper process on the draft and kills it once its osascript run number `calls`
    // has begun (it hangs there), along with that run. Returns the helper's pid, 0 when the run
    // never began.
    pid_t killDuringRun(const QString &id, size_t calls)
    {
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildDraftVariable, draftPath(id));
        environment.insert(kChildHomeVariable, home.path());
        helper.setProcessEnvironment(environment);
        helper.start(QCoreApplication::applicationFilePath(), {});
        if (!helper.waitForStarted())
            return 0;
        const pid_t child = pid_t(helper.processId());
        const bool started = eventually([&] { return fake.calls().size() == calls; }, 10000);
        const pid_t osascript = started ? pid_t(fake.calls()[calls - 1].value("pid", 0)) : 0;
        helper.kill();
        helper.waitForFinished();
        if (osascript > 0)
            ::kill(-osascript, SIGKILL); // its own process group, orphaned by the helper's death
        EXPECT_TRUE(started) << helper.readAllStandardError().toStdString();
        return started ? child : 0;
    }
};

// A process that dies while its osascript run is out leaves the part named in the draft file and
// its lock file behind. The next send takes the dead owner's lock over, finds the mark and refuses,
// without running anything. The dying sender is this test program started again as a helper (see
// the end of this file), killed while osascript hangs.
TEST_F(DraftSenderCrashTest, SendKilledMidRunLeavesTheMarkAndTheNextSendRefuses)
{
    const Draft reviewed = stage(fields("killed"));
    fake.setScenario({ { "steps", json::array({ { { "hang", true } } }) } });

    const pid_t child = killDuringRun("killed", 1);
    ASSERT_NE(child, 0);
    const nlohmann::ordered_json markWhileOut = recordIn("killed");
    EXPECT_EQ(markWhileOut, progress(0, false, "body"));
    ASSERT_TRUE(lockExists("killed")) << "the dead process never released its lock";
    const auto deadOwner = SendLock::readMeta(lockPath("killed"));
    ASSERT_TRUE(deadOwner);
    EXPECT_EQ(deadOwner->pid, child);

    const SendResult next = sender().send(reviewed);

    EXPECT_EQ(next, SendResult::refusal(IMessageDeliveryPlan::cannotSafelyRetry(QStringLiteral("body"))));
    EXPECT_EQ(fake.calls().size(), 1u) << "nothing ran again";
    EXPECT_EQ(recordIn("killed"), progress(0, false, "body"));
    EXPECT_FALSE(lockExists("killed")) << "the stale lock was taken over and released";
    EXPECT_TRUE(failureLines().empty());
}

// Killed while its second attachment is out, after the first was delivered: the application
// started again (a new sender, store and secret store holding the same device secret) shows the
// second attachment as unclear as soon as it loads the draft and refuses to send anything.
TEST_F(DraftSenderCrashTest, KilledDuringTheSecondAttachmentTheRestartedAppShowsItUnclearAndRefuses)
{
    auto f = fields("killed-second");
    f.attachments = nlohmann::ordered_json::array(
        { snapshot("killed-second", "one"), snapshot("killed-second", "two") });
    (void)stage(f);
    fake.setScenario({ { "steps", json::array({ json::object(), { { "hang", true } } }) } });

    ASSERT_NE(killDuringRun("killed-second", 2), 0);
    ASSERT_EQ(recordIn("killed-second"), progress(1, false, "attachment:1"));

    InMemorySecretStore restartedSecrets;
    holdDeviceSecret(restartedSecrets);
    ApprovalAuthenticator restartedApprovals(restartedSecrets);
    DeliveryRecordLedger restartedRecords;
    VirtualScheduler scheduler(clock.now());
    FakeProcessInspector processes;
    DraftStore store(scheduler, restartedApprovals, processes, home.path());
    store.setDeliveryRecords(&restartedRecords);
    const Draft loaded = *DraftStore::readDraftFile(draftPath("killed-second"));
    EXPECT_EQ(store.deliveryStanding(loaded).kind, DraftDeliveryStanding::Kind::Unclear);
    EXPECT_EQ(store.deliveryStanding(loaded).unclearPart, "attachment:1");

    env.approvals = &restartedApprovals;
    env.deliveryRecords = &restartedRecords;
    const SendResult next = DraftSender(env).send(loaded);

    EXPECT_EQ(
        next, SendResult::refusal(IMessageDeliveryPlan::cannotSafelyRetry(QStringLiteral("attachment:1"))));
    EXPECT_EQ(fake.calls().size(), 2u) << "nothing ran again";
    EXPECT_FALSE(lockExists("killed-second"));
}

// A send that lost its lock to another taker while a part was out stops before the next part.
TEST_F(DraftSenderCrashTest, SendThatLostItsLockStopsBeforeTheNextPart)
{
    auto f = fields("taken");
    f.attachments = nlohmann::ordered_json::array({ snapshot("taken", "pic") });
    const Draft reviewed = stage(f);
    fake.setScenario({ { "steps", json::array({ { { "delay_ms", 400 } } }) } });
    env.lockRefreshIntervalMs = 0; // only the refresh before each part

    QFuture<SendResult> future = sender().sendAsync(reviewed);
    ASSERT_TRUE(eventually([&] { return fake.calls().size() == 1; }));
    // Another process judged the lock stale and took it.
    ASSERT_TRUE(QFile::remove(lockPath("taken")));
    const QByteArray other
        = "{\"pid\":1,\"acquired_at\":" + QByteArray::number(clock.now().toMSecsSinceEpoch()) + "}";
    {
        QFile lock(lockPath("taken"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(other);
    }
    future.waitForFinished();
    const SendResult result = future.result();

    EXPECT_FALSE(result.ok);
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->startsWith("Another send took over this draft's lock")) << str(*result.error);
    EXPECT_EQ(callKinds(), (std::vector<std::string> { "buddy_file" }));
    EXPECT_EQ(recordIn("taken"), progress(1, false));
    EXPECT_EQ(readBytes(lockPath("taken")), other) << "the other taker's lock is left alone";
}

// The helper process: the test program started with the variables above sends that draft as soon
// as it is loaded, before any test runs, and ends when the send does (it is killed first).
int runSenderChildIfAsked()
{
    const QByteArray draft = qgetenv(kChildDraftVariable);
    if (draft.isEmpty())
        return 0;
    static int argc = 1;
    static char name[] = "draft-sender-child";
    static char *argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    const auto reviewed = DraftStore::readDraftFile(QFile::decodeName(draft));
    if (!reviewed)
        ::_exit(2);
    DraftSender::Environment env;
    env.home = QFile::decodeName(qgetenv(kChildHomeVariable));
    env.appleScript = AppleScriptSender::Options { fakeOsascriptPath(), 15000 };
    env.localDeviceID = [] { return std::optional<QString>(); };
    InMemorySecretStore secrets;
    holdDeviceSecret(secrets);
    ApprovalAuthenticator approvals(secrets);
    env.approvals = &approvals;
    (void)DraftSender(env).send(*reviewed);
    ::_exit(0);
}

const int senderChild = runSenderChildIfAsked();

} // namespace
