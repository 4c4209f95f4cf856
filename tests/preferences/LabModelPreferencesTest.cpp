/*
 * Checks how a lab's provider, API key and model are worked out from saved keys and stored
 * preferences, and how model prices become cost labels and cheaper suggestions. Preference
 * scenarios are table-driven: each row writes raw entries into a new set of in-memory stores, asks
 * the preferences one question and compares the answer. Entry names and account names are spelled
 * out as literals, so a changed storage name fails here instead of silently losing what users have
 * stored. The estimate tests need no stores, because they work from a lab, a provider and a model
 * name alone.
 */
#include "preferences/LabModelPreferences.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/AIUsageEstimate.h"
#include "preferences/VadivozArireKeychain.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zarvo;
using P = VadivozArireProvider;

namespace {

// Members are initialised in declaration order, so the two stores must stay above the keychain and
// preferences built from them. The keychain and preferences work on these same stores, which is
// why a test can change a store later and see the effect through them.
struct Fixture {
    InMemoryDefaults defaults;
    InMemorySecretStore secrets;
    VadivozArireKeychain keychain { secrets };
    LabModelPreferences prefs { defaults, keychain };

    // Writes straight into the secret store under the service and account the keychain reads, so a
    // key can be planted without going through the preferences. The result is dropped; a failed
    // save would show only as a missing key in the assertions that follow.
    void saveKey(P provider, const QByteArray &key)
    {
        (void)secrets.set(QString::fromLatin1(VadivozArireKeychain::kService),
            VadivozArireKeychain::account(provider), key);
    }
};

} // namespace

TEST(VadivozArireKeychain, ReadsEachVendorsItemAsStoredAndNothingElse)
{
    Fixture f;
    // The account names are pinned as text because an item saved under one name is not found under
    // another.
    EXPECT_EQ(VadivozArireKeychain::account(P::OpenAI), "texting-voice-api-key-openai");
    EXPECT_EQ(VadivozArireKeychain::account(P::Anthropic), "texting-voice-api-key-anthropic");
    EXPECT_FALSE(f.keychain.loadAPIKey(P::OpenAI));

    f.saveKey(P::OpenAI, " sk-key \n");
    EXPECT_EQ(f.keychain.loadAPIKey(P::OpenAI), " sk-key \n"); // untrimmed
    EXPECT_FALSE(f.keychain.loadAPIKey(P::Anthropic));

    // The bytes 0xff and 0xfe never occur in valid UTF-8, so this item exists but cannot be turned
    // into text. It must read as no key rather than as a mangled one.
    f.saveKey(P::Anthropic, QByteArray("\xff\xfe-not-utf8"));
    EXPECT_FALSE(f.keychain.loadAPIKey(P::Anthropic));

    // The OpenAI item is still in the store, so the empty result below comes from the store being
    // unavailable, not from a missing key.
    f.secrets.setUnavailable(QStringLiteral("locked"));
    EXPECT_FALSE(f.keychain.loadAPIKey(P::OpenAI));
    // The two writes are the two saveKey calls above; the failed and successful loads added none.
    EXPECT_EQ(f.secrets.setCount(), 2); // reading never writes
}

