/*
 * Checks the settings section that shows AI spend, the monthly cap and hints for cheaper models.
 * The first test calls the static text formatters directly; the others build a SectionFixture,
 * feed events, caps or preferences into it and read the result back through the section's getters.
 * The ledger is the shared state: the section writes caps and the enforce switch to it, and also
 * has to pick up changes made on the ledger directly. The clock stands at 15 April 2026 in UTC, so
 * April events count towards the month and March events do not.
 */
#include "aiusage/AIUsageSettingsSection.h"

#include "aiusage/AIUsageLedger.h"
#include "core/IsoDate.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/VadivozArireKeychain.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

using namespace zarvo;
using S = AIUsageSettingsSection;

TEST(AIUsageSettingsSection, TextFormats)
{
    EXPECT_EQ(S::usdText(0), "$0.00");
    EXPECT_EQ(S::usdText(-3), "$0.00");
    // A positive amount that would round to $0.00 is shown as below one cent, so a small cost
    // still differs from no cost. Zero and negative amounts both read $0.00.
    EXPECT_EQ(S::usdText(0.004), "<$0.01");
    EXPECT_EQ(S::usdText(0.01), "$0.01");
    EXPECT_EQ(S::usdText(1234.5), "$1234.50");

    EXPECT_EQ(S::compactTokens(-5), "-5");
    EXPECT_EQ(S::compactTokens(999), "999");
    EXPECT_EQ(S::compactTokens(1000), "1.0k");
    EXPECT_EQ(S::compactTokens(12345), "12.3k");
    // The unit is picked before rounding: 999999 is still below a million, so it is divided by
    // 1000, and 999.999 rounds to 1000.0k instead of becoming 1.0M.
    EXPECT_EQ(S::compactTokens(999999), "1000.0k");
    EXPECT_EQ(S::compactTokens(2500000), "2.5M");

    EXPECT_EQ(S::shortModel("gpt-5.4-mini"), "GPT mini");
    EXPECT_EQ(S::shortModel("gpt-5.5"), "GPT-5");
    EXPECT_EQ(S::shortModel("claude-opus-4-8"), "Opus");
    // The family is found whatever the case of the id. An id of no known family, as in the next
    // check, comes back unchanged.
    EXPECT_EQ(S::shortModel("Claude-Haiku-4-5"), "Haiku");
    EXPECT_EQ(S::shortModel("o9-experimental"), "o9-experimental");

    EXPECT_EQ(S::thresholdLabel({ 0.5, 0.8, 1.0 }), "50% / 80% / 100%");
    // Halves round up: 12.5% gives 13% and 0.5% gives 1%, where rounding to even would give 12%
    // and 0%.
    EXPECT_EQ(S::thresholdLabel({ 0.125, 0.005 }), "13% / 1%");
    // Each part appears when its count is above zero, joined by a semicolon; with both counts at
    // zero the text is empty.
    EXPECT_EQ(S::estimateCaveat(2, 1), "≈ 2 estimated (no token counts returned); 1 at an unknown model price");
    EXPECT_EQ(S::estimateCaveat(0, 3), "≈ 3 at an unknown model price");
    EXPECT_EQ(S::estimateCaveat(0, 0), "");

    // A new budget has no cap, but enforcement is already on and the warning steps are 50, 80 and
    // 100 percent, as the notes below show once a cap is set.
    AIUsageBudget budget;
    EXPECT_EQ(S::budgetNote(budget), "No cap set — features run freely. Set one to get warnings as you approach it.");
    // A cap of zero is still a cap. It must give the enforcing note, not the one for a missing
    // cap.
    budget.monthlyCapUSD = 0;
    EXPECT_EQ(S::budgetNote(budget),
        "Warns at 50% / 80% / 100%; stops new AI calls once the cap is reached until you raise or remove it.");
    budget.enforce = false;
    EXPECT_EQ(S::budgetNote(budget), "Warns at 50% / 80% / 100%; never blocks (advisory only).");

    AIUsageEvent e;
    e.status = AIUsageStatus::BlockedByBudget;
    // The blocked event gets a cost on purpose of the check: status is looked at before cost, so
    // the label is a dash and not $3.00.
    e.costUSD = 3;
    EXPECT_EQ(S::costLabel(e), "—");
    e.status = AIUsageStatus::Ok;
    EXPECT_EQ(S::costLabel(e), "≈ $3.00"); // estimated
    e.costBasis = AICostBasis::Exact;
    EXPECT_EQ(S::costLabel(e), "$3.00");
    // Without a cost there is nothing to format, even when the basis says exact.
    e.costUSD.reset();
    EXPECT_EQ(S::costLabel(e), "n/a");

    EXPECT_EQ(S::capFieldText(std::nullopt), "");
    // Whole amounts lose their decimals and others get two, so the field can show less than is
    // stored: 0.004 reads 0.00.
    EXPECT_EQ(S::capFieldText(25), "25");
    EXPECT_EQ(S::capFieldText(12.5), "12.50");
    EXPECT_EQ(S::capFieldText(0.004), "0.00");
}

