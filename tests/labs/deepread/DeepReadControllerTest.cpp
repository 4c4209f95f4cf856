/*
 * Drives a real DeepReadController through whole runs, with the scan and usually the model call
 * replaced by lambdas that read the fixture's fields. A test sets those fields, calls make() to
 * build the controller and run() to start a run and wait for its end, then checks the recorded
 * states, the cache file and the analytics captures. The work happens on the fixture's thread
 * pool, so what the lambdas count is atomic, while inputs such as the message total are changed
 * only between runs. The last test stands apart and checks how the lab's feature flag resolves.
 */
#include "labs/deepread/DeepReadController.h"

#include "DeepReadFixture.h"
#include "aiusage/AIUsageLedger.h"
#include "analytics/AnalyticsClient.h"
#include "labs/deepread/DeepReadCacheFile.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/FeatureFlagResolution.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/VadivozArireKeychain.h"
#include "support/ChatDbBuilder.h"
#include "support/LoopbackHttpServer.h"
#include "support/VirtualClock.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>

namespace zarvo {
namespace {

using namespace drtest;
using nlohmann::json;

// All four sections are present, but ghosting has no second text beside its headline and vibe none
// beside its archetype. The runs that use this reply still end ready, so such gaps must stay
// acceptable to the parser.
const QString kReply = QStringLiteral(
    "{\"voice_signature\":{\"traits\":[\"brisk\"],\"summary\":\"Short.\"},\"ghosting\":{\"headline\":"
    "\"Fast\"},"
    "\"vibe\":{\"archetype\":\"Calm Operator\"},\"rorivazir\":{\"score\":40,\"one_liner\":\"Mostly one.\"}}");

// An absent property and one that holds no text both come back as a null string, so a comparison
// with the expected text fails instead of dereferencing nothing.
QString property(const AnalyticsClient::Capture &capture, const char *key)
{
    const auto it = capture.properties.find(QString::fromLatin1(key));
    return it == capture.properties.end() || !it->second.text() ? QString() : *it->second.text();
}

// Sets the total alone, which is what the controller's minimum history check and the prompt test
// depend on.
DeepReadStats statsOf(int total)
{
    DeepReadStats stats;
    stats.totalMessages = total;
    return stats;
}

class DeepReadControllerTest : public ::testing::Test {
protected:
    // The tests read events back through captures(), so capturing is enabled before any test body
    // runs.
    DeepReadControllerTest() { analytics.setUserEnabled(true); }

    // Lies in a subfolder of the temporary directory, so each test starts without a cache unless
    // it writes one first.
    QString cachePath() const { return dir.filePath(".orrin-mcp/chatterfold-deep-read.json"); }

    // Builds a controller on the fixture's fakes. Pass false to leave the completer unset, which
    // makes the controller use its own one against the loopback hosts. The server's address is
    // read here, so start the server before calling this if the test needs it.
    std::unique_ptr<DeepReadController> make(bool withCompleter = true)
    {
        DeepReadController::Dependencies deps;
        deps.cacheFile = cachePath();
        // Every value is read through the fixture when the scan runs, not when the controller is
        // built, so one controller can be given a new total or error before its next run.
        deps.scanner = [this]() -> DeepReadResult<DeepReadStats> {
            // Counted before the gate, so a scan that is being held is already visible in the
            // count.
            ++scans;
            if (gate)
                gate->acquire();
            if (scanError)
                return *scanError;
            return statsOf(total);
        };
        if (withCompleter) {
            deps.completer = [this](const DeepReadStats &stats,
                                 AIUsageRecording *recorder) -> DeepReadResult<DeepReadCompletion> {
                ++completions;
                // Kept so that a test can show that the scanner's stats are the ones handed to the
                // completer.
                seenTotal = stats.totalMessages;
                seenRecorder = recorder;
                // The cache is written after the reply, before the state turns ready.
                if (replyError)
                    return *replyError;
                return DeepReadCompletion { replyText, "model-y" };
            };
        }
        deps.preferences = &preferences;
        deps.hosts.anthropic = server.baseUrl();
        deps.hosts.openAI = server.baseUrl();
        deps.analytics = &analytics;
        deps.clock = &clock;
        deps.pool = &pool;
        auto c = std::make_unique<DeepReadController>(std::move(deps));
        // The controller is also the connection's context object, so the connection ends with it.
        // The raw pointer is captured because the unique_ptr itself is moved out to the caller.
        // The initial state is not recorded, since the connection is made after construction.
        QObject::connect(c.get(), &DeepReadController::stateChanged, c.get(), [this, raw = c.get()] {
            states.append(raw->state());
            // Loading the file inside the signal handler catches the order of events: had the
            // cache been written after the state change, this would store false.
            if (raw->state().kind == DeepReadController::State::Kind::Ready)
                cacheAtReady = DeepReadCacheFile::load(cachePath()).has_value();
        });
        return c;
    }