TEST(LabModelPreferences, ClientSelectionScenarios)
{
    // An empty expected value means that no selection can be made at all, as opposed to a
    // selection with default values.
    struct Case {
        const char *name;
        std::function<void(Fixture &)> arrange;
        AILab lab;
        std::optional<LabModelSelection> expected;
    };
    const std::vector<Case> cases {
        { "no key saved", [](Fixture &) {}, AILab::DontGhost, std::nullopt },
        { "only OpenAI saved overrides a stored Anthropic choice",
            [](Fixture &f) {
                // Only providers with a saved key are candidates. The stored choice names
                // Anthropic, which has none, so OpenAI is used with its own default model for this
                // lab.
                f.saveKey(P::OpenAI, "sk-o");
                f.defaults.setValue("aiLab.eq.provider", "anthropic");
            },
            AILab::Eq, LabModelSelection { P::OpenAI, "sk-o", "gpt-5.5" } },
        { "both saved and nothing stored picks Anthropic",
            [](Fixture &f) {
                f.saveKey(P::OpenAI, "sk-o");
                f.saveKey(P::Anthropic, "sk-ant");
            },
            AILab::WorkPersonal, LabModelSelection { P::Anthropic, "sk-ant", "claude-haiku-4-5" } },
        { "a stored choice among the saved wins",
            [](Fixture &f) {
                f.saveKey(P::OpenAI, "sk-o");
                f.saveKey(P::Anthropic, "sk-ant");
                f.defaults.setValue("aiLab.workPersonal.provider", "openai");
            },
            AILab::WorkPersonal, LabModelSelection { P::OpenAI, "sk-o", "gpt-5.4-mini" } },
        { "an unknown provider text counts as absent",
            [](Fixture &f) {
                f.saveKey(P::OpenAI, "sk-o");
                f.saveKey(P::Anthropic, "sk-ant");
                // Provider text is matched exactly. "OpenAI" is not the raw value "openai", so the
                // result is the same as with nothing stored: Anthropic, when both keys are saved.
                f.defaults.setValue("aiLab.deepRead.provider", "OpenAI");
            },
            AILab::DeepRead, LabModelSelection { P::Anthropic, "sk-ant", "claude-sonnet-4-6" } },
        { "the texting style honours its earlier provider entry",
            [](Fixture &f) {
                f.saveKey(P::OpenAI, "sk-o");
                f.saveKey(P::Anthropic, "sk-ant");
                // This entry has no lab in its name. Only the texting style reads it, and the next
                // case stores the same entry to show that another lab still gets Anthropic.
                f.defaults.setValue("vadivozArire.provider", "openai");
            },
            AILab::TextingStyle, LabModelSelection { P::OpenAI, "sk-o", "gpt-5.5" } },
        { "other labs ignore the earlier provider entry",
            [](Fixture &f) {
                f.saveKey(P::OpenAI, "sk-o");
                f.saveKey(P::Anthropic, "sk-ant");
                f.defaults.setValue("vadivozArire.provider", "openai");
            },
            AILab::Eq, LabModelSelection { P::Anthropic, "sk-ant", "claude-opus-4-8" } },
        { "a stored model is used trimmed",
            [](Fixture &f) {
                f.saveKey(P::Anthropic, "sk-ant");
                // Trimming happens on reading; the stored text keeps its spaces and newline, as
                // the write test further down shows for a model set through the preferences.
                f.defaults.setValue("aiLab.dontGhost.model.anthropic", "  claude-opus-4-8\n");
            },
            AILab::DontGhost, LabModelSelection { P::Anthropic, "sk-ant", "claude-opus-4-8" } },
        { "a blank stored model counts as absent",
            [](Fixture &f) {
                f.saveKey(P::Anthropic, "sk-ant");
                // Whitespace trims to nothing, and an empty model name must not reach the client,
                // so the lab's default is used.
                f.defaults.setValue("aiLab.dontGhost.model.anthropic", " \n\t");
            },
            AILab::DontGhost, LabModelSelection { P::Anthropic, "sk-ant", "claude-sonnet-4-6" } },
        { "the texting style falls back to its earlier model entry",
            [](Fixture &f) {
                f.saveKey(P::Anthropic, "sk-ant");
                f.defaults.setValue("vadivozArire.modelOverride.anthropic", "claude-sonnet-4-6");
            },
            AILab::TextingStyle, LabModelSelection { P::Anthropic, "sk-ant", "claude-sonnet-4-6" } },
        { "a stored model missing from the live list gives the listed default",
            [](Fixture &f) {
                f.saveKey(P::Anthropic, "sk-ant");
                // The stored model is not in the live list, so it is replaced. The lab's default
                // is listed second here and still wins, which shows that the default is tried
                // before list order counts.
                f.defaults.setValue("aiLab.dontGhost.model.anthropic", "claude-retired");
                f.prefs.storeLiveModels({ "claude-opus-4-8", "claude-sonnet-4-6" }, P::Anthropic);
            },
            AILab::DontGhost, LabModelSelection { P::Anthropic, "sk-ant", "claude-sonnet-4-6" } },
        { "else the live list's first model",
            [](Fixture &f) {
                f.saveKey(P::Anthropic, "sk-ant");
                f.defaults.setValue("aiLab.dontGhost.model.anthropic", "claude-retired");
                // Neither the stored model nor the default "claude-sonnet-4-6" is listed, so the
                // last resort is the first entry, "claude-x".
                f.prefs.storeLiveModels({ "claude-x", "claude-y" }, P::Anthropic);
            },
            AILab::DontGhost, LabModelSelection { P::Anthropic, "sk-ant", "claude-x" } },
        { "without a live list the stored model is used unchecked",
            [](Fixture &f) {
                f.saveKey(P::Anthropic, "sk-ant");
                f.defaults.setValue("aiLab.dontGhost.model.anthropic", "claude-retired");
                // Storing an empty list records nothing, so there is no list to check against.
                // Treating it as a real list would reject every stored model.
                f.prefs.storeLiveModels({}, P::Anthropic);
            },
            AILab::DontGhost, LabModelSelection { P::Anthropic, "sk-ant", "claude-retired" } },
        { "an unreadable store gives no selection",
            [](Fixture &f) {
                f.saveKey(P::Anthropic, "sk-ant");
                f.secrets.setUnavailable(QStringLiteral("locked"));
            },
            AILab::Eq, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row keeps one row's keys and entries from leaking into the next.
        Fixture f;
        c.arrange(f);
        const std::optional<LabModelSelection> got = f.prefs.clientSelection(c.lab);
        // This has to be a fatal check: the lines below dereference the expected value whenever a
        // selection was returned, which is valid only if both sides agree on having one.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->provider, c.expected->provider);
            EXPECT_EQ(got->apiKey, c.expected->apiKey);
            EXPECT_EQ(got->modelID, c.expected->modelID);
        }
    }
}

