#include "aiclient/LLMRequestClient.h"
#include "aiclient/LLMReply.h"
#include "RecordingUsage.h"
#include "aiclient/VadivozArireLLMClient.h"
#include "support/LoopbackHttpServer.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace zarvo;
using P = VadivozArireProvider;
using Kind = VadivozArireLLMError::Kind;

namespace {

const QByteArray kAnthropicReply
    = R"({"content":[{"type":"text","text":"hello"}],"usage":{"input_tokens":12,"output_tokens":3}})";
const QByteArray kOpenAIReply = R"({"output_text":"hi","usage":{"input_tokens":9,"output_tokens":2}})";

struct Harness {
    LoopbackHttpServer server;
    RecordingUsage usage;

    Harness() { EXPECT_TRUE(server.start()); }

    LLMVendorHosts hosts() const { return { server.baseUrl(), server.baseUrl() }; }

    LLMRequestClient client(AILab lab, P provider)
    {
        LLMRequestClient c;
        c.feature = LLMFeatureProfile::forLab(lab);
        c.provider = provider;
        c.apiKey = provider == P::Anthropic ? QStringLiteral("sk-ant-secret") : QStringLiteral("sk-secret");
        c.modelID = QStringLiteral("model-x");
        c.usage = &usage;
        c.runID = QUuid::createUuid();
        c.hosts = hosts();
        return c;
    }

    nlohmann::json lastBody() const
    {
        return nlohmann::json::parse(server.requests().constLast().body.toStdString());
    }
};

} // namespace

TEST(LLMRequestClient, SendsEachVendorsRequestWithTheFeaturesValues)
{
    struct Case {
        AILab lab;
        P provider;
        std::optional<int> limit;
        std::optional<int> sentLimit; // none: no limit key at all
        const char *system;
    };
    const char *style = "You write practical style guides for drafting text messages. Return JSON only.";
    const Case cases[] {
        { AILab::TextingStyle, P::Anthropic, 5000, 5000, style },
        { AILab::TextingStyle, P::Anthropic, 2500, 2500, style },
        { AILab::TextingStyle, P::OpenAI, 3500, 3500, style },
        { AILab::TextingStyle, P::OpenAI, std::nullopt, std::nullopt, style },
        { AILab::DontGhost, P::Anthropic, std::nullopt, 2500,
            "Return JSON only. You help draft text replies but never send them." },
        { AILab::DontGhost, P::OpenAI, std::nullopt, 2500,
            "Return JSON only. You help draft text replies but never send them." },
        { AILab::Eq, P::OpenAI, std::nullopt, 3000,
            "You write relationship reflection reports from selected text excerpts. You never send "
            "messages." },
        { AILab::WorkPersonal, P::Anthropic, std::nullopt, 4000,
            "Return JSON only. You classify local text-message excerpts for a user-controlled Work/Personal "
            "filter. "
            "Never draft or send messages." },
        { AILab::DeepRead, P::OpenAI, std::nullopt, 1500,
            "You turn aggregate texting statistics into short, playful personality reads. You never see "
            "message "
            "bodies. Return JSON only." },
    };
    Harness h;
    h.server.route("POST", "/v1/messages", HttpResponse::json(kAnthropicReply));
    h.server.route("POST", "/v1/responses", HttpResponse::json(kOpenAIReply));
    const QString prompt = QStringLiteral("Profiles: \u201cquoted\u201d \U0001F600\nline two");
    for (const Case &c : cases) {
        SCOPED_TRACE(toString(c.lab).toStdString() + " " + toString(c.provider).toStdString());
        const LLMResult<QString> got = h.client(c.lab, c.provider).send(prompt, c.limit);
        ASSERT_TRUE(got.ok()) << got.error->message.toStdString();
        const HttpRequestRecord request = h.server.requests().constLast();
        const nlohmann::json body = h.lastBody();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(body["model"], "model-x");
        if (c.provider == P::Anthropic) {
            EXPECT_EQ(*got.value, "hello");
            EXPECT_EQ(request.path, "/v1/messages");
            EXPECT_EQ(request.header("x-api-key"), "sk-ant-secret");
            EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
            EXPECT_TRUE(request.header("Authorization").isEmpty());
            EXPECT_EQ(body.size(), 4u);
            EXPECT_EQ(body["max_tokens"], *c.sentLimit);
            EXPECT_EQ(body["system"], c.system);
            EXPECT_EQ(body["messages"],
                nlohmann::json::array({ { { "role", "user" }, { "content", prompt.toStdString() } } }));
        } else {
            EXPECT_EQ(*got.value, "hi");
            EXPECT_EQ(request.path, "/v1/responses");
            EXPECT_EQ(request.header("Authorization"), "Bearer sk-secret");
            EXPECT_TRUE(request.header("x-api-key").isEmpty());
            EXPECT_TRUE(request.header("anthropic-version").isEmpty());
            EXPECT_EQ(body["input"],
                nlohmann::json::array({ { { "role", "developer" }, { "content", c.system } },
                    { { "role", "user" }, { "content", prompt.toStdString() } } }));
            EXPECT_EQ(body.contains("max_output_tokens"), c.sentLimit.has_value());
            if (c.sentLimit) {
                EXPECT_EQ(body["max_output_tokens"], *c.sentLimit);
            }
        }
    }
    EXPECT_FALSE(h.server.requests().constLast().body.contains('\n')) << "compact JSON";
}

