/*
 * Checks what DeepReadLLMClient sends to the two vendors' endpoints and how it turns their replies
 * into text, errors and usage events. Each test queues a response on a loopback server and calls
 * complete(), which runs the blocking client on a worker thread while this thread's event loop
 * serves the request. Usage events reach the recorder separately from the result, so tests wait
 * for them, or settle the event loop before claiming there are none.
 */
#include "labs/deepread/DeepReadLLMClient.h"

#include "DeepReadFixture.h"
#include "aiusage/AIUsageRecording.h"
#include "support/LoopbackHttpServer.h"

#include <nlohmann/json.hpp>

namespace zarvo {
namespace {

using namespace drtest;
using nlohmann::json;

// Keeps events in order of arrival. The list has no lock, which works because the reports are
// posted to the test's thread and are read there too.
class Recorder final : public AIUsageRecording {
public:
    void record(const AIUsageEvent &event) override { events.append(event); }
    QList<AIUsageEvent> events;
};

QByteArray body(const json &value)
{
    return QByteArray::fromStdString(value.dump());
}

class DeepReadLLMClientTest : public ::testing::Test {
protected:
    // The fatal assertion keeps a test body from running without a server to talk to.
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // The client is copied into the worker's lambda, but it holds a plain pointer to the recorder,
    // so the recorder has to outlive the call; as a fixture member it does.
    DeepReadResult<QString> complete(VadivozArireProvider provider, const QString &prompt = "the prompt")
    {
        DeepReadLLMClient client { provider, "sk-test", "model-x", &recorder, {} };
        client.hosts.anthropic = server.baseUrl();
        client.hosts.openAI = server.baseUrl();
        return offMainThread([client, prompt] { return client.complete(prompt); });
    }

    // Lets the usage reports posted to this thread land.
    void settle()
    {
        // Needed where a test claims that no event came, since there is nothing to wait for in
        // that case. The second pass handles what the first one may have posted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    LoopbackHttpServer server;
    Recorder recorder;
};

// Three content blocks come back: the first and last carry text, the middle one has none. The
// pieces are joined without a separator, so {"a": and 1} give {"a":1}. The last block's type is
// "other", so it is the text field that counts and not the type.
TEST_F(DeepReadLLMClientTest, AnthropicRequestAndTextConcatenation)
{
    server.route("POST", "/v1/messages",
        HttpResponse::json(body({ { "content",
                                      json::array({ { { "type", "text" }, { "text", "{\"a\":" } },
                                          { { "type", "tool_use" }, { "id", "x" } },
                                          { { "type", "other" }, { "text", "1}" } } }) },
            { "usage", { { "input_tokens", 900 }, { "output_tokens", 300 } } } })));
    // The dash is not ASCII, so the body comparison below also shows that the prompt survives
    // encoding.
    const auto text = complete(VadivozArireProvider::Anthropic, QString::fromUtf8("stats \u2014 here"));
    ASSERT_TRUE(text) << text.error->userFacingText().toStdString();
    EXPECT_EQ(*text.value, "{\"a\":1}");

    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequestRecord request = server.requests().first();
    EXPECT_EQ(request.path, "/v1/messages");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("x-api-key"), "sk-test");
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_TRUE(request.header("Authorization").isEmpty());
    const json sent = json::parse(request.body.toStdString());
    // Compares the whole body, so an extra or missing field fails as well as a wrong one.
    EXPECT_EQ(sent,
        json({ { "model", "model-x" }, { "max_tokens", 1500 },
            { "system",
                "You turn aggregate texting statistics into short, playful personality reads. You never see "
                "message "
                "bodies. Return JSON only." },
            { "messages", json::array({ { { "role", "user" }, { "content", "stats \u2014 here" } } }) } }));

    // The event is delivered through the event loop and may come after the result.
    ASSERT_TRUE(eventually([&] { return recorder.events.size() == 1; }));
    EXPECT_EQ(recorder.events.first().lab, "deepRead");
    EXPECT_EQ(recorder.events.first().provider, "anthropic");
    EXPECT_EQ(recorder.events.first().modelID, "model-x");
    EXPECT_EQ(recorder.events.first().inputTokens, 900);
    EXPECT_EQ(recorder.events.first().outputTokens, 300);
    // A single read belongs to no run, so the identifier is expected to be unset.
    EXPECT_FALSE(recorder.events.first().runID);
}

// Two replies are queued and two calls made, one for each form in which the text can arrive.
TEST_F(DeepReadLLMClientTest, OpenAIRequestAndItsTwoTextForms)
{
    // Holds both forms at once: the top-level output_text must win, and the nested text must not
    // be appended.
    server.enqueue("POST", "/v1/responses",
        HttpResponse::json(body({ { "output_text", "direct" },
            { "output", json::array({ { { "content", json::array({ { { "text", "ignored" } } }) } } }) } })));
    // Mixes good and unusable parts: "a" is taken, the number 2 is skipped because it is no text,
    // the item without content is passed over, and "b" is added, giving "ab".
    server.enqueue("POST", "/v1/responses",
        HttpResponse::json(body(
            { { "output",
                  json::array({ { { "content", json::array({ { { "text", "a" } }, { { "text", 2 } } }) } },
                      { { "type", "reasoning" } },
                      { { "content", json::array({ { { "type", "output_text" }, { "text", "b" } } }) } } }) },
                { "usage", { { "prompt_tokens", 10 }, { "completion_tokens", 4 } } } })));
    const auto first = complete(VadivozArireProvider::OpenAI);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first.value, "direct");
    const auto second = complete(VadivozArireProvider::OpenAI);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second.value, "ab");