TEST(LabModelPreferences, WritesTheExactKeysAndTheTextingStylesEarlierOnes)
{
    Fixture f;
    f.prefs.setProvider(P::OpenAI, AILab::TextingStyle);
    // The surrounding spaces are there to show that the setter stores the text as given and leaves
    // trimming to the reader.
    f.prefs.setModelID(" gpt-5.5-pro ", AILab::TextingStyle, P::OpenAI);
    f.prefs.setProvider(P::Anthropic, AILab::Eq);
    f.prefs.setModelID("claude-x", AILab::Eq, P::Anthropic);
    f.prefs.storeLiveModels({ "a", "b" }, P::OpenAI);
    f.prefs.storeLiveModels({}, P::OpenAI); // keeps the list

    EXPECT_EQ(f.defaults.stringValue("aiLab.textingStyle.provider"), "openai");
    EXPECT_EQ(f.defaults.stringValue("vadivozArire.provider"), "openai");
    EXPECT_EQ(f.defaults.stringValue("aiLab.textingStyle.model.openai"), " gpt-5.5-pro ");
    EXPECT_EQ(f.defaults.stringValue("vadivozArire.modelOverride.openai"), " gpt-5.5-pro ");
    EXPECT_EQ(f.defaults.stringValue("aiLab.eq.provider"), "anthropic");
    EXPECT_EQ(f.defaults.stringValue("aiLab.eq.model.anthropic"), "claude-x");
    EXPECT_EQ(f.prefs.liveModels(P::OpenAI), (QStringList { "a", "b" }));
    EXPECT_FALSE(f.prefs.liveModels(P::Anthropic));
    // Four entries come from the texting style, which writes provider and model under both names,
    // two from Eq, and one is the OpenAI live list. An eighth would mean that Eq also wrote the
    // earlier names.
    EXPECT_EQ(f.defaults.keys().size(), 7);

    // One member that is not text makes the whole list count as absent; it is not cut down to the
    // usable "a".
    f.defaults.setValue("aiLab.liveModels.anthropic", QVariantList { "a", 3 });
    EXPECT_FALSE(f.prefs.liveModels(P::Anthropic));

    // The boost is on when nothing is stored, and the text "false" does not turn it off. Only a
    // stored boolean false does.
    EXPECT_TRUE(f.prefs.dontGhostAIBoostEnabled());
    f.defaults.setValue("aiLab.dontGhost.boostEnabled", "false");
    EXPECT_TRUE(f.prefs.dontGhostAIBoostEnabled());
    f.defaults.setValue("aiLab.dontGhost.boostEnabled", false);
    EXPECT_FALSE(f.prefs.dontGhostAIBoostEnabled());
}

