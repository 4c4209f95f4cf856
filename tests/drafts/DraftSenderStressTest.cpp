#include "drafts/DraftSenderFixture.h"
#include "drafts/StaleLockRace.h"

#include "core/SystemClock.h"
#include "support/ChatDbBuilder.h"

#include <QUuid>
#include <latch>
#include <map>
#include <thread>

using namespace zarvo;
using namespace zarvo::drafttest;

namespace {

// More rounds for a longer soak: ZARVO_SEND_STRESS_ROUNDS=200 (the suite runs a few).
constexpr const char *kRoundsVariable = "ZARVO_SEND_STRESS_ROUNDS";
constexpr int kDefaultRounds = 2;
constexpr int kThreads = 20;

int rounds()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue(kRoundsVariable, &ok);
    return ok && asked > 0 ? asked : kDefaultRounds;
}

// How the twenty threads of a round share out their drafts.
struct Shape {
    const char *name;
    int drafts; // each sent by kThreads / drafts threads at once
    int osascriptDelayMs; // how long each osascript run takes
};

const Shape kShapes[] = {
    { "one draft, twenty senders", 1, 0 },
    { "one draft, twenty senders, slow osascript", 1, 20 },
    { "four drafts, five senders each", 4, 0 },
    { "twenty drafts, one sender each", 20, 0 },
};

// One sender with one environment, one analytics client and one chat.db, shared by twenty threads
// that all send at the same instant, as the review bubbles, the Schedule pane and the automations
// do when they send at once. The recipients cycle through a
// person with a chat in chat.db, people without one (the reachability probe runs) and a
// two-person group whose chat is looked up in chat.db.
class DraftSenderStressTest : public DraftSenderFixture {
protected:
    DraftSenderStressTest()
    {
        ChatDbBuilder db(home.file(QStringLiteral("Library/Messages/chat.db")));
        const auto direct = db.addDirectChat(QStringLiteral("+15551230001"), QStringLiteral("iMessage"));
        db.addText(direct, QStringLiteral("earlier"), systemClock.now().addDays(-1), false);
        const auto group = db.addGroupChat({ QStringLiteral("+15551230002"), QStringLiteral("bo@example.com") });
        db.addText(group, QStringLiteral("earlier"), systemClock.now().addDays(-1), true);
        db.close();

        // The real lock files against the system clock, the default chat.db lookups and probe.
        env.clock = &systemClock;
        env.lockRefreshIntervalMs = 5;
    }

    Draft stageNumbered(int index)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString body = QStringLiteral("stress %1").arg(id);
        DraftFileFields draft;
        switch (index % 3) {
        case 0:
            draft = fields(id, QStringLiteral("+15551230001"), body);
            break;
        case 1:
            draft = fields(id, QStringLiteral("+1555124%1").arg(index, 4, 10, QLatin1Char('0')), body);
            break;
        default:
            draft = fields(id, QStringLiteral("imessage-group-pending:5551230002|bo@example.com"), body);
            draft.imessageGroup = DraftFileBuilder::groupTarget(
                { QStringLiteral("+15551230002"), QStringLiteral("bo@example.com") },
                { QStringLiteral("Ann"), QStringLiteral("Bo") });
            break;
        }
        analyticsClient.rememberStagedDraft(id, body + QStringLiteral(" (as staged)"));
        return stage(draft);
    }

    SystemClock systemClock;
};

TEST_F(DraftSenderStressTest, TwentyThreadsSendEveryDraftExactlyOnce)
{
    const DraftSender &shared = sender(); // made before the threads start
    const qint32 deadPid = pidOfAFinishedProcess();
    std::map<QString, int> expectedBodies; // every body staged, and how often osascript must see it
    int staged = 0;

    for (const Shape &shape : kShapes) {
        fake.setScenario({ { "default", { { "delay_ms", shape.osascriptDelayMs } } } });
        for (const bool staleLocks : { false, true }) {
            for (int round = 0; round < rounds(); ++round) {
                SCOPED_TRACE(testing::Message() << shape.name << (staleLocks ? ", over dead owners' locks" : "")
                                                << ", round " << round);
                std::vector<Draft> drafts;
                for (int i = 0; i < shape.drafts; ++i) {
                    drafts.push_back(stageNumbered(staged++));
                    expectedBodies[drafts.back().body] = 1;
                    if (staleLocks)
                        leaveDeadOwnersLock(
                            lockPath(drafts.back().id), deadPid, systemClock.now().toMSecsSinceEpoch());
                }

                std::vector<SendResult> results(kThreads);
                {
                    std::latch start(kThreads);
                    std::vector<std::thread> threads;
                    for (int t = 0; t < kThreads; ++t) {
                        threads.emplace_back([&, t] {
                            start.arrive_and_wait();
                            results[t] = shared.send(drafts[t % shape.drafts]);
                        });
                    }
                    for (std::thread &thread : threads)
                        thread.join();
                }

                // Per draft: one send went out; every other sender was told that one was in
                // progress or had already gone out.
                for (int d = 0; d < shape.drafts; ++d) {
                    int sent = 0;
                    for (int t = d; t < kThreads; t += shape.drafts) {
                        const SendResult &result = results[t];
                        if (result.ok) {
                            ++sent;
                            continue;
                        }
                        EXPECT_TRUE(result
                                == SendResult::refusal(QString::fromLatin1(DraftSender::kAlreadyInProgress))
                            || result == SendResult::refusal(QString::fromLatin1(DraftSender::kAlreadySent)))
                            << "sender " << t << ": " << str(result.error.value_or(QString()));
                    }
                    EXPECT_EQ(sent, 1) << "draft " << d;
                    EXPECT_FALSE(lockExists(drafts[d].id)) << "draft " << d << ": the lock was released";
                    const auto file = readJson(draftPath(drafts[d].id));
                    EXPECT_TRUE(file.contains("sent_at")) << "draft " << d;
                    EXPECT_EQ(withoutTag(file.value("delivery_progress", nlohmann::ordered_json())),
                        progress(0, true))
                        << "draft " << d;
                }
            }
        }
    }

    // osascript ran once per draft, with that draft's text.
    std::map<QString, int> seenBodies;
    for (const nlohmann::json &call : fake.calls()) {
        const auto args = call.value("args", nlohmann::json::array());
        ASSERT_EQ(args.size(), 2u) << call.dump();
        ++seenBodies[QString::fromStdString(args[1].get<std::string>())];
    }
    EXPECT_EQ(seenBodies, expectedBodies);
    EXPECT_EQ(noticeCount(), size_t(staged));
    EXPECT_TRUE(failureLines().empty());
    // Each send counted itself, with the edit the user made to the staged text.
    const auto captures = sentCaptures();
    ASSERT_FALSE(captures.empty());
    for (const auto &capture : captures)
        EXPECT_EQ(capture, (std::array<QString, 3> { "imessage", "success", "light" }));
}

} // namespace
