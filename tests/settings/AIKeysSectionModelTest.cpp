#include "settings/AIKeysSectionModel.h"

#include "aiclient/VadivozArireKeyControls.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/IdentityHintsPreference.h"
#include "preferences/VadivozArireKeychain.h"

#include "support/Eventually.h"
#include "support/TempHome.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zarvo;
using P = VadivozArireProvider;

namespace {

// The key controls over an in-memory secret store, with live lists answered at once, and the
// real flag store in a temporary home.
struct KeysFixture {
    TempHome home;
    InMemoryDefaults defaults;
    InMemorySecretStore secrets;
    VadivozArireKeychain keychain { secrets };
    std::unique_ptr<FeatureFlagStore> flags;
    IdentityHintsPreference identityHints { defaults };
    std::unique_ptr<VadivozArireKeyControls> controls;
    std::unique_ptr<AIKeysSectionModel> model;

    KeysFixture()
    {
        FeatureFlagStore::Options options;
        options.filePath = home.file(QStringLiteral(".orrin-mcp/feature-flags.json"));
        options.transport = [](const FeatureFlagRequest &, QObject *, std::function<void(FeatureFlagTransportReply)> done) {
            done(FeatureFlagTransportReply { std::nullopt, QStringLiteral("offline") });
        };
        flags = std::make_unique<FeatureFlagStore>(std::move(options));
    }

    AIKeysSectionModel &make()
    {
        controls = std::make_unique<VadivozArireKeyControls>(defaults, keychain, [](P, const QString &) {
            return LLMResult<QList<VadivozArireModelOption>>::failure(VadivozArireLLMError::invalidResponse());
        });
        model = std::make_unique<AIKeysSectionModel>(*controls, identityHints, defaults, keychain, *flags);
        return *model;
    }
    void saveKey(P provider, const QString &key) { ASSERT_FALSE(keychain.saveAPIKey(key, provider)); }
    bool settled() const { return !controls->loadingModelsProvider().has_value(); }
};

QStringList column(const QVariantList &rows, const char *field)
{
    QStringList values;
    for (const QVariant &row : rows)
        values << row.toMap().value(QLatin1String(field)).toString();
    return values;
}

} // namespace