namespace {

// Declaration order matters. Members are destroyed in reverse, so the section goes before the
// ledger and preferences it was built on, and the ledger goes before the clock whose address it
// was given.
struct SectionFixture {
    TempHome home;
    VirtualClock clock { *IsoDate::parse(std::string_view("2026-04-15T12:00:00Z")) };
    InMemoryDefaults defaults;
    InMemorySecretStore secrets;
    VadivozArireKeychain keychain { secrets };
    LabModelPreferences prefs { defaults, keychain };
    std::unique_ptr<AIUsageLedger> ledger;
    std::unique_ptr<S> section;

    SectionFixture()
    {
        AIUsageLedger::Options options;
        options.clock = &clock;
        // A fixed zone keeps the month's borders the same on each machine that runs the tests.
        options.timeZone = QTimeZone::utc();
        ledger = std::make_unique<AIUsageLedger>(options);
        section = std::make_unique<S>(*ledger, &prefs);
    }

    // Records one event straight in the ledger, so the section has to notice it by itself. The
    // default counts make 100 + 20 = 120 tokens; pass nullopt for a call that returned no count.
    void add(const char *timestamp, const char *lab, AIUsageStatus status, AICostBasis basis,
        std::optional<double> cost, std::optional<qint64> in = 100, std::optional<qint64> out = 20,
        const char *model = "claude-sonnet-4-6")
    {
        AIUsageEvent e;
        e.id = AIUsageEvent::newID();
        e.timestamp = QString::fromLatin1(timestamp);
        e.lab = QString::fromLatin1(lab);
        e.provider = QStringLiteral("anthropic");
        e.modelID = QString::fromLatin1(model);
        e.status = status;
        e.costBasis = basis;
        e.costUSD = cost;
        e.inputTokens = in;
        e.outputTokens = out;
        ledger->record(e);
    }

    // Writes the key under the service and account names that the keychain class itself supplies,
    // so the preferences can find it through the keychain. Hints for cheaper models need such a
    // key.
    void saveKey(VadivozArireProvider provider)
    {
        (void)secrets.set(QString::fromLatin1(VadivozArireKeychain::kService), VadivozArireKeychain::account(provider),
            "sk-test");
    }
};

} // namespace

