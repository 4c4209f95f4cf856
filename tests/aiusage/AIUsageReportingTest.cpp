/*
 * Follows an AI reply from its token counts to the monthly totals. The parser takes counts from
 * the reply's usage object, the reporter prices them into an event and queues it for a recorder on
 * the main thread, and the summary adds up the events of the local month. Because recording is
 * queued, those tests must let the main thread's event loop run before they expect a result. The
 * summary tests skip the reporter and build their events by hand.
 */
#include "aiusage/AITokenUsageParser.h"
#include "aiusage/AIUsageReporter.h"
#include "aiusage/AIUsageSummary.h"

#include "aiusage/AIUsageLedger.h"
#include "aiusage/AIUsageRecording.h"
#include "core/IsoDate.h"
#include "support/Eventually.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace zarvo;
using json = nlohmann::json;
using P = VadivozArireProvider;

TEST(AITokenUsageParser, ReadsEitherVendorsCounts)
{
    struct Case {
        const char *name;
        const char *reply;
        std::optional<qint64> input;
        std::optional<qint64> output;
    };
    // Input and output are looked up separately, and a count that is not found stays absent
    // instead of becoming 0. A name only wins if its value is usable: the string "12" is passed
    // over and prompt_tokens gives 2.
    const std::vector<Case> cases = {
        { "anthropic names", R"({"usage": {"input_tokens": 1200, "output_tokens": 300}})", 1200, 300 },
        { "openai chat names", R"({"usage": {"prompt_tokens": 10, "completion_tokens": 5}})", 10, 5 },
        { "first name wins", R"({"usage": {"input_tokens": 1, "prompt_tokens": 2}})", 1, std::nullopt },
        { "unusable first name falls back", R"({"usage": {"input_tokens": "12", "prompt_tokens": 2}})", 2,
            std::nullopt },
        { "only input", R"({"usage": {"input_tokens": 10}})", 10, std::nullopt },
        { "no usage", R"({"id": "x"})", std::nullopt, std::nullopt },
        { "usage not an object", R"({"usage": [1, 2]})", std::nullopt, std::nullopt },
        { "root not an object", R"([{"usage": {"input_tokens": 1}}])", std::nullopt, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AITokenUsageParser::Tokens got = AITokenUsageParser::tokens(json::parse(c.reply));
        EXPECT_EQ(got.inputTokens, c.input);
        EXPECT_EQ(got.outputTokens, c.output);
    }
}

TEST(AITokenUsageParser, IntegerCoercion)
{
    struct Case {
        json value;
        std::optional<qint64> expected;
    };
    // Fractions are cut toward zero, so -12.9 gives -12. Numbers outside the signed 64-bit range
    // give no value instead of wrapping: 9.3e18 is just above the maximum of about 9.22e18, while
    // -9223372036854775808.0 is exactly the minimum and is accepted.
    const std::vector<Case> cases = {
        { 42, 42 },
        { -7, -7 },
        { 12.9, 12 },
        { -12.9, -12 },
        { 9223372036854775807LL, 9223372036854775807LL },
        { 18446744073709551615ULL, std::nullopt },
        { 9.3e18, std::nullopt },
        { -9223372036854775808.0, std::numeric_limits<qint64>::min() },
        { "12", std::nullopt },
        { true, std::nullopt },
        { nullptr, std::nullopt },
        { json::array({ 1 }), std::nullopt },
        { json::object(), std::nullopt },
        { std::nan(""), std::nullopt },
        { std::numeric_limits<double>::infinity(), std::nullopt },
    };
    for (const Case &c : cases) {
        // dump writes NaN and infinity as null, so those rows share their trace text with the real
        // null row.
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(AITokenUsageParser::intValue(&c.value), c.expected);
    }
    // A null pointer, meaning no value at all, is a different input from the JSON null in the
    // table.
    EXPECT_EQ(AITokenUsageParser::intValue(nullptr), std::nullopt);
}

TEST(AIUsageReporter, PricesEachKindOfReply)
{
    const QDateTime now = *IsoDate::parse(std::string_view("2026-04-15T12:00:00.250Z"));
    struct Case {
        const char *name;
        P provider;
        const char *model;
        std::optional<qint64> input;
        std::optional<qint64> output;
        AICostBasis basis;
        std::optional<double> cost;
    };
    // Both counts are needed for an exact price: 1200 x 3 + 300 x 15 per million = 0.0081. With
    // one missing, the feature's typical call is priced instead and the given 10 tokens do not
    // affect the cost. Zero is a real count, so 0 and 0 cost exactly 0.
    const std::vector<Case> cases = {
        { "both counts on sonnet", P::Anthropic, "claude-sonnet-4-6", 1200, 300, AICostBasis::Exact, 0.0081 },
        // The texting style's typical call on Sonnet: 120000 x 3 + 12000 x 15 per million.
        { "a missing count", P::Anthropic, "claude-sonnet-4-6", 10, std::nullopt, AICostBasis::Estimated, 0.54 },
        { "no counts", P::Anthropic, "Claude-SONNET", std::nullopt, std::nullopt, AICostBasis::Estimated, 0.54 },
        { "no price", P::OpenAI, "o9-experimental", 10, 5, AICostBasis::UnknownPrice, std::nullopt },
        { "zero tokens", P::OpenAI, "gpt-5.4-mini", 0, 0, AICostBasis::Exact, 0.0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid run = QUuid::createUuid();
        const AIUsageEvent e = AIUsageReporter::makeEvent(AILab::TextingStyle, c.provider,
            QString::fromLatin1(c.model), c.input, c.output, run, AIUsageStatus::Ok, now);
        EXPECT_EQ(e.costBasis, c.basis);
        EXPECT_EQ(e.costUSD.has_value(), c.cost.has_value());
        // The check above does not stop the test when it fails, so this guard avoids reading an
        // empty optional.
        if (c.cost && e.costUSD) {
            EXPECT_NEAR(*e.costUSD, *c.cost, 1e-12);
        }
        EXPECT_EQ(e.inputTokens, c.input);
        EXPECT_EQ(e.outputTokens, c.output);
        EXPECT_EQ(e.lab, "textingStyle");
        EXPECT_EQ(e.provider, toString(c.provider));
        // Price lookup ignores case, as "Claude-SONNET" shows, but the event keeps the model name
        // as it was given.
        EXPECT_EQ(e.modelID, QString::fromLatin1(c.model));
        EXPECT_EQ(e.timestamp, "2026-04-15T12:00:00.250Z");
        EXPECT_EQ(e.runID, run.toString(QUuid::WithoutBraces).toUpper());
        EXPECT_EQ(e.status, AIUsageStatus::Ok);
    }
}

namespace {

// The list has no lock, which is fine as long as record runs on the main thread, where the test
// also reads it.
struct RecordingSpy final : AIUsageRecording {
    QList<AIUsageEvent> events;
    void record(const AIUsageEvent &event) override { events.append(event); }
};

} // namespace

TEST(AIUsageReporter, RecordsOnTheMainThreadAfterTheCallerReturns)
{
    RecordingSpy spy;
    const json reply = json::parse(R"({"usage": {"input_tokens": 1200, "output_tokens": 300}})");
    AIUsageReporter::report(&spy, AILab::Eq, P::Anthropic, QStringLiteral("claude-sonnet-4-6"), reply, std::nullopt,
        AIUsageStatus::Ok);
    EXPECT_TRUE(spy.events.isEmpty()); // queued, not done inline
    ASSERT_TRUE(eventually([&] { return spy.events.size() == 1; }, 10000));
    EXPECT_EQ(spy.events[0].lab, "eq");
    EXPECT_EQ(spy.events[0].inputTokens, 1200);
    EXPECT_EQ(spy.events[0].costBasis, AICostBasis::Exact);
    EXPECT_FALSE(spy.events[0].runID);
    EXPECT_TRUE(spy.events[0].date());

    // From a worker thread the event still reaches the recorder on the main thread.
    std::atomic<bool> onMain { false };
    // The fields are atomic because record would run on the worker if delivery went to the wrong
    // thread, the very case this spy has to detect.
    struct ThreadSpy final : AIUsageRecording {
        std::atomic<bool> *onMain;
        std::atomic<int> count { 0 };
        void record(const AIUsageEvent &) override
        {
            *onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            // Counted last, so once the test sees 1 the thread check has already been stored.
            ++count;
        }
    } threadSpy;
    threadSpy.onMain = &onMain;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        AIUsageReporter::report(&threadSpy, AILab::DeepRead, P::OpenAI, QStringLiteral("gpt-5.5"), json::object(),
            QUuid::createUuid(), AIUsageStatus::Ok);
    }));
    worker->start();
    // This blocks the main thread until the worker ends. report must therefore return without
    // waiting for delivery, or the two threads would wait on each other.
    worker->wait();
    ASSERT_TRUE(eventually([&] { return threadSpy.count.load() == 1; }, 10000));
    EXPECT_TRUE(onMain);
}

