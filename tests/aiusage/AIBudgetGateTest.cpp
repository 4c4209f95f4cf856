/*
 * Checks how a monthly AI budget becomes a decision, first as plain arithmetic and then against a
 * real ledger. The gate test hands evaluate the spend so far, an estimate and a budget, and
 * compares the kind and value that come back. The precheck tests use a fixture with in-memory
 * preferences and secrets and a ledger whose clock is set to 15 April 2026. They put spend into
 * the ledger, call allow, and read the last event to see what a refusal left behind.
 */
#include "aiusage/AIBudgetGate.h"
#include "aiusage/AIBudgetPrecheck.h"
#include "aiusage/AIUsageLedger.h"

#include "core/IsoDate.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/VadivozArireKeychain.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

using namespace zarvo;
using D = AIBudgetDecision;

namespace {

AIUsageBudget budget(std::optional<double> cap, bool enforce = true, QList<double> thresholds = { 0.5, 0.8, 1.0 })
{
    AIUsageBudget b;
    b.monthlyCapUSD = cap;
    b.enforce = enforce;
    b.warnThresholds = thresholds;
    return b;
}

} // namespace

// A warning carries the projected share of the cap: 4 + 1 against 10 gives 0.5, and 12 against 10
// gives 1.2. The values on the block rows fit the money still left: 10 - 9 = 1, and 0 once the
// spend has reached or passed the cap.
TEST(AIBudgetGate, Decisions)
{
    const double nan = std::nan("");
    struct Case {
        const char *name;
        double monthToDate;
        double estimate;
        AIUsageBudget budget;
        D expected;
    };
    // The two equality rows differ on purpose: 10 already spent of 10 blocks, while 5 spent plus
    // an estimate of 5 lands exactly on the cap and only warns.
    const std::vector<Case> cases = {
        { "no cap", 1000, 50, budget(std::nullopt), D::allow() },
        { "zero cap", 1000, 50, budget(0.0), D::allow() },
        { "negative cap", 1000, 50, budget(-1.0), D::allow() },
        { "NaN cap", 1000, 50, budget(nan), D::allow() },
        { "month-to-date equal to the cap", 10, 0, budget(10.0), D::block(0) },
        { "month-to-date above the cap", 12, 0, budget(10.0), D::block(0) },
        { "projection above the cap", 9, 1.5, budget(10.0), D::block(1) },
        { "projection equal to the cap warns", 5, 5, budget(10.0), D::warn(1.0) },
        { "below the smallest threshold", 4, 0.5, budget(10.0), D::allow() },
        { "at the smallest threshold", 4, 1, budget(10.0), D::warn(0.5) },
        { "enforce off warns on overspend", 12, 0, budget(10.0, false), D::warn(1.2) },
        { "enforce off and no thresholds", 12, 0, budget(10.0, false, {}), D::allow() },
        { "negative estimate counts as 0", 4, -3, budget(10.0), D::allow() },
        { "NaN estimate counts as 0", 9.5, nan, budget(10.0), D::warn(0.95) },
        { "unsorted thresholds: the smallest decides", 3, 0, budget(10.0, true, { 0.9, 0.2 }), D::warn(0.3) },
        { "thresholds above 1 stay as read", 9, 0, budget(10.0, true, { 1.5 }), D::allow() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const D got = AIBudgetGate::evaluate(c.monthToDate, c.estimate, c.budget);
        EXPECT_EQ(got.kind, c.expected.kind);
        // The shares come from floating-point division, so 12 / 10 or 9.5 / 10 is compared within
        // a tolerance.
        EXPECT_NEAR(got.value, c.expected.value, 1e-12);
    }
}

namespace {

// The member order matters. The keychain is built from the secrets and the preferences from both
// stores, and the ledger comes last so that it is destroyed before the clock it points to.
struct PrecheckFixture {
    TempHome home;
    VirtualClock clock { *IsoDate::parse(std::string_view("2026-04-15T12:00:00Z")) };
    InMemoryDefaults defaults;
    InMemorySecretStore secrets;
    VadivozArireKeychain keychain { secrets };
    LabModelPreferences prefs { defaults, keychain };
    std::unique_ptr<AIUsageLedger> ledger;

    PrecheckFixture()
    {
        AIUsageLedger::Options options;
        options.clock = &clock;
        // With UTC the month starts exactly at 2026-04-01T00:00Z, which makes the March stamp used
        // below fall outside it.
        options.timeZone = QTimeZone::utc();
        ledger = std::make_unique<AIUsageLedger>(options);
    }

    void saveKey(VadivozArireProvider provider)
    {
        (void)secrets.set(QString::fromLatin1(VadivozArireKeychain::kService), VadivozArireKeychain::account(provider),
            "sk-test");
    }

    // Appends straight to the in-memory database instead of going through record, so pruning plays
    // no part in the set-up.
    void spend(double usd, const char *timestamp = "2026-04-02T00:00:00.000Z")
    {
        AIUsageEvent e;
        e.id = AIUsageEvent::newID();
        e.timestamp = QString::fromLatin1(timestamp);
        e.lab = QStringLiteral("eq");
        e.costUSD = usd;
        e.costBasis = AICostBasis::Exact;
        ledger->mutableDatabase().events.append(e);
    }
};

} // namespace

TEST(AIBudgetPrecheck, AllowsWithoutLookingWhenThereIsNothingToCheck)
{
    PrecheckFixture f;
    EXPECT_TRUE(AIBudgetPrecheck::allow(AILab::TextingStyle, nullptr, f.prefs));

    f.saveKey(VadivozArireProvider::Anthropic);
    f.spend(100);
    EXPECT_TRUE(AIBudgetPrecheck::allow(AILab::TextingStyle, f.ledger.get(), f.prefs)); // no cap

    // A cap of 1 with 100 spent would be refused if a key were saved, so the missing key is what
    // lets this call through.
    PrecheckFixture noKey;
    noKey.ledger->setMonthlyCap(1);
    noKey.spend(100);
    EXPECT_TRUE(AIBudgetPrecheck::allow(AILab::TextingStyle, noKey.ledger.get(), noKey.prefs));
    EXPECT_EQ(noKey.ledger->database().events.size(), 1); // nothing recorded
}

TEST(AIBudgetPrecheck, RefusalIsRecordedAsOneBlockedEvent)
{
    PrecheckFixture f;
    f.saveKey(VadivozArireProvider::Anthropic);
    f.ledger->setMonthlyCap(10);
    // 9.6 leaves room for the small estimate but not the large one: 9.6 + 2.70 = 12.30 is over 10,
    // while 9.6 + 0.045 = 9.645 is under it.
    f.spend(9.6);
    // If this counted, the spend would be 59.6 and the deep read further down would be refused
    // too.
    f.spend(50, "2026-03-31T23:59:59.999Z"); // last month: not part of the spend

    // Opus for the texting style: 120000 x 15 + 12000 x 75 per million = 2.70, over the cap.
    EXPECT_FALSE(AIBudgetPrecheck::allow(AILab::TextingStyle, f.ledger.get(), f.prefs));
    // This reference points into the ledger's own list, which grows at the next refusal, so it is
    // read only before allow is called again.
    const AIUsageEvent &blocked = f.ledger->database().events.back();
    EXPECT_EQ(blocked.status, AIUsageStatus::BlockedByBudget);
    EXPECT_EQ(blocked.lab, "textingStyle");
    EXPECT_EQ(blocked.provider, "anthropic");
    EXPECT_EQ(blocked.modelID, "claude-opus-4-8");
    EXPECT_EQ(blocked.costBasis, AICostBasis::Estimated);
    ASSERT_TRUE(blocked.costUSD);
    EXPECT_NEAR(*blocked.costUSD, 2.7, 1e-12);
    EXPECT_EQ(blocked.timestamp, "2026-04-15T12:00:00.000Z");
    // No request was sent, so there are no token counts and no run to name.
    EXPECT_FALSE(blocked.inputTokens);
    EXPECT_FALSE(blocked.runID);
    EXPECT_EQ(blocked.id.size(), 36);
    f.ledger->flush();
    EXPECT_TRUE(QFileInfo::exists(f.ledger->filePath()));

    // Deep Read on its default Sonnet still fits: 9000 x 3 + 1200 x 15 per million = 0.045.
    EXPECT_TRUE(AIBudgetPrecheck::allow(AILab::DeepRead, f.ledger.get(), f.prefs));

    // Refusals cost nothing, so refusing again does not raise the spend: the deep read still fits.
    EXPECT_FALSE(AIBudgetPrecheck::allow(AILab::TextingStyle, f.ledger.get(), f.prefs));
    EXPECT_TRUE(AIBudgetPrecheck::allow(AILab::DeepRead, f.ledger.get(), f.prefs));
}

// Without a price there is no estimate to add, so only the recorded spend decides: 9.5 of 10
// passes, and 9.5 + 0.5 = 10 is refused.
TEST(AIBudgetPrecheck, UnpricedModelIsRefusedOnlyOnceTheCapIsReached)
{
    PrecheckFixture f;
    f.saveKey(VadivozArireProvider::OpenAI);
    f.defaults.setValue(QStringLiteral("aiLab.eq.model.openai"), QStringLiteral("o9-experimental"));
    f.ledger->setMonthlyCap(10);
    f.spend(9.5);
    EXPECT_TRUE(AIBudgetPrecheck::allow(AILab::Eq, f.ledger.get(), f.prefs));

    f.spend(0.5);
    EXPECT_FALSE(AIBudgetPrecheck::allow(AILab::Eq, f.ledger.get(), f.prefs));
    const AIUsageEvent &blocked = f.ledger->database().events.back();
    EXPECT_EQ(blocked.costBasis, AICostBasis::UnknownPrice);
    EXPECT_FALSE(blocked.costUSD);
    EXPECT_EQ(blocked.modelID, "o9-experimental");
}
