#include "preferences/VadivozArireKeychain.h"
#include "platform/InMemorySecretStore.h"
#include "platform/LibsecretSecretStore.h"

#include <gtest/gtest.h>

using namespace zarvo;
using P = VadivozArireProvider;

namespace {

const QString kService = QString::fromLatin1(VadivozArireKeychain::kService);

// Save, replace, load and delete on any store, leaving the store as it found the items.
void exerciseKeychain(SecretStore &store)
{
    VadivozArireKeychain keychain { store };
    keychain.deleteAPIKey(P::OpenAI);
    keychain.deleteAPIKey(P::Anthropic);
    EXPECT_FALSE(keychain.loadAPIKey(P::OpenAI));

    const QString first = QStringLiteral("sk-first \u00e9 key\n");
    EXPECT_FALSE(keychain.saveAPIKey(first, P::OpenAI));
    EXPECT_EQ(keychain.loadAPIKey(P::OpenAI), first) << "byte for byte, untrimmed";
    EXPECT_FALSE(keychain.saveAPIKey(QStringLiteral("sk-ant-other"), P::Anthropic));

    EXPECT_FALSE(keychain.saveAPIKey(QStringLiteral("sk-second"), P::OpenAI));
    EXPECT_EQ(keychain.loadAPIKey(P::OpenAI), QStringLiteral("sk-second"));
    EXPECT_EQ(keychain.loadAPIKey(P::Anthropic), QStringLiteral("sk-ant-other"))
        << "the other vendor untouched";

    keychain.deleteAPIKey(P::OpenAI);
    EXPECT_FALSE(keychain.loadAPIKey(P::OpenAI));
    keychain.deleteAPIKey(P::OpenAI); // nothing left: silent
    EXPECT_EQ(keychain.loadAPIKey(P::Anthropic), QStringLiteral("sk-ant-other"));
    keychain.deleteAPIKey(P::Anthropic);
    EXPECT_FALSE(keychain.loadAPIKey(P::Anthropic));
}

} // namespace

TEST(VadivozArireProvider, InfersTheVendorFromTheTrimmedPrefix)
{
    struct Case {
        QString pasted;
        std::optional<P> expected;
    };
    const Case cases[] {
        { QStringLiteral("sk-ant-api03-abc"), P::Anthropic }, // also begins with "sk-"
        { QStringLiteral("  sk-ant-x\n"), P::Anthropic },
        { QStringLiteral("sk-proj-abc"), P::OpenAI },
        { QStringLiteral("\tsk-abc \r\n"), P::OpenAI },
        { QStringLiteral("sk-"), P::OpenAI },
        { QStringLiteral("SK-ant-abc"), std::nullopt },
        { QStringLiteral("Sk-abc"), std::nullopt },
        { QStringLiteral("key sk-abc"), std::nullopt },
        { QStringLiteral("sk_abc"), std::nullopt },
        { QString(), std::nullopt },
        { QStringLiteral(" \n\t "), std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(inferVadivozArireProvider(c.pasted), c.expected) << c.pasted.toStdString();
    EXPECT_EQ(displayName(P::OpenAI), "ChatGPT");
    EXPECT_EQ(displayName(P::Anthropic), "Claude");
}

TEST(VadivozArireKeychain, SavesReplacesAndDeletesOneItemPerVendor)
{
    InMemorySecretStore store;
    exerciseKeychain(store);

    VadivozArireKeychain keychain { store };
    EXPECT_FALSE(keychain.saveAPIKey(QStringLiteral("sk-a"), P::OpenAI));
    EXPECT_FALSE(keychain.saveAPIKey(QStringLiteral("sk-b"), P::OpenAI));
    EXPECT_EQ(store.size(), 1);
    EXPECT_EQ(store.peek(kService, QStringLiteral("texting-voice-api-key-openai")), QByteArray("sk-b"));
}

TEST(VadivozArireKeychain, AFailedSaveKeepsTheEarlierKeyAndSaysWhy)
{
    InMemorySecretStore store;
    VadivozArireKeychain keychain { store };
    ASSERT_FALSE(keychain.saveAPIKey(QStringLiteral("sk-old"), P::OpenAI));
    const int removesBefore = store.removeCount();

    store.setWritesRefused(QStringLiteral("Cannot create an item in a locked collection"));
    const std::optional<VadivozArireError> error
        = keychain.saveAPIKey(QStringLiteral("sk-new-secret"), P::OpenAI);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, VadivozArireError::Kind::WriteFailed);
    EXPECT_TRUE(error->payload.contains("locked collection")) << error->payload.toStdString();
    EXPECT_FALSE(error->payload.contains("sk-new-secret")) << "the key never reaches an error text";
    EXPECT_EQ(keychain.loadAPIKey(P::OpenAI), QStringLiteral("sk-old"));
    EXPECT_EQ(store.removeCount(), removesBefore) << "a save replaces in one step, never delete then add";

    store.setWritesRefused(std::nullopt);
    store.setUnavailable(QStringLiteral("no Secret Service"));
    EXPECT_TRUE(keychain.saveAPIKey(QStringLiteral("sk-new"), P::Anthropic));
    keychain.deleteAPIKey(P::OpenAI); // silent
    store.setUnavailable(std::nullopt);
    EXPECT_EQ(keychain.loadAPIKey(P::OpenAI), QStringLiteral("sk-old"));
    EXPECT_FALSE(keychain.loadAPIKey(P::Anthropic)) << "no plaintext fallback anywhere";
}

TEST(VadivozArireKeychain, RoundTripsThroughTheSecretService)
{
    if (qgetenv("ZARVO_SECRET_SERVICE_AVAILABLE") != "1")
        GTEST_SKIP() << "needs an unlocked Secret Service on the session bus (scripts/test.sh provides one)";
    LibsecretSecretStore store;
    exerciseKeychain(store);
}
