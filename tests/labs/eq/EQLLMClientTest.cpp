/*
 * Checks the blocking AI client against a loopback server for both providers: what it sends, how a
 * reply becomes text or an error, and when token usage is reported. The client runs on a worker
 * thread while the test's thread keeps its event loop turning, because the server answers there
 * and usage reports arrive there. A direct call from the test's thread would block the loop that
 * has to answer it. Usage can arrive after the result, so tests that expect it wait for it
 * separately.
 */
#include "labs/eq/EQLLMClient.h"

#include "EQFixture.h"
#include "aiusage/AIUsageRecording.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>

namespace zarvo {
namespace {

using namespace eqtest;
using nlohmann::json;

// The list has no lock. That holds as long as reports are delivered on the test's own thread,
// which also reads the list.
struct RecordedUsage final : AIUsageRecording {
    QList<AIUsageEvent> events;
    void record(const AIUsageEvent &event) override { events.append(event); }
};

class EQLLMClientTest : public ::testing::Test {
protected:
    EQLLMClientTest() { EXPECT_TRUE(server.start()); }

    EQLLMClient client(VadivozArireProvider provider)
    {
        EQLLMClient c { provider, QStringLiteral("sk-test"), QStringLiteral("model-x"), &usage, {} };
        // Both hosts are the same server, so the path alone, /v1/messages or /v1/responses, shows
        // which provider's request was made.
        c.hosts.anthropic = server.baseUrl();
        c.hosts.openAI = server.baseUrl();
        return c;
    }

    EQResult<QString> call(VadivozArireProvider provider, const QString &prompt = QStringLiteral("the prompt"))
    {
        const EQLLMClient c = client(provider);
        // The worker borrows the client and the prompt by reference. They stay alive because
        // offMainThread does not return before the work has ended.
        EQResult<QString> result = offMainThread([&] { return c.send(prompt, EQLLMClient::kMaxTokens); });
        QCoreApplication::processEvents(); // the usage report hops to this thread
        return result;
    }

    LoopbackHttpServer server;
    RecordedUsage usage;
};

TEST_F(EQLLMClientTest, AnthropicRequestCarriesKeyVersionSystemAndPrompt)
{
    // The tool_use block between the two text blocks is skipped, and the texts are joined with
    // nothing added: "# Short" and " Read" give "# Short Read".
    server.route("POST", "/v1/messages",
        HttpResponse::json(R"({"content":[{"type":"text","text":"# Short"},{"type":"tool_use","id":"t"},
            {"type":"text","text":" Read"}],"usage":{"input_tokens":1200,"output_tokens":300}})"));
    const EQResult<QString> reply = call(VadivozArireProvider::Anthropic);
    ASSERT_TRUE(reply) << reply.error->userFacingText().toStdString();
    EXPECT_EQ(*reply.value, "# Short Read");

    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequestRecord request = server.requests().first();
    EXPECT_EQ(request.header("x-api-key"), "sk-test");
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_TRUE(request.header("authorization").isEmpty());
    const json body = json::parse(request.body.toStdString());
    // The whole body is compared, so an additional field would fail the test as surely as a
    // missing one.
    EXPECT_EQ(body, json({ { "model", "model-x" }, { "max_tokens", 3000 },
                        { "system",
                            "You write relationship reflection reports from selected text excerpts. You never send "
                            "messages." },
                        { "messages", json::array({ { { "role", "user" }, { "content", "the prompt" } } }) } }));

    ASSERT_TRUE(eventually([&] { return usage.events.size() == 1; }));
    EXPECT_EQ(usage.events[0].lab, "eq");
    EXPECT_EQ(usage.events[0].provider, "anthropic");
    EXPECT_EQ(usage.events[0].modelID, "model-x");
    EXPECT_EQ(usage.events[0].inputTokens, 1200);
    EXPECT_EQ(usage.events[0].outputTokens, 300);
    EXPECT_EQ(usage.events[0].runID, std::nullopt);
}

TEST_F(EQLLMClientTest, OpenAIRequestUsesBearerDeveloperAndUserInput)
{
    // Text is gathered across all output items. The reasoning item has no content and adds
    // nothing, the next gives "one " and "two", and the last part counts even though it has no
    // type.
    server.route("POST", "/v1/responses",
        HttpResponse::json(R"({"output":[{"type":"reasoning"},{"content":[{"type":"output_text","text":"one "},
            {"type":"output_text","text":"two"}]},{"content":[{"text":" three"}]}]})"));
    const EQResult<QString> reply = call(VadivozArireProvider::OpenAI);
    ASSERT_TRUE(reply) << reply.error->userFacingText().toStdString();
    EXPECT_EQ(*reply.value, "one two three");
    const HttpRequestRecord request = server.requests().first();
    EXPECT_EQ(request.header("authorization"), "Bearer sk-test");
    EXPECT_TRUE(request.header("x-api-key").isEmpty());
    const json body = json::parse(request.body.toStdString());
    EXPECT_EQ(body["max_output_tokens"], 3000);
    EXPECT_EQ(body["input"][0]["role"], "developer");
    EXPECT_EQ(body["input"][1], json({ { "role", "user" }, { "content", "the prompt" } }));
    EXPECT_FALSE(body.contains("max_tokens"));
}