TEST(AIKeysSectionModel, ARefusedOrFailedSaveShowsItsTextUnderTheFieldUntilItIsEdited)
{
    struct Case {
        const char *name;
        const char *pasted;
        bool refuseWrites;
        const char *error;
    };
    const std::vector<Case> cases = {
        { "no known prefix", "pk-live-123", false, "That doesn't look like a Claude or ChatGPT API key." },
        { "the store refuses", "sk-ant-abc", true, "Couldn't save API key." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeysFixture f;
        AIKeysSectionModel &m = f.make();
        if (c.refuseWrites)
            f.secrets.setWritesRefused(QStringLiteral("locked"));
        m.setApiKeyInput(QString::fromLatin1(c.pasted));
        m.save();
        EXPECT_EQ(m.keyError(), c.error);
        EXPECT_EQ(m.apiKeyInput(), c.pasted); // the field keeps the text
        EXPECT_FALSE(m.keyError().contains(QLatin1String(c.pasted))); // never echoes the key
        EXPECT_FALSE(m.anthropicChip().value("hasKey").toBool());

        m.setApiKeyInput(QString::fromLatin1(c.pasted) + QLatin1Char('x'));
        EXPECT_TRUE(m.keyError().isEmpty());
    }

    // A success takes an earlier complaint away too.
    KeysFixture f;
    AIKeysSectionModel &m = f.make();
    f.secrets.setWritesRefused(QStringLiteral("locked"));
    m.setApiKeyInput(QStringLiteral(" sk-ant-abc\n"));
    m.save();
    ASSERT_FALSE(m.keyError().isEmpty());
    f.secrets.setWritesRefused(std::nullopt);
    m.save();
    EXPECT_TRUE(m.keyError().isEmpty());
    EXPECT_TRUE(m.apiKeyInput().isEmpty());
    EXPECT_EQ(f.keychain.loadAPIKey(P::Anthropic), QStringLiteral("sk-ant-abc"));
    ASSERT_TRUE(eventually([&] { return f.settled(); }, 20'000));
}

TEST(AIKeysSectionModel, ChipsLabelAndRowsFollowTheSavedKeys)
{
    {
        SCOPED_TRACE("no key");
        KeysFixture f;
        AIKeysSectionModel &m = f.make();
        EXPECT_EQ(m.anthropicChip().value("label").toString(), "Claude");
        EXPECT_EQ(m.openAIChip().value("label").toString(), "ChatGPT");
        EXPECT_FALSE(m.openAIChip().value("hasKey").toBool());
        EXPECT_EQ(m.advancedLabel(), "Advanced AI settings");
        EXPECT_TRUE(m.labRows().isEmpty());
        EXPECT_TRUE(m.savedProvidersLine().isEmpty());
        m.setApiKeyInput(QStringLiteral(" \n\t"));
        EXPECT_FALSE(m.canSave());
    }
    {
        SCOPED_TRACE("an OpenAI key only");
        KeysFixture f;
        AIKeysSectionModel &m = f.make();
        m.setApiKeyInput(QStringLiteral("sk-proj-1"));
        m.save();
        ASSERT_TRUE(eventually([&] { return f.settled(); }, 20'000));
        EXPECT_EQ(m.openAIChip().value("label").toString(), "Using ChatGPT");
        EXPECT_EQ(m.anthropicChip().value("label").toString(), "Claude");
        EXPECT_EQ(m.advancedLabel(), "Model and privacy details");
        EXPECT_TRUE(m.savedProvidersLine().isEmpty());
        const QVariantList rows = m.labRows();
        EXPECT_EQ(column(rows, "title"),
            (QStringList { "Texting Style", "Don't Ghost", "EQ", "Rorivazir", "Chatterfold Deep Read" }));
        EXPECT_EQ(column(rows, "providerName"), QStringList(5, QStringLiteral("ChatGPT")));
        EXPECT_EQ(column(rows, "modelID"), (QStringList { "gpt-5.5", "gpt-5.5", "gpt-5.5", "gpt-5.4-mini", "gpt-5.5" }));
        EXPECT_EQ(column(rows, "divider"), (QStringList { "true", "true", "true", "true", "false" }));
        for (const QVariant &row : rows)
            EXPECT_TRUE(row.toMap().value("providerChoices").toList().isEmpty());
        EXPECT_EQ(rows[0].toMap().value("usingLine").toString(), "Using gpt-5.5");
        EXPECT_TRUE(rows[0].toMap().value("estimate").toString().startsWith(QLatin1String("Est. ")));
    }
    {
        SCOPED_TRACE("both keys");
        KeysFixture f;
        f.saveKey(P::OpenAI, "sk-proj-1");
        f.saveKey(P::Anthropic, "sk-ant-1");
        AIKeysSectionModel &m = f.make();
        EXPECT_EQ(m.savedProvidersLine(), "Saved providers: ChatGPT, Claude");
        const QVariantList rows = m.labRows();
        // A lab with no stored vendor uses Anthropic.
        EXPECT_EQ(rows[1].toMap().value("providerName").toString(), "Claude");
        EXPECT_EQ(rows[1].toMap().value("providerChoices").toList().size(), 2);
        m.setProvider("dontGhost", "openai");
        EXPECT_EQ(m.labRows()[1].toMap().value("providerName").toString(), "ChatGPT");
        EXPECT_EQ(f.defaults.stringValue("aiLab.dontGhost.provider"), QStringLiteral("openai"));
        m.setModel("dontGhost", "openai", "gpt-5.4-mini");
        EXPECT_EQ(m.labRows()[1].toMap().value("modelID").toString(), "gpt-5.4-mini");
        ASSERT_TRUE(eventually([&] { return f.settled(); }, 20'000));

        // Clearing the texting style's vendor moves "Using" to the other chip.
        f.controls->setSelectedProvider(P::Anthropic);
        EXPECT_EQ(m.anthropicChip().value("label").toString(), "Using Claude");
        m.clearKey("anthropic");
        EXPECT_EQ(m.openAIChip().value("label").toString(), "Using ChatGPT");
        EXPECT_FALSE(m.anthropicChip().value("hasKey").toBool());
        EXPECT_FALSE(f.keychain.loadAPIKey(P::Anthropic));
    }
}

TEST(AIKeysSectionModel, UsageSectionNeedsTheFlagOnAndAKey)
{
    struct Case {
        const char *name;
        std::optional<bool> override;
        bool key;
        bool shown;
    };
    const std::vector<Case> cases = {
        { "flag off by default, with a key", std::nullopt, true, false },
        { "flag forced on, with a key", true, true, true },
        { "flag forced on, no key", true, false, false },
        { "flag forced off", false, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeysFixture f;
        if (c.key)
            f.saveKey(P::OpenAI, "sk-proj-1");
        AIKeysSectionModel &m = f.make();
        f.flags->setOverride(LMRFeatureFlag::aiUsage, c.override);
        EXPECT_EQ(m.showsUsageSection(), c.shown);
    }
}

TEST(AIKeysSectionModel, IdentityHintsAreTheSharedSettingStoredAsAUserDefault)
{
    KeysFixture f;
    AIKeysSectionModel &m = f.make();
    EXPECT_FALSE(m.includeIdentityHints());
    m.setIncludeIdentityHints(true);
    EXPECT_TRUE(f.identityHints.included());
    EXPECT_EQ(f.defaults.boolValue(QLatin1String(IdentityHintsPreference::kKey)), true);
    // Changed by another reader of the setting, the card redraws.
    QSignalSpy changed(&m, &AIKeysSectionModel::changed);
    f.identityHints.setIncluded(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(m.includeIdentityHints());
}