    // Starts a run and returns the success flag carried by runFinished. It waits for exactly one
    // such signal, so use it only where a run really is to start; otherwise it fails after 30
    // seconds.
    bool run(DeepReadController &c, bool force)
    {
        // The spy exists before generate() is called, so even a signal sent at once is counted.
        QSignalSpy finished(&c, &DeepReadController::runFinished);
        c.generate(force);
        if (!eventually([&] { return finished.size() == 1; }, 30000)) {
            ADD_FAILURE() << "the run did not end";
            return false;
        }
        return finished.first().first().toBool();
    }

    QStringList eventNames() const
    {
        QStringList names;
        for (const AnalyticsClient::Capture &capture : analytics.captures())
            names.append(toString(capture.event));
        return names;
    }

    // saveAPIKey() gives a result that tests true on failure, hence the inverted assertion.
    void saveKey() { ASSERT_FALSE(keychain.saveAPIKey("sk-test", VadivozArireProvider::Anthropic)); }

    // The members are built from top to bottom and depend on it: analytics needs the directory,
    // the keychain needs the secret store, and the preferences need both the defaults and the
    // keychain.
    QTemporaryDir dir;
    VirtualClock clock { kNow };
    InMemorySecretStore secrets;
    InMemoryDefaults defaults;
    VadivozArireKeychain keychain { secrets };
    LabModelPreferences preferences { defaults, keychain };
    AnalyticsClient analytics { dir.filePath("analytics") };
    LoopbackHttpServer server;
    QThreadPool pool;