TEST(AIUsageSettingsSection, CapEntries)
{
    // One typed entry: the cap stored before, the cap stored after the commit, and the text the
    // field then shows.
    struct Case {
        const char *typed;
        std::optional<double> storedBefore;
        std::optional<double> storedAfter;
        const char *fieldAfter;
    };
    // Blank text or a lone $ removes the cap, a positive number replaces it, and text that cannot
    // be read leaves it alone. Commas and inner spaces are refused, not guessed at: "1,000" and
    // "12,5" both leave 40 in place. Typing 0 stores no cap here, although the ledger takes a cap
    // of zero when set directly.
    const std::vector<Case> cases = {
        { "$25", std::nullopt, 25.0, "25" },
        { "  12.5\t", std::nullopt, 12.5, "12.50" },
        { "1e3", std::nullopt, 1000.0, "1000" },
        { "12.3456", std::nullopt, 12.3456, "12.35" }, // stored as typed, not cut to cents
        { "$", 40.0, std::nullopt, "" },
        { "   ", 40.0, std::nullopt, "" },
        { "1,000", 40.0, 40.0, "40" },
        { "abc", 40.0, 40.0, "40" },
        { "0", std::nullopt, std::nullopt, "" },
        { "-5", 40.0, 40.0, "40" },
        { "nan", 40.0, 40.0, "40" },
        { "inf", 40.0, 40.0, "40" },
        { "1 000", 40.0, 40.0, "40" },
        { "12,5", 40.0, 40.0, "40" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        SectionFixture f;
        f.ledger->setMonthlyCap(c.storedBefore);
        f.section->setCapText(QString::fromUtf8(c.typed));
        // Setting the text changes just the draft; the ledger is written here. The field is also
        // reset to the stored cap when the entry is refused and the ledger does not change.
        f.section->commitCap();
        EXPECT_EQ(f.ledger->database().budget.monthlyCapUSD, c.storedAfter);
        EXPECT_EQ(f.section->capText(), QString::fromUtf8(c.fieldAfter));
    }
}

TEST(AIUsageSettingsSection, TheFieldFollowsTheStoredCapWhoeverChangesIt)
{
    SectionFixture f;
    EXPECT_EQ(f.section->capText(), "");
    // Uncommitted text gives way when the stored cap changes, but must survive other ledger
    // changes. Otherwise a call recorded in the background would wipe what the user is typing.
    f.section->setCapText(QStringLiteral("typing"));
    f.ledger->setMonthlyCap(30);
    EXPECT_EQ(f.section->capText(), "30");
    f.section->setCapText(QStringLiteral("typing"));
    f.add("2026-04-10T00:00:00Z", "eq", AIUsageStatus::Ok, AICostBasis::Exact, 1); // cap unchanged
    EXPECT_EQ(f.section->capText(), "typing");

    SectionFixture g;
    g.ledger->setMonthlyCap(12.5);
    // The cap field works without preferences, hence the null.
    S fresh(*g.ledger, nullptr);
    EXPECT_EQ(fresh.capText(), "12.50"); // shown when the section comes on screen
}

// One section is walked through its states in order; each step builds on the events and the cap
// left by the step before.
TEST(AIUsageSettingsSection, StatesOfTheSpendAndCap)
{
    SectionFixture f;
    EXPECT_FALSE(f.section->hasEvents());
    EXPECT_EQ(f.section->callCountText(), "0 calls");
    EXPECT_EQ(f.section->totalText(), "$0.00");
    EXPECT_FALSE(f.section->showsCapProgress());
    EXPECT_TRUE(f.section->breakdown().isEmpty());
    EXPECT_TRUE(f.section->recentCalls().isEmpty());
    EXPECT_FALSE(f.section->hasCap());

    // Only last month: listed but not counted.
    f.add("2026-03-20T00:00:00Z", "eq", AIUsageStatus::Ok, AICostBasis::Exact, 4);
    EXPECT_TRUE(f.section->hasEvents());
    EXPECT_EQ(f.section->callCountText(), "0 calls");
    EXPECT_EQ(f.section->recentCalls().size(), 1);
    EXPECT_TRUE(f.section->breakdown().isEmpty());

    f.add("2026-04-02T00:00:00Z", "eq", AIUsageStatus::Ok, AICostBasis::Exact, 0.25);
    EXPECT_EQ(f.section->callCountText(), "1 call");
    EXPECT_EQ(f.section->totalText(), "$0.25");

    f.ledger->setMonthlyCap(0);
    EXPECT_TRUE(f.section->hasCap());
    EXPECT_FALSE(f.section->showsCapProgress()); // a zero cap shows no bar

    f.ledger->setMonthlyCap(10);
    // April's spend is now 0.25 + 4.75 = 5.00 of 10, hence a progress of 0.5. March's 4.00 stays
    // out of it.
    f.add("2026-04-03T00:00:00Z", "dontGhost", AIUsageStatus::Ok, AICostBasis::Estimated, 4.75, std::nullopt);
    EXPECT_TRUE(f.section->showsCapProgress());
    EXPECT_NEAR(f.section->capProgress(), 0.5, 1e-12);
    EXPECT_FALSE(f.section->capReached());
    EXPECT_EQ(f.section->capCaption(), "$5.00 of $10.00 cap");
    EXPECT_EQ(f.section->caveat(), "≈ 1 estimated (no token counts returned)");

    // Spend lands exactly on the cap, 5 + 5 = 10, and that already counts as reached.
    f.add("2026-04-04T00:00:00Z", "dontGhost", AIUsageStatus::Ok, AICostBasis::Exact, 5);
    EXPECT_TRUE(f.section->capReached());
    EXPECT_EQ(f.section->capProgress(), 1.0);
    EXPECT_EQ(f.section->capCaption(), "$10.00 of $10.00 cap — reached");

    const QVariantList rows = f.section->breakdown();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap()["name"], "Don't Ghost");
    // The first call has no input count and adds its 20 output tokens, the second adds 120,
    // together 140. The cost is 4.75 + 5 = 9.75.
    EXPECT_EQ(rows[0].toMap()["detail"], "2 · 140 tok");
    EXPECT_EQ(rows[0].toMap()["cost"], "$9.75");
    EXPECT_EQ(rows[1].toMap()["name"], "EQ");

    QSignalSpy changed(f.section.get(), &S::changed);
    f.section->clearHistory();
    // At least one signal is required; clearing may send more than one.
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(f.section->hasEvents());
    EXPECT_EQ(f.section->callCountText(), "0 calls");
    EXPECT_EQ(f.ledger->database().budget.monthlyCapUSD, 10.0); // the cap stays

    f.section->setEnforce(false);
    EXPECT_FALSE(f.ledger->database().budget.enforce);
    // The advisory text appears because the cap of 10 is still set; without a cap the note ignores
    // the switch.
    EXPECT_EQ(f.section->budgetNote(), "Warns at 50% / 80% / 100%; never blocks (advisory only).");
    f.section->removeCap();
    EXPECT_FALSE(f.section->hasCap());
}

