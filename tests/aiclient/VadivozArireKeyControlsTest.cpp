#include "aiclient/VadivozArireKeyControls.h"
#include "aiclient/VadivozArireModelCatalog.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/VadivozArireKeychain.h"
#include "support/Eventually.h"
#include "support/LoopbackHttpServer.h"

#include <QMutex>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>

using namespace zarvo;
using P = VadivozArireProvider;
using Option = VadivozArireModelOption;
using Options = QList<Option>;

namespace {

// Answers each vendor's fetch with what the test set, and counts the fetches.
struct FakeFetches {
    QMutex mutex;
    std::map<P, LLMResult<Options>> answers;
    QList<QPair<P, QString>> calls;

    VadivozArireKeyControls::ModelFetcher fetcher()
    {
        return [this](P provider, const QString &key) {
            QMutexLocker lock(&mutex);
            calls.append({ provider, key });
            const auto found = answers.find(provider);
            return found != answers.end()
                ? found->second
                : LLMResult<Options>::failure(VadivozArireLLMError::invalidResponse());
        };
    }
    int count()
    {
        QMutexLocker lock(&mutex);
        return calls.size();
    }
};

const Options kLiveAnthropic { { "claude-live-1", "Claude Live", "claude-live-1" },
    { "claude-live-2", "Claude Live Two", "claude-live-2" } };

struct Fixture {
    InMemoryDefaults defaults;
    InMemorySecretStore secrets;
    VadivozArireKeychain keychain { secrets };
    FakeFetches fetches;
    std::unique_ptr<VadivozArireKeyControls> controls;

    Fixture() { fetches.answers[P::Anthropic] = LLMResult<Options>::success(kLiveAnthropic); }

    VadivozArireKeyControls &make()
    {
        controls = std::make_unique<VadivozArireKeyControls>(defaults, keychain, fetches.fetcher());
        return *controls;
    }
    void saveKey(P provider, const QString &key) { ASSERT_FALSE(keychain.saveAPIKey(key, provider)); }
    bool settled() const { return !controls->loadingModelsProvider().has_value(); }
};

} // namespace

TEST(VadivozArireKeyControls, StartsFromTheStoredChoicesAndTheKeys)
{
    Fixture f;
    f.saveKey(P::Anthropic, "sk-ant-a");
    f.defaults.setValue("vadivozArire.provider", "anthropic");
    f.defaults.setValue("vadivozArire.modelOverride.openai", " gpt-x ");
    VadivozArireKeyControls &c = f.make();
    EXPECT_EQ(c.selectedProvider(), P::Anthropic);
    EXPECT_EQ(c.openAIModelInput(), " gpt-x ");
    EXPECT_EQ(c.anthropicModelInput(), "");
    EXPECT_FALSE(c.hasOpenAIKey());
    EXPECT_TRUE(c.hasAnthropicKey());
    EXPECT_EQ(c.savedProviders(), QList<P>({ P::Anthropic }));

    Fixture fresh;
    fresh.defaults.setValue("vadivozArire.provider", "Anthropic");
    EXPECT_EQ(fresh.make().selectedProvider(), P::OpenAI);
    EXPECT_FALSE(fresh.defaults.contains("aiLab.textingStyle.provider"));
}

