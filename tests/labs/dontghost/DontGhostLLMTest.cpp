/*
 * Checks the step in which a language model judges the on-device suggestions. A batch becomes a
 * prompt, goes to one of two vendor endpoints, and the reply text is parsed into decisions that
 * are matched back to the batch by thread id. Parser and prompt are tested as plain functions. The
 * client tests use a loopback server in the same process, with the blocking call moved to a worker
 * thread so that the server can answer. Failures come back inside the result with a text for the
 * user.
 */
#include "labs/dontghost/DontGhostLLMClient.h"
#include "labs/dontghost/DontGhostLLMResponseParser.h"

#include "DontGhostFixture.h"
#include "aiusage/AIUsageRecording.h"
#include "labs/dontghost/DontGhostDateText.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QTcpServer>

namespace zarvo {
namespace {

using namespace dgtest;
using DontGhostLLMResponseParser::ThreadDecision;
using nlohmann::json;

// An empty list and no value mean different things: the first is a readable answer that names no
// threads, the second is a reply that cannot be used.
TEST(DontGhostLLMResponseParser, FindsDecisionsWhereverTheReplyPutsThem)
{
    struct Case {
        const char *name;
        QString reply;
        std::optional<QList<ThreadDecision>> decisions;
    };
    // The first two cases must both yield this decision, although the second has blanks around its
    // reason, which are trimmed.
    const ThreadDecision seven { 7, true, "Asked about dinner", 0.9 };
    // A decision needs a numeric id; one with a string id is skipped, and if nothing is left the
    // whole reply counts as unreadable. A missing or blank reason becomes "Needs a reply.", a
    // missing or non-numeric confidence becomes 0.7, and should_reply is read when should_surface
    // is absent. In the last case the leading 3 must not end the search before the fence is
    // reached.
    const Case cases[] = {
        { "fenced with a language word and prose",
            "Here you go:\n```json\n{\"threads\":[{\"id\":7,\"should_surface\":true,\"reason\":\"Asked about "
            "dinner\",\"confidence\":0.9}]}\n```\nHope that helps.",
            QList<ThreadDecision> { seven } },
        { "inline object in prose",
            "Sure! {\"threads\":[{\"id\":7,\"should_surface\":true,\"reason\":\" Asked about dinner \",\"confidence\":0.9}]} "
            "done",
            QList<ThreadDecision> { seven } },
        { "empty threads", "{\"threads\":[]}", QList<ThreadDecision> {} },
        { "no threads member", "{\"result\":[]}", std::nullopt },
        { "threads not objects", "{\"threads\":[1,2]}", std::nullopt },
        { "defaults", "{\"threads\":[{\"id\":3,\"should_surface\":false}]}",
            QList<ThreadDecision> { { 3, false, "Needs a reply.", 0.7 } } },
        { "should_reply stands in", "{\"threads\":[{\"id\":3,\"should_reply\":true,\"reason\":\"   \"}]}",
            QList<ThreadDecision> { { 3, true, "Needs a reply.", 0.7 } } },
        { "string id skipped, the rest kept",
            "{\"threads\":[{\"id\":\"3\",\"should_surface\":true},{\"id\":4,\"should_surface\":true,\"confidence\":\"high\"}]}",
            QList<ThreadDecision> { { 4, true, "Needs a reply.", 0.7 } } },
        { "nothing readable", "{\"threads\":[{\"id\":\"3\",\"should_surface\":true}]}", std::nullopt },
        { "prose only", "I could not decide.", std::nullopt },
        { "a scalar first, then the fence", "3\n```\n{\"threads\":[]}\n```", QList<ThreadDecision> {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(DontGhostLLMResponseParser::parseThreadDecisions(c.reply), c.decisions) << c.name;

    // The trimmed reply as a whole comes first, then the inside of the fence. The object is not
    // listed twice, although it could also be found by looking for braces.
    EXPECT_EQ(DontGhostLLMResponseParser::jsonCandidates("  ```\n{}\n```  "), QStringList({ "```\n{}\n```", "{}" }));
}

DontGhostSuggestion suggestion(qint64 id, DontGhostKind kind = DontGhostKind::OwedReply)
{
    DontGhostSuggestion s;
    s.threadID = id;
    s.displayName = QStringLiteral("Person %1").arg(id);
    s.handle = QStringLiteral("+1555010%1").arg(id, 4, 10, QLatin1Char('0'));
    s.kind = kind;
    s.lastInboundAt = daysAgo(3);
    // Set apart from the list below, whose newest message is 3 days old. A prompt that took
    // last_message_at from the list instead of this field would therefore be noticed.
    s.lastMessageAt = daysAgo(2);
    s.reason = "on-device";
    s.confidence = 0.5;
    // Ten messages, m0 to m9, from 12 down to 3 days old; the odd ones are the user's.
    for (int i = 0; i < 10; ++i)
        s.messages.append({ i, i % 2 == 1, std::nullopt, QStringLiteral("m%1").arg(i), daysAgo(12 - i) });
    return s;
}

TEST(DontGhostLLMClient, PromptHoldsTheInstructionAndTheLastEightMessagesPerThread)
{
    const QString instruction = DontGhostLLMClient::instructionText();
    // Pins the layout of the instruction: an added or dropped line fails here even when its start
    // and end still match.
    EXPECT_EQ(instruction.count(QLatin1Char('\n')), 25);
    EXPECT_TRUE(instruction.startsWith(QString::fromUtf8(
        "You help the user keep relationships they care about from quietly going cold \u2014 without nagging anyone.\n\n")));
    EXPECT_TRUE(instruction.endsWith("\n\nThreads:\n"));
    EXPECT_TRUE(instruction.contains(
        "{\"threads\":[{\"id\":123,\"should_surface\":true,\"reason\":\"short reason\",\"confidence\":0.0}]}\n"));

    const QString prompt = DontGhostLLMClient::prompt({ suggestion(42, DontGhostKind::FollowUp) });
    ASSERT_TRUE(prompt.startsWith(instruction));
    // The thread array follows the instruction directly, so what remains after cutting the
    // instruction off must parse as JSON on its own.
    const json threads = json::parse(prompt.mid(instruction.size()).toStdString());
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0]["id"], 42);
    EXPECT_EQ(threads[0]["kind"], "follow_up");
    EXPECT_EQ(threads[0]["person"], "Person 42");
    EXPECT_EQ(threads[0]["last_message_at"], DontGhostDateText::format(daysAgo(2)).toStdString());
    ASSERT_EQ(threads[0]["messages"].size(), 8u);
    // The last eight of ten begin at m2, which is 12 - 2 = 10 days old and even, so it is from
    // them. Comparing the whole object also catches an additional field. The final entry is m9,
    // which is odd and so the user's.
    EXPECT_EQ(threads[0]["messages"][0], json({ { "body", "m2" }, { "from", "them" },
                                             { "sent_at", DontGhostDateText::format(daysAgo(10)).toStdString() } }));
    EXPECT_EQ(threads[0]["messages"][7]["from"], "me");
}

// Keeps usage events in memory so that a test can look at what the client reported.
class Recorder final : public AIUsageRecording {
public:
    void record(const AIUsageEvent &event) override { events.append(event); }
    QList<AIUsageEvent> events;
};

class DontGhostLLMClientTest : public ::testing::Test {
protected:
    // The server has to run before client() asks for its base URL. A failed assertion here keeps
    // the test body from running.
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // Both hosts lead to the same server, so the path of the request shows which vendor's format
    // was used. The client points to the fixture's recorder and must not outlive it.
    DontGhostLLMClient client(VadivozArireProvider provider)
    {
        DontGhostLLMClient c;
        c.provider = provider;
        c.apiKey = "sk-test";
        c.modelID = "model-x";
        c.recorder = &recorder;
        c.runID = runID;
        c.hosts.anthropic = server.baseUrl();
        c.hosts.openAI = server.baseUrl();
        return c;
    }

    // Capturing by reference works because offMainThread waits for the result before it returns.
    DontGhostResult<QList<DontGhostSuggestion>> classify(
        const DontGhostLLMClient &c, const QList<DontGhostSuggestion> &batch)
    {
        return offMainThread([&] { return c.classifyBatch(batch); });
    }

    // json::array is spelled out because nlohmann turns a braced list of string-keyed pairs into
    // an object.
    static QByteArray anthropicReply(const QString &text)
    {
        return QByteArray::fromStdString(json({ { "content", json::array({ { { "type", "text" }, { "text", text.toStdString() } } }) },
            { "usage", { { "input_tokens", 100 }, { "output_tokens", 20 } } } })
                                             .dump());
    }

    LoopbackHttpServer server;
    Recorder recorder;
    QUuid runID = QUuid::createUuid();
};

TEST_F(DontGhostLLMClientTest, AnthropicDecisionsKeepInputOrderAndTheOnDeviceKind)
{
    // The decisions arrive as 3, 1, 2, 3, 99 for the batch 1, 2, 3, 4. Two cards come back, 1 and
    // then 3, in batch order: 2 is turned down, 4 has no decision, 99 is not in the batch, and the
    // later decision for 3 replaces the earlier one.
    server.route("POST", "/v1/messages",
        HttpResponse::json(anthropicReply("{\"threads\":[{\"id\":3,\"should_surface\":true,\"reason\":\"first\"},"
                                          "{\"id\":1,\"should_surface\":true,\"reason\":\"one\",\"confidence\":0.8},"
                                          "{\"id\":2,\"should_surface\":false},"
                                          "{\"id\":3,\"should_surface\":true,\"reason\":\"later wins\"},"
                                          "{\"id\":99,\"should_surface\":true}]}")));
    const auto result = classify(client(VadivozArireProvider::Anthropic),
        { suggestion(1, DontGhostKind::FollowUp), suggestion(2), suggestion(3), suggestion(4) });
    ASSERT_TRUE(result) << result.error->userFacingText().toStdString();
    ASSERT_EQ(result.value->size(), 2);
    EXPECT_EQ(result.value->at(0).threadID, 1);
    EXPECT_EQ(result.value->at(0).reason, "one");
    EXPECT_DOUBLE_EQ(result.value->at(0).confidence, 0.8);
    // The decision carries no kind, so the card keeps the one found on the device.
    EXPECT_EQ(result.value->at(0).kind, DontGhostKind::FollowUp);
    EXPECT_EQ(result.value->at(1).reason, "later wins");

    const HttpRequestRecord request = server.requests().first();
    EXPECT_EQ(request.header("x-api-key"), "sk-test");
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    const json body = json::parse(request.body.toStdString());
    EXPECT_EQ(body["max_tokens"], 2500);
    EXPECT_EQ(body["system"], "Return JSON only. You help draft text replies but never send them.");
    EXPECT_EQ(body["model"], "model-x");
    // Polled, so the usage event may arrive after the call has returned.
    ASSERT_TRUE(eventually([&] { return recorder.events.size() == 1; }));
    EXPECT_TRUE(recorder.events.first().runID.has_value());
}

TEST_F(DontGhostLLMClientTest, OpenAIReadsOutputTextFirst)
{
    // The two places disagree: output_text names thread 1, while output holds an empty list. A
    // client that read output first would return no card and fail the size check.
    server.route("POST", "/v1/responses",
        HttpResponse::json(QByteArray::fromStdString(
            json({ { "output_text", "{\"threads\":[{\"id\":1,\"should_surface\":true}]}" },
                { "output", json::array({ { { "content", json::array({ { { "text", "{\"threads\":[]}" } } }) } } }) } })
                .dump())));
    const auto result = classify(client(VadivozArireProvider::OpenAI), { suggestion(1) });
    ASSERT_TRUE(result);
    ASSERT_EQ(result.value->size(), 1);
    const HttpRequestRecord request = server.requests().first();
    EXPECT_EQ(request.header("Authorization"), "Bearer sk-test");
    const json body = json::parse(request.body.toStdString());
    EXPECT_EQ(body["max_output_tokens"], 2500);
    EXPECT_EQ(body["input"][0]["role"], "developer");
}

TEST_F(DontGhostLLMClientTest, FailuresCarryTheirTexts)
{
    struct Case {
        const char *name;
        HttpResponse response;
        QString text;
    };
    // An error status shows the vendor's message when the body has one and a fixed text otherwise.
    // The last two replies arrive without an error status but hold no decisions, and they share
    // one text.
    const Case cases[] = {
        { "vendor message", HttpResponse::json("{\"error\":{\"message\":\"Invalid key\"}}", 401), "Invalid key" },
        { "no vendor message", HttpResponse::json("oops", 500), "Claude request failed." },
        { "unreadable decisions", HttpResponse::json(anthropicReply("{\"result\":[]}")),
            "The model returned an unreadable response." },
        { "wrong shape", HttpResponse::json("{\"id\":1}"), "The model returned an unreadable response." },
    };
    for (const Case &c : cases) {
        server.enqueue("POST", "/v1/messages", c.response);
        const auto result = classify(client(VadivozArireProvider::Anthropic), { suggestion(1) });
        // Stops the test when there is no error, since the next line dereferences it.
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(result.error->userFacingText(), c.text) << c.name;
    }
}

// A request that gets no reply at all says why in the system's words, not the vendor's fallback.
TEST_F(DontGhostLLMClientTest, ANetworkFailureShowsTheSystemsErrorText)
{
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of this block, so
        // the number is known but nothing listens there and the connection is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    DontGhostLLMClient c = client(VadivozArireProvider::Anthropic);
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    c.hosts = { closed, closed };
    const auto result = classify(c, { suggestion(1) });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, DontGhostError::Kind::Transport);
    EXPECT_FALSE(result.error->userFacingText().isEmpty());
    EXPECT_NE(result.error->userFacingText(), "Claude request failed.");
    // The system's wording can vary, so one word is matched without regard to case.
    EXPECT_TRUE(result.error->userFacingText().contains("refused", Qt::CaseInsensitive))
        << result.error->userFacingText().toStdString();
}

} // namespace
} // namespace zarvo