// Ten events are recorded for 1 to 10 April, so a list of eight runs from the 10th back to the 3rd
// and drops the two oldest.
TEST(AIUsageSettingsSection, RecentCallsShowTheNewestEight)
{
    SectionFixture f;
    for (int day = 1; day <= 9; ++day) {
        // The day is padded to two digits, since 2026-04-1 would not be a valid ISO date.
        const QByteArray ts = QStringLiteral("2026-04-%1T00:00:00Z").arg(day, 2, 10, QLatin1Char('0')).toLatin1();
        f.add(ts.constData(), "eq", AIUsageStatus::Ok, AICostBasis::Exact, 0.5);
    }
    f.add("2026-04-10T00:00:00Z", "mystery", AIUsageStatus::BlockedByBudget, AICostBasis::Estimated, 2, std::nullopt,
        std::nullopt, "gpt-5.4-mini");
    const QVariantList rows = f.section->recentCalls();
    ASSERT_EQ(rows.size(), 8);
    const QVariantMap first = rows[0].toMap();
    // A lab id without a display name is shown as it stands, while "eq" below becomes "EQ".
    EXPECT_EQ(first["feature"], "mystery");
    EXPECT_EQ(first["model"], "GPT mini");
    EXPECT_EQ(first["status"], "blocked");
    EXPECT_EQ(first["tokens"], "tok n/a");
    EXPECT_EQ(first["cost"], "—");
    const QVariantMap second = rows[1].toMap();
    EXPECT_EQ(second["feature"], "EQ");
    EXPECT_EQ(second["status"], "");
    EXPECT_EQ(second["tokens"], "120 tok");
    EXPECT_EQ(second["cost"], "$0.50");
    EXPECT_EQ(second["id"], f.ledger->eventsNewestFirst()[1].id);
}

TEST(AIUsageSettingsSection, CheaperModelHintsAndUsingOne)
{
    SectionFixture f;
    EXPECT_TRUE(f.section->downgradeSuggestions().isEmpty()); // no key, no hints

    f.saveKey(VadivozArireProvider::Anthropic);
    // The chosen model sits in the defaults under a key made of lab and provider. Writing it here
    // has the same effect as a user having picked that model.
    f.defaults.setValue(QStringLiteral("aiLab.dontGhost.model.anthropic"), QStringLiteral("claude-opus-4-8"));
    f.defaults.setValue(QStringLiteral("aiLab.workPersonal.model.anthropic"), QStringLiteral("claude-opus-4-8"));
    const QList<S::Downgrade> hints = f.section->downgradeSuggestions();
    ASSERT_EQ(hints.size(), 2);
    EXPECT_EQ(hints[0], (S::Downgrade { AILab::DontGhost, VadivozArireProvider::Anthropic, "claude-sonnet-4-6", 80 }));
    EXPECT_EQ(hints[1].lab, AILab::WorkPersonal);
    // The recommendation depends on the lab: both start from the same model, yet this one is sent
    // to a smaller model than the first.
    EXPECT_EQ(hints[1].recommendedModelID, "claude-haiku-4-5");
    const QVariantMap row = f.section->downgrades()[0].toMap();
    EXPECT_EQ(row["text"], "Don't Ghost usually runs well on Sonnet");
    EXPECT_EQ(row["saving"], "~80% less per run");

    QSignalSpy changed(f.section.get(), &S::changed);
    // Without a hook the recommended model is written to the preferences. That hint then
    // disappears, and the WorkPersonal hint moves up to index 0.
    f.section->useSuggestion(0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.defaults.value(QStringLiteral("aiLab.dontGhost.model.anthropic"))->toString(), "claude-sonnet-4-6");
    ASSERT_EQ(f.section->downgradeSuggestions().size(), 1);
    f.section->useSuggestion(5); // out of range: nothing

    // With a hook, the hint goes through it instead.
    QList<QString> used;
    S hooked(*f.ledger, &f.prefs, [&](const QString &model, AILab lab, VadivozArireProvider) {
        used << model + QLatin1Char('/') + toString(lab);
    });
    // Index 0 is now the WorkPersonal hint, because the first one was used above.
    hooked.useSuggestion(0);
    EXPECT_EQ(used, (QList<QString> { "claude-haiku-4-5/workPersonal" }));
}