TEST(AIUsageReporter, NoRecorderOrAGoneLedgerRecordsNothing)
{
    AIUsageReporter::report(nullptr, AILab::Eq, P::OpenAI, QStringLiteral("gpt-5.5"), json::object(), std::nullopt,
        AIUsageStatus::Ok);

    // Must come before the ledgers, which take their default path from the home folder.
    TempHome home;
    auto ledger = std::make_unique<AIUsageLedger>();
    // The queued task must notice by itself that the ledger has gone, since the caller holds no
    // handle to cancel it.
    AIUsageReporter::report(ledger.get(), AILab::Eq, P::OpenAI, QStringLiteral("gpt-5.5"), json::object(),
        std::nullopt, AIUsageStatus::Ok);
    ledger.reset(); // before the main-thread task runs
    QCoreApplication::processEvents(); // must not touch the destroyed ledger
    EXPECT_FALSE(QFileInfo::exists(AIUsageLedger::defaultFilePath()));

    // A live ledger gets the event and writes it.
    AIUsageLedger live;
    AIUsageReporter::report(&live, AILab::Eq, P::OpenAI, QStringLiteral("gpt-5.5"), json::object(), std::nullopt,
        AIUsageStatus::Ok);
    ASSERT_TRUE(eventually([&] { return live.database().events.size() == 1; }, 10000));
    live.flush();
    EXPECT_TRUE(QFileInfo::exists(live.filePath()));
}