    const HttpRequestRecord request = server.requests().first();
    EXPECT_EQ(request.path, "/v1/responses");
    EXPECT_EQ(request.header("Authorization"), "Bearer sk-test");
    EXPECT_TRUE(request.header("x-api-key").isEmpty());
    const json sent = json::parse(request.body.toStdString());
    EXPECT_EQ(sent["max_output_tokens"], 1500);
    EXPECT_EQ(sent["model"], "model-x");
    // The fixed instructions travel as the first input entry with the developer role, where the
    // Anthropic request uses a separate system field.
    EXPECT_EQ(sent["input"][0]["role"], "developer");
    EXPECT_EQ(sent["input"][1], json({ { "role", "user" }, { "content", "the prompt" } }));
    EXPECT_FALSE(sent.contains("max_tokens"));

    // The first reply had no usage block and still produced an event, so two are expected. The
    // second shows that prompt_tokens is accepted as the input count.
    ASSERT_TRUE(eventually([&] { return recorder.events.size() == 2; }));
    EXPECT_EQ(recorder.events[1].provider, "openai");
    EXPECT_EQ(recorder.events[1].inputTokens, 10);
}

// Sends one bad reply per case and checks both the error and whether the call was still recorded
// as usage.
TEST_F(DeepReadLLMClientTest, FailuresAndWhatTheyRecord)
{
    struct Case {
        const char *name;
        VadivozArireProvider provider;
        HttpResponse response;
        DeepReadError error;
        // True where an event must arrive although the caller gets an error.
        bool recorded;
    };
    const auto anthropic = VadivozArireProvider::Anthropic;
    const auto openAI = VadivozArireProvider::OpenAI;
    // The vendor's message is shown only when it is a string; a page of HTML or a numeric message
    // falls back to a sentence naming the service. A JSON object from OpenAI without output is
    // recorded before its text is found missing, whereas the Anthropic object with a wrong content
    // is not recorded.
    const Case cases[] = {
        { "401 with the vendor's message", anthropic,
            HttpResponse::json(
                "{\"error\":{\"type\":\"authentication_error\",\"message\":\"invalid x-api-key\"}}", 401),
            DeepReadError::apiError("invalid x-api-key"), false },
        { "500 with an HTML page, Anthropic", anthropic, HttpResponse::text("<html>oops</html>", 500),
            DeepReadError::apiError("Claude request failed."), false },
        { "500 with an HTML page, OpenAI", openAI, HttpResponse::text("<html>oops</html>", 500),
            DeepReadError::apiError("ChatGPT request failed."), false },
        { "an error whose message is no text", openAI, HttpResponse::json("{\"error\":{\"message\":7}}", 429),
            DeepReadError::apiError("ChatGPT request failed."), false },
        { "a JSON array", anthropic, HttpResponse::json("[1,2]"), DeepReadError::invalidResponse(), false },
        { "Anthropic without a content array", anthropic, HttpResponse::json("{\"content\":\"text\"}"),
            DeepReadError::invalidResponse(), false },
        { "OpenAI object without output", openAI, HttpResponse::json("{\"id\":\"r\"}"),
            DeepReadError::invalidResponse(), true },
        { "not JSON", openAI, HttpResponse::text("plain words"), DeepReadError::invalidResponse(), false },
    };
    for (const Case &c : cases) {
        // Events are counted per case, so those of the previous one must go first.
        recorder.events.clear();
        server.enqueue("POST", c.provider == anthropic ? "/v1/messages" : "/v1/responses", c.response);
        const auto result = complete(c.provider);
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(*result.error, c.error) << c.name;
        if (c.recorded)
            EXPECT_TRUE(eventually([&] { return recorder.events.size() == 1; })) << c.name;
        else {
            settle();
            EXPECT_TRUE(recorder.events.isEmpty()) << c.name;
        }
    }
}

// An empty content array is a valid reply with nothing in it, unlike the string content above,
// which is an invalid response. Rejecting an empty text is left to the caller.
TEST_F(DeepReadLLMClientTest, AnEmptyReplyTextIsAnEmptyText)
{
    server.route("POST", "/v1/messages", HttpResponse::json("{\"content\":[]}"));
    const auto text = complete(VadivozArireProvider::Anthropic);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text.value->isEmpty());
}

// The server hangs up without a response. The wording of the error is left open, but the user must
// be shown something.
TEST_F(DeepReadLLMClientTest, AClosedConnectionIsATransportFailure)
{
    server.route("POST", "/v1/messages", HttpResponse::drop());
    const auto result = complete(VadivozArireProvider::Anthropic);
    ASSERT_TRUE(result.error);
    EXPECT_FALSE(result.error->userFacingText().isEmpty());
}

} // namespace
} // namespace zarvo