    int total = 200;
    std::optional<DeepReadError> scanError;
    std::optional<DeepReadError> replyError;
    QString replyText = kReply;
    // Null lets scans pass at once. A test that sets it must release enough permits, or the pool
    // thread stays blocked.
    QSemaphore *gate = nullptr;
    std::atomic<int> scans { 0 };
    std::atomic<int> completions { 0 };
    std::atomic<int> seenTotal { 0 };
    std::atomic<AIUsageRecording *> seenRecorder { nullptr };
    // Grows over all runs of the controllers built by make(); it is not cleared between runs.
    QList<DeepReadController::State> states;
    // Stays empty until a ready state is signalled, which keeps "never ready" apart from "ready
    // without a cache".
    std::optional<bool> cacheAtReady;
};

// Follows one successful run from idle through two loading texts to ready, then checks that a
// plain request leaves a ready result alone while a forced one replaces it.
TEST_F(DeepReadControllerTest, ARunWalksItsTextsWritesTheCacheFirstAndReports)
{
    ASSERT_TRUE(server.start());
    auto c = make();
    EXPECT_EQ(c->state(), DeepReadController::State::idle());
    ASSERT_TRUE(run(*c, false));

    // Two loading states and the ready one. Idle is missing because the recording starts after
    // construction.
    ASSERT_EQ(states.size(), 3);
    EXPECT_EQ(states[0],
        DeepReadController::State::loading(QString::fromUtf8("Reading a year of texting metadata\u2026")));
    EXPECT_EQ(states[1],
        DeepReadController::State::loading(QString::fromUtf8("Asking your model for the deep read\u2026")));
    ASSERT_EQ(c->state().kind, DeepReadController::State::Kind::Ready);
    EXPECT_EQ(c->state().insights->modelID, "model-y");
    // The virtual clock is not advanced in this test, so the time stamp can be compared exactly.
    EXPECT_EQ(c->state().insights->generatedAt, kNow);
    EXPECT_EQ(c->state().insights->vibe.archetype, "Calm Operator");
    EXPECT_FALSE(c->isBusy());
    EXPECT_EQ(cacheAtReady, true);
    // Reads the file back and compares whole insights, so a field lost in storing or loading shows
    // up here.
    EXPECT_EQ(DeepReadCacheFile::load(cachePath()), c->state().insights);
    EXPECT_EQ(seenTotal, 200);

    EXPECT_EQ(eventNames(), QStringList({ "lab_scan_started", "lab_scan_completed" }));
    const AnalyticsClient::Capture completed = analytics.captures().last();
    EXPECT_EQ(property(completed, "lab"), "chatterfold_deep_read");
    EXPECT_EQ(property(completed, "result_count_bucket"), "1_5");
    EXPECT_EQ(property(completed, "duration_bucket"), "lt_1s");

    // Ready stands without force; a forced run reads again.
    c->generate(false);
    // Checked straight after the call, without waiting: the refusal happens inside generate(),
    // which adds no events and no scan.
    EXPECT_EQ(c->state().kind, DeepReadController::State::Kind::Ready);
    EXPECT_FALSE(c->isBusy());
    EXPECT_EQ(analytics.captures().size(), 2);
    EXPECT_EQ(scans, 1);
    ASSERT_TRUE(run(*c, true));
    EXPECT_EQ(scans, 2);
}

// Holds the first scan at the gate, asks twice more, once with force, and then shows that only one
// run took place.
TEST_F(DeepReadControllerTest, AnyGenerateWhileBusyDoesNothing)
{
    // Starts with no permits, so the scan blocks at the gate until the release below.
    QSemaphore hold;
    gate = &hold;
    auto c = make();
    QSignalSpy finished(c.get(), &DeepReadController::runFinished);
    c->generate(false);
    EXPECT_TRUE(c->isBusy());
    c->generate(true);
    c->generate(false);
    // One permit would do for the expected scan. With three, a wrongly started extra scan would
    // run through and be counted instead of blocking the pool.
    hold.release(3);
    ASSERT_TRUE(eventually([&] { return finished.size() == 1; }, 30000));
    // Draining the pool and then the event queue gives any extra run time to show itself before
    // the counts are checked.
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(eventNames().count("lab_scan_started"), 1);
}

// The budget check runs inside generate() before the state turns busy, so the failure can be read
// at once and neither a scan nor an event follows.
TEST_F(DeepReadControllerTest, AnExhaustedBudgetStopsBeforeAnythingStarts)
{
    saveKey();
    AIUsageLedger::Options options;
    options.filePath = dir.filePath(".orrin-mcp/ai-usage.json");
    options.clock = &clock;
    AIUsageLedger ledger(options);
    // Nothing has been recorded in this ledger, and still the run is refused at this cap, even
    // with force set.
    ledger.setMonthlyCap(0.001);
    ledger.setEnforce(true);
    auto c = make();
    c->setUsageLedger(&ledger);
    QSignalSpy busy(c.get(), &DeepReadController::busyChanged);
    c->generate(true);
    EXPECT_EQ(c->state(),
        DeepReadController::State::failed(
            "Monthly AI budget reached. Raise or pause your cap in the Usage tab to keep going."));
    EXPECT_FALSE(c->isBusy());
    EXPECT_EQ(busy.size(), 0);
    // A scan already queued would be counted by now, which makes the zero below meaningful.
    pool.waitForDone();
    EXPECT_EQ(scans, 0);
    EXPECT_TRUE(eventNames().isEmpty());
}

// The minimum is checked between the scan and the model call: at 24 messages the completer is not
// reached, at 25 it is called once. Both runs use the same controller, so a failed state does not
// block the next run.
TEST_F(DeepReadControllerTest, HistoryOfTwentyFourIsNotEnoughTwentyFiveIs)
{
    auto c = make();
    total = 24;
    EXPECT_FALSE(run(*c, true));
    EXPECT_EQ(
        c->state(), DeepReadController::State::failed("Not enough message history for a deep read yet."));
    EXPECT_EQ(completions, 0);
    total = 25;
    EXPECT_TRUE(run(*c, true));
    EXPECT_EQ(completions, 1);
}

// Each failure must give its text, its analytics category and a false result, while the cache file
// stays the same byte for byte.
TEST_F(DeepReadControllerTest, FailuresShowTheirTextsAndLeaveTheCache)
{
    // Stored before make(), because the controller reads the cache when it is built and should
    // start ready here.
    DeepReadCacheFile::store(sampleInsights(), cachePath());
    const QByteArray before = readFile(cachePath());
    struct Case {
        const char *name;
        // A case sets either the scan error or the reply error, not both. The loop takes the
        // expected text from whichever is set.
        std::optional<DeepReadError> scan;
        std::optional<DeepReadError> reply;
        QString text;
        QString category;
    };
    // The two database refusals put a fixed sentence before the detail text, while vendor and
    // transport errors show their text unchanged. Of the database errors, only the refused open is
    // reported as full_disk_access; the other two count as unknown.
    const Case cases[] = {
        { "open refused", DeepReadError::sqliteOpen("unable to open database file"), std::nullopt,
            "Could not read Messages. Check that this account can read the Messages database. unable to open "
            "database file",
            "full_disk_access" },
        { "statement refused", DeepReadError::sqlitePrepare("no such table: message"), std::nullopt,
            "Could not scan Messages. no such table: message", "unknown" },
        { "no database", DeepReadError::chatDbMissing(), std::nullopt, "Messages database not found.",
            "unknown" },
        { "no key", std::nullopt, DeepReadError::noAPIKey(),
            "Add a Claude or ChatGPT API key in Settings first.", "missing_api_key" },
        { "vendor text", std::nullopt, DeepReadError::apiError("invalid x-api-key"), "invalid x-api-key",
            "invalid_response" },
        { "timed out", std::nullopt, DeepReadError::transport("The request timed out."),
            "The request timed out.", "timeout" },
        { "unreadable", std::nullopt, DeepReadError::invalidResponse(),
            "The model returned an unreadable response. Try regenerating.", "invalid_response" },
    };
    auto c = make();
    ASSERT_EQ(c->state().kind, DeepReadController::State::Kind::Ready);
    for (const Case &c2 : cases) {
        scanError = c2.scan;
        replyError = c2.reply;
        // Without this the events of earlier cases would pile up and the exact list below would
        // not match.
        analytics.clearCaptures();
        EXPECT_FALSE(run(*c, true)) << c2.name;
        EXPECT_EQ(c->state(), DeepReadController::State::failed(c2.text)) << c2.name;
        EXPECT_EQ(DeepReadController::userFacingError(c2.scan ? *c2.scan : *c2.reply), c2.text) << c2.name;
        ASSERT_EQ(eventNames(), QStringList({ "lab_scan_started", "lab_scan_failed" })) << c2.name;
        EXPECT_EQ(property(analytics.captures().last(), "error_category"), c2.category) << c2.name;
        EXPECT_EQ(readFile(cachePath()), before) << c2.name;
    }
    // A reply without the four parts fails the same way.
    scanError.reset();
    replyError.reset();
    // Here the completer succeeds and the failure comes from parsing its text, so this covers a
    // different path from the invalidResponse case above.
    replyText = "I would rather not.";
    EXPECT_FALSE(run(*c, true));
    EXPECT_EQ(c->state().text, "The model returned an unreadable response. Try regenerating.");
    EXPECT_EQ(readFile(cachePath()), before);
}

// Covers the three starting points: no file, a file cut off in the middle, and a good one.
TEST_F(DeepReadControllerTest, StartsFromTheCacheWhenItDecodes)
{
    {
        auto idle = make();
        EXPECT_EQ(idle->state(), DeepReadController::State::idle());
    }
    // Broken JSON leads to idle, and the file must stay as it was: building a controller neither
    // deletes nor rewrites it.
    writeFile(cachePath(), "{\"voice\":");
    EXPECT_EQ(make()->state(), DeepReadController::State::idle());
    EXPECT_EQ(readFile(cachePath()), "{\"voice\":");

    DeepReadCacheFile::store(sampleInsights(), cachePath());
    const auto c = make();
    // Ready comes straight from construction, with no run and no scan.
    ASSERT_EQ(c->state(), DeepReadController::State::ready(sampleInsights()));
    EXPECT_EQ(c->stateKind(), "ready");
    EXPECT_EQ(c->insightsMap().value("modelID").toString(), "claude-test");
    // The map is flat: the score comes from the rorivazir part and the traits from the voice part,
    // under plain keys.
    EXPECT_EQ(c->insightsMap().value("score").toInt(), 62);
    EXPECT_EQ(c->insightsMap().value("traits").toStringList(),
        QStringList({ "lowercase loyalist", "double-texter" }));
}

// Uses the controller's own completer against the loopback server, first without a key and then
// with one.
TEST_F(DeepReadControllerTest, TheDefaultCompleterScansFirstThenAsksForAKey)
{
    ASSERT_TRUE(server.start());
    auto c = make(false);
    EXPECT_FALSE(run(*c, false));
    // The missing key is noticed only after the scan, so the count is one although no request is
    // sent.
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(
        c->state(), DeepReadController::State::failed("Add a Claude or ChatGPT API key in Settings first."));
    EXPECT_TRUE(server.requests().isEmpty());

    // With a saved key it sends the prompt of the stats to the lab's model and records usage.
    saveKey();
    // The lab's reply is JSON carried as a string inside the vendor's JSON, so it is parsed twice:
    // once as a response and once as insights.
    server.route("POST", "/v1/messages",
        HttpResponse::json(QByteArray::fromStdString(
            json({ { "content", json::array({ { { "type", "text" }, { "text", kReply.toStdString() } } }) },
                     { "usage", { { "input_tokens", 1 }, { "output_tokens", 2 } } } })
                .dump())));
    AIUsageLedger::Options options;
    options.filePath = dir.filePath(".orrin-mcp/ai-usage.json");
    options.clock = &clock;
    AIUsageLedger ledger(options);
    c->setUsageLedger(&ledger);
    ASSERT_TRUE(run(*c, true)) << c->state().text.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    const json body = json::parse(server.requests().first().body.toStdString());
    const std::string prompt = body["messages"][0]["content"];
    // The stats are placed in the prompt as indented JSON, which is why the match includes the
    // line breaks and the space after the colon.
    EXPECT_NE(prompt.find("Stats:\n{\n"), std::string::npos);
    EXPECT_NE(prompt.find("\"total_messages\": 200"), std::string::npos);
    // The expected model is taken from the preferences instead of being written out, so a new
    // default model does not break the test.
    EXPECT_EQ(body["model"], preferences.clientSelection(AILab::DeepRead)->modelID.toStdString());
    EXPECT_EQ(c->state().insights->modelID, preferences.clientSelection(AILab::DeepRead)->modelID);
    // The usage record may land after the run has ended, so it is waited for.
    ASSERT_TRUE(eventually([&] { return ledger.eventsNewestFirst().size() == 1; }));
    EXPECT_EQ(ledger.eventsNewestFirst().first().lab, "deepRead");
}

// The first map holds overrides and the second remote values. An override wins in both directions:
// false beats a remote true, and true beats a remote false. With both maps empty the flag is off.
TEST(DeepReadFeatureFlag, IsOffWithoutAnOverrideOrARemoteValue)
{
    const QString key = toString(LMRFeatureFlag::chatterfoldDeepRead);
    EXPECT_EQ(key, "chatterfold-deep-read");
    EXPECT_FALSE(FeatureFlagResolution::resolved(LMRFeatureFlag::chatterfoldDeepRead, {}, {}));
    EXPECT_TRUE(FeatureFlagResolution::resolved(LMRFeatureFlag::chatterfoldDeepRead, {}, { { key, true } }));
    EXPECT_FALSE(FeatureFlagResolution::resolved(
        LMRFeatureFlag::chatterfoldDeepRead, { { key, false } }, { { key, true } }));
    EXPECT_TRUE(FeatureFlagResolution::resolved(
        LMRFeatureFlag::chatterfoldDeepRead, { { key, true } }, { { key, false } }));
}

} // namespace
} // namespace zarvo