namespace {

// Cost and counts are optional, so a row can stand for an unpriced call or for a refusal that
// never had tokens.
AIUsageEvent monthEvent(const char *timestamp, const char *lab, AIUsageStatus status, AICostBasis basis,
    std::optional<double> cost, std::optional<qint64> in = std::nullopt, std::optional<qint64> out = std::nullopt)
{
    AIUsageEvent e;
    e.id = AIUsageEvent::newID();
    e.timestamp = QString::fromLatin1(timestamp);
    e.lab = QString::fromLatin1(lab);
    e.status = status;
    e.costBasis = basis;
    e.costUSD = cost;
    e.inputTokens = in;
    e.outputTokens = out;
    return e;
}

} // namespace

TEST(AIUsageSummary, AddsUpTheLocalMonth)
{
    using S = AIUsageStatus;
    using B = AICostBasis;
    // Berlin: April begins at 2026-03-31T22:00:00Z (summer time).
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now = *IsoDate::parse(std::string_view("2026-04-15T12:00:00Z"));
    // Five events count: two for eq and one each for deepRead, dontGhost and workPersonal. Failed
    // and cancelled calls, the unknown lab and the empty stamp add nothing, although each carries
    // a cost of 9 that would show in the total. Refusals raise only the blocked count.
    const QList<AIUsageEvent> events = {
        monthEvent("2026-03-31T21:59:59Z", "eq", S::Ok, B::Exact, 100), // one second before the month
        monthEvent("2026-03-31T22:00:00Z", "eq", S::Ok, B::Exact, 1.5, 100, 10),
        monthEvent("2026-04-02T10:00:00.000Z", "eq", S::Ok, B::Estimated, 0.5, std::nullopt, 5),
        monthEvent("2026-04-03T10:00:00Z", "deepRead", S::Ok, B::UnknownPrice, std::nullopt, 7, 3),
        monthEvent("2026-04-04T10:00:00Z", "dontGhost", S::Ok, B::Exact, 3.25, 1, 1),
        monthEvent("2026-04-05T10:00:00Z", "textingStyle", S::BlockedByBudget, B::Estimated, 2.7),
        monthEvent("2026-04-05T11:00:00Z", "textingStyle", S::BlockedByBudget, B::Estimated, 2.7),
        monthEvent("2026-04-06T10:00:00Z", "eq", S::Error, B::Exact, 9),
        monthEvent("2026-04-06T10:00:00Z", "eq", S::Cancelled, B::Exact, 9),
        monthEvent("2026-04-07T10:00:00Z", "laterFeature", S::Ok, B::Exact, 9),
        monthEvent("", "eq", S::Ok, B::Exact, 9),
        monthEvent("2026-05-20T10:00:00Z", "workPersonal", S::Ok, B::Estimated, 0.25), // later: counts
    };
    const AIUsageMonthSummary s = AIUsageSummary::monthToDate(events, now, zone);
    EXPECT_DOUBLE_EQ(s.totalUSD, 1.5 + 0.5 + 3.25 + 0.25);
    EXPECT_EQ(s.callCount, 5);
    EXPECT_EQ(s.estimatedCount, 2);
    EXPECT_EQ(s.unknownPriceCount, 1);
    EXPECT_EQ(s.blockedCount, 2);

    // Features are ordered by cost, highest first: 3.25, 2.0, 0.25 and 0. textingStyle has only
    // refusals, so it gets no entry.
    ASSERT_EQ(s.byFeature.size(), 4);
    EXPECT_EQ(s.byFeature[0].lab, AILab::DontGhost);
    // The eq row adds 1.5 + 0.5 = 2.0 and 10 + 5 = 15 output tokens; the missing input count adds
    // nothing to the 100. The last flag marks a feature with an unpriced call, so it is true only
    // for deepRead.
    EXPECT_EQ(s.byFeature[1],
        (AIUsageFeatureRollup { AILab::Eq, 2, 100, 15, 2.0, false }));
    EXPECT_EQ(s.byFeature[2].lab, AILab::WorkPersonal);
    EXPECT_EQ(s.byFeature[3], (AIUsageFeatureRollup { AILab::DeepRead, 1, 7, 3, 0.0, true }));
}

