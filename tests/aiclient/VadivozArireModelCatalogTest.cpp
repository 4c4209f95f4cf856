#include "aiclient/VadivozArireModelCatalog.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

using namespace zarvo;
namespace Catalog = VadivozArireModelCatalog;
using P = VadivozArireProvider;
using Option = VadivozArireModelOption;

namespace {

QStringList ids(const QList<Option> &options)
{
    QStringList out;
    for (const Option &option : options)
        out.append(option.id);
    return out;
}

QStringList labels(const QList<Option> &options)
{
    QStringList out;
    for (const Option &option : options)
        out.append(option.label);
    return out;
}

} // namespace

TEST(VadivozArireModelCatalog, OffersOnlyOpenAITextModels)
{
    const std::pair<const char *, bool> cases[] {
        { "gpt-5.5", true },
        { "chatgpt-4o-latest", true },
        { "o3", true },
        { "o4-mini-deep", true },
        { "O3-PRO", true }, // tested on the lower-cased id
        { "gpt-4o-realtime-preview", false },
        { "gpt-4o-transcribe", false },
        { "GPT-IMAGE-1", false },
        { "gpt-4o-mini-tts", false },
        { "gpt-audio", false },
        { "text-embedding-3-large", false },
        { "omni-moderation-latest", false },
        { "whisper-1", false },
        { "sora-2", false },
        { "o3-realtime", false },
        { "omni", false }, // o followed by a letter
        { "dall-e-3", false },
        { "gpt5", false },
        { "", false },
    };
    for (const auto &[id, offered] : cases)
        EXPECT_EQ(Catalog::isOpenAITextModel(QString::fromLatin1(id)), offered) << id;
}

TEST(VadivozArireModelCatalog, RanksLabelsAndSorts)
{
    const std::pair<const char *, int> ranks[] {
        { "claude-opus-4-8", 0 },
        { "gpt-5.5-pro", 0 },
        { "gpt-5.4-mini", 1 },
        { "claude-sonnet-4-6", 2 },
        { "gpt-5-mini", 2 },
        { "gpt-4.1", 3 },
        { "o4-mini", 3 },
        { "claude-haiku-4-5", 4 },
        { "chatgpt-nano", 4 },
        { "chatgpt-4o-latest", 3 }, // "gpt-4"
        { "davinci", 5 },
    };
    for (const auto &[id, rank] : ranks)
        EXPECT_EQ(Catalog::qualityRank(QString::fromLatin1(id)), rank) << id;

    const std::pair<const char *, const char *> names[] {
        { "gpt-5.4-mini", "GPT 5.4 Mini" },
        { "claude-opus-4-8", "Claude Opus 4 8" },
        { "GPT__4o--x", "GPT 4o X" },
        { "o3", "O3" },
        { "-", "" },
    };
    for (const auto &[id, name] : names)
        EXPECT_EQ(Catalog::displayName(QString::fromLatin1(id)), name) << id;

    EXPECT_EQ(Catalog::sortModelOptions(Catalog::voiceModelOptions(P::Anthropic)),
        Catalog::voiceModelOptions(P::Anthropic));
    EXPECT_EQ(labels(Catalog::sortModelOptions(Catalog::voiceModelOptions(P::OpenAI))),
        QStringList({ "GPT-5.5 pro", "GPT-5.4 mini", "GPT-5.5" }));

    // Equal rank: labels without regard to case; equal labels keep the vendor's order; the first
    // of a repeated id wins.
    const QList<Option> mixed {
        { "x-b", "beta", "1" },
        { "x-a", "Alpha", "2" },
        { "x-c", "BETA", "3" },
        { "x-a", "Zulu", "4" },
        { "x-opus", "zeta", "5" },
    };
    const QList<Option> sorted = Catalog::sortModelOptions(mixed);
    EXPECT_EQ(ids(sorted), QStringList({ "x-opus", "x-a", "x-b", "x-c" }));
    EXPECT_EQ(sorted[1].label, "Alpha");
}