TEST(LLMRequestClient, OnlyA2xxStatusIsAnAnswer)
{
    struct Case {
        int status;
        P provider;
        QByteArray body;
        std::optional<QString> error; // none: success
    };
    const QByteArray errorBody = R"({"error":{"type":"rate_limit_error","message":"Slow down"}})";
    const Case cases[] {
        { 200, P::Anthropic, kAnthropicReply, std::nullopt },
        { 299, P::OpenAI, kOpenAIReply, std::nullopt },
        { 300, P::Anthropic, "", QStringLiteral("Claude returned HTTP 300.") },
        { 429, P::OpenAI, errorBody, QStringLiteral("OpenAI: HTTP 429: rate_limit_error: Slow down") },
        { 401, P::Anthropic, errorBody, QStringLiteral("Claude: HTTP 401: rate_limit_error: Slow down") },
        { 502, P::Anthropic, "<html>bad gateway</html>", QStringLiteral("Claude returned HTTP 502.") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        Harness h;
        h.server.setHandler([&](const HttpRequestRecord &) { return HttpResponse::json(c.body, c.status); });
        const LLMResult<QString> got
            = h.client(AILab::TextingStyle, c.provider).send(QStringLiteral("p"), 100);
        if (!c.error) {
            EXPECT_TRUE(got.ok());
            EXPECT_EQ(h.usage.reports().size(), 1);
            continue;
        }
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error->kind, Kind::ApiError);
        EXPECT_EQ(got.error->message, *c.error);
        EXPECT_TRUE(h.usage.reports().isEmpty()) << "an error reply is never recorded";
    }
}

TEST(LLMRequestClient, RecordsAnAnswerBeforeReadingItsText)
{
    Harness h;
    // Answered, but with no text block: recorded all the same.
    h.server.enqueue("POST", "/v1/messages",
        HttpResponse::json(
            R"({"content":[{"type":"tool_use"}],"usage":{"input_tokens":40,"output_tokens":1}})"));
    LLMRequestClient client = h.client(AILab::TextingStyle, P::Anthropic);
    const LLMResult<QString> unreadable = client.send(QStringLiteral("p"), 10);
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(unreadable.error->kind, Kind::InvalidResponse);
    ASSERT_EQ(h.usage.reports().size(), 1);
    const RecordingUsage::Report report = h.usage.reports().first();
    EXPECT_EQ(report.lab, AILab::TextingStyle);
    EXPECT_EQ(report.provider, P::Anthropic);
    EXPECT_EQ(report.modelID, "model-x");
    EXPECT_EQ(report.runID, client.runID);
    EXPECT_EQ(report.root["usage"]["input_tokens"], 40);

    // A 2xx body that is not an object is unreadable and there is nothing to record.
    h.server.enqueue("POST", "/v1/messages", HttpResponse::json(R"([1,2])"));
    EXPECT_EQ(client.send(QStringLiteral("p"), 10).error->kind, Kind::InvalidResponse);
    // The other features count an Anthropic answer only when it carries its content array.
    h.server.enqueue("POST", "/v1/messages", HttpResponse::json(R"({"usage":{"input_tokens":1}})"));
    EXPECT_EQ(h.client(AILab::DontGhost, P::Anthropic).send(QStringLiteral("p"), {}).error->kind,
        Kind::InvalidResponse);
    h.server.enqueue("POST", "/v1/responses", HttpResponse::json(R"({"usage":{"input_tokens":1}})"));
    EXPECT_EQ(
        h.client(AILab::Eq, P::OpenAI).send(QStringLiteral("p"), {}).error->kind, Kind::InvalidResponse);
    ASSERT_EQ(h.usage.reports().size(), 2);
    EXPECT_EQ(h.usage.reports().last().lab, AILab::Eq);

    // Without a recorder the call behaves the same.
    client.usage = nullptr;
    h.server.enqueue("POST", "/v1/messages", HttpResponse::json(kAnthropicReply));
    EXPECT_EQ(client.send(QStringLiteral("p"), 10).value, QStringLiteral("hello"));
    EXPECT_EQ(h.usage.reports().size(), 2);
}