TEST(LabModelPreferences, ModelShownAmongTheOptions)
{
    const QList<VadivozArireModelOption> options { { "claude-opus-4-8", "Opus", "" },
        { "claude-sonnet-4-6", "Sonnet", "" } };
    // Holds none of the default models, which forces the fallback to the first option offered.
    const QList<VadivozArireModelOption> others { { "claude-x", "X", "" }, { "claude-y", "Y", "" } };
    // The expected value is plain text, not an optional: unlike the client selection, the model to
    // show has an answer even when there are no options. No key is saved in these rows, so showing
    // a model does not depend on one.
    struct Case {
        const char *name;
        std::function<void(Fixture &)> arrange;
        AILab lab;
        QList<VadivozArireModelOption> options;
        QString expected;
    };
    const std::vector<Case> cases {
        { "stored and offered",
            [](Fixture &f) { f.defaults.setValue("aiLab.eq.model.anthropic", " claude-sonnet-4-6"); },
            AILab::Eq, options, "claude-sonnet-4-6" },
        { "stored but not offered gives the default",
            [](Fixture &f) { f.defaults.setValue("aiLab.eq.model.anthropic", "claude-gone"); }, AILab::Eq,
            options, "claude-opus-4-8" },
        { "texting style's earlier entry",
            [](Fixture &f) {
                f.defaults.setValue("vadivozArire.modelOverride.anthropic", "claude-sonnet-4-6");
            },
            AILab::TextingStyle, options, "claude-sonnet-4-6" },
        { "other labs ignore the earlier entry",
            [](Fixture &f) {
                f.defaults.setValue("vadivozArire.modelOverride.anthropic", "claude-sonnet-4-6");
            },
            AILab::Eq, options, "claude-opus-4-8" },
        { "default not offered gives the first option", [](Fixture &) {}, AILab::Eq, others, "claude-x" },
        { "no options gives the default", [](Fixture &) {}, AILab::WorkPersonal, {}, "claude-haiku-4-5" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.arrange(f);
        EXPECT_EQ(f.prefs.modelID(c.lab, P::Anthropic, c.options), c.expected);
    }
}

TEST(AIUsageEstimate, PricesByFamily)
{
    using AIUsageEstimate::Pricing;
    struct Case {
        P provider;
        const char *model;
        std::optional<Pricing> expected;
    };
    // Matching ignores case but respects the provider, so a GPT name under Anthropic has no price.
    // "GPT-5.5-Pro" also contains "gpt-5.5", so the narrower family must be recognised first;
    // otherwise it would be priced at 5 and 30 instead of 30 and 180.
    const Case cases[] = {
        { P::Anthropic, "claude-haiku-4-5", Pricing { 0.80, 4.00 } },
        { P::Anthropic, "CLAUDE-SONNET-4-6", Pricing { 3.00, 15.00 } },
        { P::Anthropic, "claude-opus-4-8", Pricing { 15.00, 75.00 } },
        { P::Anthropic, "gpt-5.5", std::nullopt },
        { P::OpenAI, "gpt-5.4-mini", Pricing { 0.25, 2.00 } },
        { P::OpenAI, "GPT-5.5-Pro", Pricing { 30.00, 180.00 } },
        { P::OpenAI, "gpt-5.5", Pricing { 5.00, 30.00 } },
        { P::OpenAI, "claude-opus-4-8", std::nullopt },
        { P::OpenAI, "", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(AIUsageEstimate::pricing(c.provider, QString::fromLatin1(c.model)), c.expected);
    }
}

TEST(AIUsageEstimate, LabelsAndCheaperAlternatives)
{
    struct LabelCase {
        AILab lab;
        P provider;
        const char *model;
        const char *expected;
    };
    // The range is built around the single estimate. For the first row that is 2.70, checked
    // below: 0.70 times it is 1.89 and 1.35 times it is 3.645, shown as 3.65. Amounts under a cent
    // collapse to "<$0.01", and a model without a price says that the cost varies instead of
    // showing zero.
    const LabelCase labels[] = {
        { AILab::TextingStyle, P::Anthropic, "claude-opus-4-8", "Est. $1.89-$3.65 per regeneration" },
        { AILab::DeepRead, P::OpenAI, "gpt-5.4-mini", "Est. <$0.01 per read" },
        { AILab::DontGhost, P::Anthropic, "mystery-model", "Est. varies by model per scan" },
        { AILab::WorkPersonal, P::Anthropic, "claude-haiku-4-5", "Est. $0.04-$0.08 per classification run" },
        { AILab::Eq, P::OpenAI, "gpt-5.5", "Est. $0.38-$0.73 per report" },
    };
    for (const LabelCase &c : labels)
        EXPECT_EQ(AIUsageEstimate::label(c.lab, c.provider, QString::fromLatin1(c.model)), c.expected)
            << c.model;

    // This label takes a context depth in place of a lab, has its own opening words and names no
    // unit such as "per report".
    EXPECT_EQ(AIUsageEstimate::eqLabel(P::Anthropic, "claude-opus-4-8", EQContextDepth::ThreadArc),
        "Estimated cost: $1.16-$2.23");
    EXPECT_EQ(AIUsageEstimate::eqLabel(P::Anthropic, "unknown", EQContextDepth::Recent),
        "Estimated cost: varies by model");
    // Dereferencing is valid only because this model has a price.
    EXPECT_DOUBLE_EQ(
        *AIUsageEstimate::estimatedCost(AILab::TextingStyle, P::Anthropic, "claude-opus-4-8"), 2.70);

    using AIUsageEstimate::CheaperAlternative;
    struct CheaperCase {
        AILab lab;
        P provider;
        const char *current;
        std::optional<CheaperAlternative> expected;
    };
    // The number is the saving in percent. Sonnet at 3 and 15 costs a fifth of Opus at 15 and 75,
    // so the saving is 80 for any mix of the two prices. "gpt-5.5" at 5 and 30 is a sixth of the
    // Pro model, and 83.3 is given as 83. A model gets no suggestion to switch to itself, whatever
    // its letter case, and an unpriced one has nothing to compare.
    const CheaperCase cheaper[] = {
        { AILab::DontGhost, P::Anthropic, "claude-opus-4-8", CheaperAlternative { "claude-sonnet-4-6", 80 } },
        { AILab::DontGhost, P::Anthropic, "claude-sonnet-4-6", std::nullopt },
        { AILab::DontGhost, P::Anthropic, "Claude-Sonnet-4-6", std::nullopt },
        { AILab::TextingStyle, P::Anthropic, "claude-sonnet-4-6", std::nullopt },
        { AILab::DontGhost, P::Anthropic, "unpriced", std::nullopt },
        { AILab::Eq, P::OpenAI, "gpt-5.5-pro", CheaperAlternative { "gpt-5.5", 83 } },
    };
    for (const CheaperCase &c : cheaper) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(AIUsageEstimate::cheaperAlternative(c.lab, c.provider, QString::fromLatin1(c.current)),
            c.expected);
    }
}

// The loops run over the full lists of values, so a new one is covered once it is added there. The
// two negative checks use the enumerator spelling, which differs from the raw text only by case.
TEST(AILab, RawValuesRoundTrip)
{
    for (AILab lab : kAllAILabs)
        EXPECT_EQ(aiLabFromString(toString(lab)), lab);
    for (P provider : kAllVadivozArireProviders)
        EXPECT_EQ(vadivozArireProviderFromString(toString(provider)), provider);
    EXPECT_FALSE(aiLabFromString("DontGhost"));
    EXPECT_FALSE(vadivozArireProviderFromString("OpenAI"));
}