TEST(AIUsageSummary, OnlyRefusalsAndOverflowingCounts)
{
    const QDateTime now = *IsoDate::parse(std::string_view("2026-04-15T12:00:00Z"));
    const QList<AIUsageEvent> refusals = {
        monthEvent("2026-04-05T10:00:00Z", "eq", AIUsageStatus::BlockedByBudget, AICostBasis::Estimated, 1),
        monthEvent("2026-04-06T10:00:00Z", "eq", AIUsageStatus::BlockedByBudget, AICostBasis::UnknownPrice, {}),
    };
    const AIUsageMonthSummary s = AIUsageSummary::monthToDate(refusals, now, QTimeZone::utc());
    // Both refusals land in the blocked count alone, and the unpriced one does not also count as
    // an unknown price.
    EXPECT_EQ(s, (AIUsageMonthSummary { 0.0, {}, 0, 0, 2, 0 }));

    // Hand-edited counts that would overflow stay at the largest value.
    const qint64 big = std::numeric_limits<qint64>::max() - 1;
    const QList<AIUsageEvent> huge = {
        monthEvent("2026-04-05T10:00:00Z", "eq", AIUsageStatus::Ok, AICostBasis::Exact, 0, big, 1),
        monthEvent("2026-04-06T10:00:00Z", "eq", AIUsageStatus::Ok, AICostBasis::Exact, 0, big, 1),
    };
    const AIUsageMonthSummary h = AIUsageSummary::monthToDate(huge, now, QTimeZone::utc());
    ASSERT_EQ(h.byFeature.size(), 1);
    // Two counts of one below the maximum would overflow when added. Each column is limited
    // separately, so the output still adds up to 1 + 1 = 2.
    EXPECT_EQ(h.byFeature[0].inputTokens, std::numeric_limits<qint64>::max());
    EXPECT_EQ(h.byFeature[0].outputTokens, 2);
}