TEST_F(EQLLMClientTest, RepliesAndTheirOutcomes)
{
    // Each row sets exactly one of text and error. An empty text is still a success and differs
    // from no text at all.
    struct Case {
        const char *name;
        VadivozArireProvider provider;
        HttpResponse response;
        std::optional<QString> text;
        std::optional<EQError> error;
        int usageEvents;
    };
    const auto anthropic = VadivozArireProvider::Anthropic;
    const auto openAI = VadivozArireProvider::OpenAI;
    // Usage does not follow success. The OpenAI object without output is an invalid response yet
    // reports one event, while the Anthropic reply without content reports none although it
    // carries a token count. HTTP errors report none.
    const Case cases[] = {
        { "401 with the vendor's message", anthropic,
            HttpResponse::json(R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})", 401),
            std::nullopt, EQError::api("invalid x-api-key"), 0 },
        { "500 with an HTML page", anthropic, HttpResponse::text("<html><body>Bad gateway</body></html>", 500),
            std::nullopt, EQError::api("Claude request failed."), 0 },
        { "OpenAI 500 with an HTML page", openAI, HttpResponse::text("<html>oops</html>", 500), std::nullopt,
            EQError::api("ChatGPT request failed."), 0 },
        { "OpenAI 429 with the vendor's message", openAI,
            HttpResponse::json(R"({"error":{"message":"Rate limit reached","type":"requests"}})", 429), std::nullopt,
            EQError::api("Rate limit reached"), 0 },
        { "a JSON array", anthropic, HttpResponse::json("[1,2]"), std::nullopt, EQError::invalidResponse(), 0 },
        { "Anthropic without content", anthropic, HttpResponse::json(R"({"usage":{"input_tokens":5}})"),
            std::nullopt, EQError::invalidResponse(), 0 },
        { "OpenAI empty output_text", openAI, HttpResponse::json(R"({"output_text":"","output":[]})"), QString(),
            std::nullopt, 1 },
        { "OpenAI object without output", openAI, HttpResponse::json(R"({"id":"resp_1"})"), std::nullopt,
            EQError::invalidResponse(), 1 },
    };
    for (const Case &c : cases) {
        usage.events.clear();
        server.route("POST", c.provider == anthropic ? "/v1/messages" : "/v1/responses", c.response);
        const EQResult<QString> reply = call(c.provider);
        EXPECT_EQ(reply.value, c.text) << c.name;
        EXPECT_EQ(reply.error, c.error) << c.name;
        // For rows that expect no usage this is true at once, as 0 >= 0. Handling pending events
        // once more then gives an unwanted report the chance to show up before the count is
        // compared.
        eventually([&] { return usage.events.size() >= c.usageEvents; }, 2000);
        QCoreApplication::processEvents();
        EXPECT_EQ(usage.events.size(), c.usageEvents) << c.name;
        // Neither OpenAI reply in these rows carries token counts, so the event must leave them
        // unset and not claim zero.
        if (c.usageEvents == 1) {
            EXPECT_EQ(usage.events[0].inputTokens, std::nullopt) << c.name;
        }
    }
}

TEST_F(EQLLMClientTest, AClosedConnectionIsAFailureWithoutUsage)
{
    // The server hangs up without answering, so there is no vendor message to pass on. The test
    // asks only for some text to show and for no usage event.
    server.route("POST", "/v1/messages", HttpResponse::drop());
    const EQResult<QString> reply = call(VadivozArireProvider::Anthropic);
    ASSERT_TRUE(reply.error);
    EXPECT_FALSE(reply.error->userFacingText().isEmpty());
    EXPECT_TRUE(usage.events.isEmpty());
}

} // namespace
} // namespace zarvo