TEST(VadivozArireModelCatalog, ReadsTheModelListBodies)
{
    const LLMResult<QList<Option>> openAI = Catalog::openAIOptions(
        R"({"data":[{"id":"gpt-4.1"},{"id":"whisper-1"},{"id":7},{"name":"x"},"bare",{"id":"gpt-5.5-pro"},{"id":"gpt-4.1"}]})");
    ASSERT_TRUE(openAI.ok());
    EXPECT_EQ(*openAI.value,
        QList<Option>(
            { { "gpt-5.5-pro", "GPT 5.5 Pro", "gpt-5.5-pro" }, { "gpt-4.1", "GPT 4.1", "gpt-4.1" } }));

    const LLMResult<QList<Option>> anthropic = Catalog::anthropicOptions(
        R"({"data":[{"id":"claude-haiku-4-5","display_name":"  Claude Haiku 4.5\n"},{"id":"claude-x-1","display_name":"   "},{"id":"claude-y","display_name":3},{"id":"embed-1"}]})");
    ASSERT_TRUE(anthropic.ok());
    EXPECT_EQ(*anthropic.value,
        QList<Option>({ { "claude-haiku-4-5", "Claude Haiku 4.5", "claude-haiku-4-5" },
            { "claude-x-1", "Claude X 1", "claude-x-1" }, { "claude-y", "Claude Y", "claude-y" },
            { "embed-1", "Embed 1", "embed-1" } }));

    EXPECT_TRUE(Catalog::openAIOptions(R"({"data":[]})").value->isEmpty());
    for (const QByteArray &body : { QByteArray(R"({"models":[]})"), QByteArray(R"({"data":{}})"),
             QByteArray("[]"), QByteArray("not json") }) {
        EXPECT_EQ(Catalog::anthropicOptions(body).error->kind, VadivozArireLLMError::Kind::InvalidResponse)
            << body.toStdString();
    }
}

TEST(VadivozArireModelCatalog, FetchesEachVendorsListWithItsKey)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    const LLMVendorHosts hosts { server.baseUrl(), server.baseUrl() };
    server.enqueue("GET", "/v1/models", HttpResponse::json(R"({"data":[{"id":"gpt-5.5"},{"id":"tts-1"}]})"));
    const LLMResult<QList<Option>> openAI = Catalog::fetchOpenAI(QStringLiteral("sk-one"), hosts);
    ASSERT_TRUE(openAI.ok());
    EXPECT_EQ(ids(*openAI.value), QStringList({ "gpt-5.5" }));
    HttpRequestRecord request = server.requests().constLast();
    EXPECT_EQ(request.method, "GET");
    EXPECT_TRUE(request.query.isEmpty());
    EXPECT_EQ(request.header("Authorization"), "Bearer sk-one");

    server.enqueue("GET", "/v1/models",
        HttpResponse::json(R"({"data":[{"id":"claude-sonnet-4-6","display_name":"Claude Sonnet 4.6"}]})"));
    const LLMResult<QList<Option>> anthropic = Catalog::fetchAnthropic(QStringLiteral("sk-ant-two"), hosts);
    ASSERT_TRUE(anthropic.ok());
    EXPECT_EQ(labels(*anthropic.value), QStringList({ "Claude Sonnet 4.6" }));
    request = server.requests().constLast();
    EXPECT_EQ(request.query, "limit=1000");
    EXPECT_EQ(request.header("x-api-key"), "sk-ant-two");
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_TRUE(request.header("Authorization").isEmpty());

    // A revoked key, a redirect or a broken body fails the whole fetch.
    HttpResponse moved = HttpResponse::json(R"({"data":[]})", 301);
    moved.headers.append({ "Location", server.url("/v2/models").toEncoded() });
    for (const HttpResponse &reply : { HttpResponse::json(R"({"error":{"message":"bad key"}})", 401), moved,
             HttpResponse::json("{\"data\":[") }) {
        server.enqueue("GET", "/v1/models", reply);
        const LLMResult<QList<Option>> failed = Catalog::fetchOpenAI(QStringLiteral("sk-one"), hosts);
        ASSERT_FALSE(failed.ok()) << reply.status;
        EXPECT_EQ(failed.error->kind, VadivozArireLLMError::Kind::InvalidResponse) << reply.status;
    }
    for (const HttpRequestRecord &seen : server.requests())
        EXPECT_EQ(seen.path, "/v1/models");
}