TEST(VadivozArireKeyControls, SavingAPastedKey)
{
    Fixture f;
    VadivozArireKeyControls &c = f.make();
    QSignalSpy rejected(&c, &VadivozArireKeyControls::keyRejected);
    QSignalSpy saved(&c, &VadivozArireKeyControls::keySaved);

    c.setApiKeyInput(" \n ");
    c.saveInferredAPIKey();
    EXPECT_EQ(rejected.count() + saved.count(), 0) << "blank input is ignored";
    EXPECT_EQ(f.secrets.setCount(), 0);

    c.setApiKeyInput("pk-live-123");
    c.saveInferredAPIKey();
    ASSERT_EQ(rejected.count(), 1);
    EXPECT_EQ(rejected.takeFirst().at(0).toString(), "That doesn't look like a Claude or ChatGPT API key.");
    EXPECT_EQ(c.apiKeyInput(), "pk-live-123");
    EXPECT_EQ(f.secrets.setCount(), 0);

    c.setApiKeyInput("sk-ant-new\n");
    c.saveInferredAPIKey();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(f.keychain.loadAPIKey(P::Anthropic), QStringLiteral("sk-ant-new")) << "saved trimmed";
    EXPECT_EQ(c.selectedProvider(), P::Anthropic);
    EXPECT_EQ(f.defaults.stringValue("vadivozArire.provider"), QStringLiteral("anthropic"));
    EXPECT_FALSE(f.defaults.contains("aiLab.textingStyle.provider")) << "the lab choice is left alone";
    EXPECT_TRUE(c.apiKeyInput().isEmpty());
    EXPECT_TRUE(c.hasAnthropicKey());
    EXPECT_EQ(c.loadingModelsProvider(), P::Anthropic);
    ASSERT_TRUE(eventually([&] { return f.settled(); }, 20'000));
    EXPECT_EQ(f.fetches.calls, (QList<QPair<P, QString>> { { P::Anthropic, "sk-ant-new" } }));
    EXPECT_EQ(c.availableModelOptions(P::Anthropic), kLiveAnthropic);
    EXPECT_EQ(f.defaults.value("aiLab.liveModels.anthropic")->toStringList(),
        QStringList({ "claude-live-1", "claude-live-2" }));
    EXPECT_TRUE(c.modelListError().isEmpty());
}

TEST(VadivozArireKeyControls, AFailedSaveKeepsTheEarlierKeyAndRereadsTheFlags)
{
    Fixture f;
    f.saveKey(P::OpenAI, "sk-old");
    VadivozArireKeyControls &c = f.make();
    QSignalSpy rejected(&c, &VadivozArireKeyControls::keyRejected);
    QSignalSpy saved(&c, &VadivozArireKeyControls::keySaved);

    f.secrets.setWritesRefused(QStringLiteral("locked"));
    c.setApiKeyInput("sk-new");
    c.saveInferredAPIKey();
    ASSERT_EQ(rejected.count(), 1);
    EXPECT_EQ(rejected.first().at(0).toString(), "Couldn't save API key.");
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(c.apiKeyInput(), "sk-new");
    EXPECT_EQ(f.keychain.loadAPIKey(P::OpenAI), QStringLiteral("sk-old"));
    EXPECT_TRUE(c.hasOpenAIKey());
    EXPECT_EQ(f.fetches.count(), 0);

    // The store lost the key by other means meanwhile: the flags follow the store.
    f.secrets.setWritesRefused(std::nullopt);
    f.keychain.deleteAPIKey(P::OpenAI);
    f.secrets.setWritesRefused(QStringLiteral("locked"));
    c.saveInferredAPIKey();
    EXPECT_FALSE(c.hasOpenAIKey());
}

TEST(VadivozArireKeyControls, RemovingAKey)
{
    struct Case {
        const char *name;
        bool otherHasKey;
        P selected;
        P expectedSelected;
    };
    const Case cases[] {
        { "selected, other has a key: switch", true, P::Anthropic, P::OpenAI },
        { "selected, no other key: stay", false, P::Anthropic, P::Anthropic },
        { "not selected: unchanged", true, P::OpenAI, P::OpenAI },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f;
        f.saveKey(P::Anthropic, "sk-ant-a");
        if (k.otherHasKey)
            f.saveKey(P::OpenAI, "sk-o");
        VadivozArireKeyControls &c = f.make();
        c.setSelectedProvider(k.selected);
        c.refreshAvailableModels(P::Anthropic);
        ASSERT_TRUE(eventually([&] { return f.settled(); }, 20'000));
        ASSERT_EQ(c.liveModelOptions(P::Anthropic), kLiveAnthropic);
        c.setAnthropicKeyInput("typed");
        c.setApiKeyInput("pasted");

        c.clearAPIKey(P::Anthropic);
        EXPECT_FALSE(f.keychain.loadAPIKey(P::Anthropic));
        EXPECT_FALSE(c.hasAnthropicKey());
        EXPECT_EQ(c.hasOpenAIKey(), k.otherHasKey);
        EXPECT_TRUE(c.liveModelOptions(P::Anthropic).isEmpty());
        EXPECT_EQ(
            c.availableModelOptions(P::Anthropic), VadivozArireModelCatalog::voiceModelOptions(P::Anthropic));
        EXPECT_TRUE(c.anthropicKeyInput().isEmpty());
        EXPECT_TRUE(c.apiKeyInput().isEmpty());
        EXPECT_EQ(c.selectedProvider(), k.expectedSelected);
        EXPECT_EQ(f.defaults.value("aiLab.liveModels.anthropic")->toStringList().size(), 2)
            << "the stored live list stays";
    }
}

TEST(VadivozArireKeyControls, ChoosingAProviderAndAModel)
{
    Fixture f;
    f.saveKey(P::Anthropic, "sk-ant-a");
    VadivozArireKeyControls &c = f.make();

    c.setSelectedProvider(P::Anthropic, AILab::DontGhost);
    EXPECT_EQ(f.defaults.stringValue("aiLab.dontGhost.provider"), QStringLiteral("anthropic"));
    EXPECT_FALSE(f.defaults.contains("vadivozArire.provider"))
        << "only the texting style writes its own entry";
    ASSERT_TRUE(eventually([&] { return f.settled(); }, 20'000));
    EXPECT_EQ(f.fetches.count(), 1) << "a provider still on its defaults is fetched";
    c.setSelectedProvider(P::Anthropic, AILab::TextingStyle);
    EXPECT_EQ(c.selectedProvider(), P::Anthropic);
    EXPECT_EQ(f.defaults.stringValue("vadivozArire.provider"), QStringLiteral("anthropic"));
    EXPECT_EQ(f.fetches.count(), 1) << "a live list is not fetched again";

    c.setModelSelection("claude-live-2", AILab::Eq, P::Anthropic);
    EXPECT_EQ(f.defaults.stringValue("aiLab.eq.model.anthropic"), QStringLiteral("claude-live-2"));
    EXPECT_TRUE(c.anthropicModelInput().isEmpty());
    EXPECT_EQ(c.modelDisplayName(AILab::Eq, P::Anthropic), "Claude Live Two");

    c.setModelSelection("not-offered", AILab::TextingStyle, P::Anthropic);
    EXPECT_EQ(f.defaults.stringValue("aiLab.textingStyle.model.anthropic"), QStringLiteral("claude-live-1"));
    EXPECT_EQ(
        f.defaults.stringValue("vadivozArire.modelOverride.anthropic"), QStringLiteral("claude-live-1"));
    EXPECT_EQ(c.anthropicModelInput(), "claude-live-1");

    // Without a live list the built-in options are offered and named.
    c.setModelSelection("gpt-5.4-mini", AILab::TextingStyle, P::OpenAI);
    EXPECT_EQ(c.openAIModelInput(), "gpt-5.4-mini");
    EXPECT_EQ(c.modelDisplayName(AILab::TextingStyle, P::OpenAI), "GPT-5.4 mini");
    EXPECT_EQ(f.fetches.count(), 1) << "no OpenAI key, no fetch";
}

TEST(VadivozArireKeyControls, FetchOutcomes)
{
    Fixture f;
    f.saveKey(P::OpenAI, "sk-o");
    f.saveKey(P::Anthropic, "sk-ant-a");
    f.fetches.answers[P::Anthropic] = LLMResult<Options>::success({});
    VadivozArireKeyControls &c = f.make();

    // Both saved: two fetches; the indicator follows the one started last.
    c.refreshAvailableModelsForSavedProviders();
    EXPECT_EQ(c.loadingModelsProvider(), P::Anthropic);
    ASSERT_TRUE(eventually([&] { return f.fetches.count() == 2 && f.settled(); }, 20'000));
    ASSERT_TRUE(eventually([&] { return !c.modelListError().isEmpty(); }, 20'000));
    EXPECT_EQ(c.modelListError(), "Couldn't load ChatGPT models. Showing defaults.");
    EXPECT_EQ(
        c.availableModelOptions(P::Anthropic), VadivozArireModelCatalog::voiceModelOptions(P::Anthropic))
        << "an empty live list offers the defaults";
    EXPECT_FALSE(f.defaults.contains("aiLab.liveModels.anthropic")) << "an empty list stores nothing";

    f.fetches.answers[P::Anthropic] = LLMResult<Options>::failure(VadivozArireLLMError::invalidResponse());
    c.refreshAvailableModels(P::Anthropic);
    EXPECT_TRUE(c.modelListError().isEmpty()) << "cleared when a fetch starts";
    ASSERT_TRUE(eventually([&] { return f.settled(); }, 20'000));
    EXPECT_EQ(c.modelListError(), "Couldn't load Claude models. Showing defaults.");
}

TEST(VadivozArireKeyControls, FetchesTheRealListOverHttp)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    server.route("GET", "/v1/models", HttpResponse::json(R"({"data":[{"id":"gpt-5.5"},{"id":"gpt-4.1"}]})"));
    InMemoryDefaults defaults;
    InMemorySecretStore secrets;
    VadivozArireKeychain keychain { secrets };
    ASSERT_FALSE(keychain.saveAPIKey("sk-o", P::OpenAI));
    const LLMVendorHosts hosts { server.baseUrl(), server.baseUrl() };
    VadivozArireKeyControls c(defaults, keychain, [hosts](P provider, const QString &key) {
        return provider == P::OpenAI ? VadivozArireModelCatalog::fetchOpenAI(key, hosts)
                                     : VadivozArireModelCatalog::fetchAnthropic(key, hosts);
    });
    c.refreshAvailableModels(P::OpenAI);
    ASSERT_TRUE(eventually([&] { return !c.loadingModelsProvider(); }, 30'000));
    EXPECT_EQ(c.liveModelOptions(P::OpenAI).size(), 2);
    EXPECT_EQ(server.requests().constLast().header("Authorization"), "Bearer sk-o");
}
