#include "drafts/DraftSenderFixture.h"

#include "drafts/IMessageDeliveryPlan.h"
#include "support/Eventually.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::drafttest;
using nlohmann::json;

namespace {

using DraftSenderCrashTest = DraftSenderFixture;

// A process that dies while its osascript run is out leaves the part named in the draft file and
// its lock file behind. The next send takes the dead owner's lock over, finds the mark and refuses,
// without running anything.
TEST_F(DraftSenderCrashTest, SendKilledMidRunLeavesTheMarkAndTheNextSendRefuses)
{
    const Draft reviewed = stage(fields("killed"));
    fake.setScenario({ { "steps", json::array({ { { "hang", true } } }) } });
    env.appleScript.watchdogMs = 15000; // leftovers of a failed test end by themselves
    DraftSender killedSender(env);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        (void)killedSender.send(reviewed);
        ::_exit(0);
    }
    pid_t osascript = 0;
    const auto cleanUp = [&] {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        if (osascript > 0)
            ::kill(-osascript, SIGKILL);
    };

    const bool started = eventually([&] { return fake.calls().size() == 1; }, 10000);
    if (started)
        osascript = pid_t(fake.calls()[0].value("pid", 0));
    const nlohmann::ordered_json markWhileOut
        = readJson(draftPath("killed")).value("delivery_progress", nlohmann::ordered_json());
    cleanUp();
    ASSERT_TRUE(started);
    EXPECT_EQ(markWhileOut, progress(0, false, "body"));
    ASSERT_TRUE(lockExists("killed")) << "the dead process never released its lock";
    const auto deadOwner = SendLock::readMeta(lockPath("killed"));
    ASSERT_TRUE(deadOwner);
    EXPECT_EQ(deadOwner->pid, child);

    const SendResult next = sender().send(reviewed);

    EXPECT_EQ(next, SendResult::refusal(IMessageDeliveryPlan::cannotSafelyRetry(QStringLiteral("body"))));
    EXPECT_EQ(fake.calls().size(), 1u) << "nothing ran again";
    EXPECT_EQ(readJson(draftPath("killed"))["delivery_progress"], progress(0, false, "body"));
    EXPECT_FALSE(lockExists("killed")) << "the stale lock was taken over and released";
    EXPECT_TRUE(failureLines().empty());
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
    EXPECT_EQ(readJson(draftPath("taken"))["delivery_progress"], progress(1, false));
    EXPECT_EQ(readBytes(lockPath("taken")), other) << "the other taker's lock is left alone";
}

} // namespace