TEST(LLMRequestClient, AnOversizeReplyIsUnreadableAndNotRecorded)
{
    Harness h;
    QByteArray huge = R"({"output_text":")";
    huge += QByteArray(LLMReply::kMaxBodyBytes, 'a');
    huge += R"("})";
    h.server.route("POST", "/v1/responses", HttpResponse::json(huge));
    const LLMResult<QString> got = h.client(AILab::TextingStyle, P::OpenAI).send(QStringLiteral("p"), {});
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error->kind, Kind::InvalidResponse);
    EXPECT_TRUE(h.usage.reports().isEmpty());
}

TEST(LLMRequestClient, ARedirectIsAnErrorReplyAndIsNotFollowed)
{
    Harness h;
    HttpResponse redirect = HttpResponse::json(R"({"error":{"message":"moved"}})", 307);
    redirect.headers.append({ "Location", h.server.url("/elsewhere").toEncoded() });
    h.server.route("POST", "/v1/messages", redirect);
    h.server.route("POST", "/elsewhere", HttpResponse::json(kAnthropicReply));
    const LLMResult<QString> got = h.client(AILab::TextingStyle, P::Anthropic).send(QStringLiteral("p"), 10);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error->kind, Kind::ApiError);
    EXPECT_EQ(got.error->message, "Claude: HTTP 307: moved");
    ASSERT_EQ(h.server.requests().size(), 1) << "the key is never sent on to the new address";
    EXPECT_EQ(h.server.requests().first().path, "/v1/messages");
}

TEST(LLMRequestClient, IdleAndWholeTransferTimeoutsFailWithTheTimedOutText)
{
    const QString timedOut = QStringLiteral(
        "The model request timed out. Try again; Texting Style now generates in smaller batches.");
    {
        Harness h;
        HttpResponse silent = HttpResponse::json(kAnthropicReply);
        silent.delayMs = 120'000;
        h.server.route("POST", "/v1/messages", silent);
        LLMRequestClient client = h.client(AILab::TextingStyle, P::Anthropic);
        client.feature.requestTimeoutMs = 500;
        const LLMResult<QString> got = client.send(QStringLiteral("p"), 10);
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error->kind, Kind::TimedOut);
        EXPECT_EQ(VadivozArireLLMClient::userFacingError(*got.error), timedOut);
    }
    {
        // Data keeps coming, so the idle timeout never fires; the cap on the whole transfer does.
        Harness h;
        HttpResponse dripping = HttpResponse::json(QByteArray(kAnthropicReply).append(QByteArray(4000, ' ')));
        dripping.dripIntervalMs = 20;
        h.server.route("POST", "/v1/messages", dripping);
        LLMRequestClient client = h.client(AILab::TextingStyle, P::Anthropic);
        client.feature.requestTimeoutMs = 30'000;
        client.feature.totalTimeoutMs = 1000;
        const LLMResult<QString> got = client.send(QStringLiteral("p"), 10);
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error->kind, Kind::TimedOut);
        EXPECT_TRUE(h.usage.reports().isEmpty());
    }
}

TEST(LLMRequestClient, TransportFailuresAndRefusedHosts)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    RecordingUsage usage;
    LLMRequestClient client;
    client.feature = LLMFeatureProfile::forLab(AILab::TextingStyle);
    client.provider = P::Anthropic;
    client.apiKey = QStringLiteral("sk-ant-secret");
    client.usage = &usage;
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    client.hosts = { closed, closed };

    const LLMResult<QString> refused = client.send(QStringLiteral("p"), 10);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error->kind, Kind::Transport);
    EXPECT_FALSE(refused.error->message.isEmpty());
    EXPECT_FALSE(refused.error->message.contains("sk-ant-secret"));

    // The other features are told the same failure, not the vendor's fallback text.
    for (const AILab lab : { AILab::DontGhost, AILab::Eq, AILab::WorkPersonal, AILab::DeepRead }) {
        client.feature = LLMFeatureProfile::forLab(lab);
        const LLMResult<QString> plain = client.send(QStringLiteral("p"), {});
        ASSERT_FALSE(plain.ok());
        EXPECT_EQ(plain.error->kind, Kind::Transport);
        EXPECT_EQ(plain.error->message, refused.error->message);
    }

    // A key goes only over HTTPS, or to this machine.
    for (const char *base :
        { "http://api.example.com", "ftp://127.0.0.1", "https://user:pw@api.example.com", "" }) {
        client.hosts = { QUrl(QString::fromLatin1(base)), QUrl(QString::fromLatin1(base)) };
        const LLMResult<QString> got = client.send(QStringLiteral("p"), 10);
        ASSERT_FALSE(got.ok()) << base;
        EXPECT_EQ(got.error->message, "The model host must be an HTTPS address.") << base;
    }
    EXPECT_TRUE(LLMVendorHosts::isAllowedBase(QUrl(QStringLiteral("https://api.anthropic.com"))));
    EXPECT_TRUE(LLMVendorHosts::isAllowedBase(QUrl(QStringLiteral("http://[::1]:8080"))));
    EXPECT_TRUE(usage.reports().isEmpty());
}
