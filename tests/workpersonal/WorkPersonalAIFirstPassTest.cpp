/*
 * Checks how a model's answers sort the people in chat threads into work and personal labels. The
 * first tests call the separate steps directly: building the prompt, excerpting received messages,
 * reading a reply and splitting decisions by confidence. The fixture tests then run whole passes
 * through WorkPersonalStore against a loopback HTTP server that takes the place of both vendors. A
 * pass that gets past its checks sends a request and files the outcome as labels, suggestions and
 * a status text, so a test that expects a reply must set the server's handler before it calls
 * run().
 */
#include "WorkPersonalStoreFixture.h"

#include "aiusage/AIUsageLedger.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/VadivozArireKeychain.h"
#include "support/Eventually.h"
#include "support/LoopbackHttpServer.h"
#include "workpersonal/WorkPersonalAIFirstPass.h"
#include "workpersonal/WorkPersonalClassifier.h"
#include "workpersonal/WorkPersonalKeys.h"

#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::wptest;
using Json = nlohmann::json;
using Decision = WorkPersonalAIFirstPass::PersonDecision;

namespace {

// Sets just the sender side and the body; the other fields stay as constructed. A body of nullopt
// is a message without text, which is not the same as an empty one.
ContextMessage message(bool fromMe, std::optional<QString> body)
{
    ContextMessage m;
    m.from_me = fromMe;
    m.body = std::move(body);
    return m;
}

TEST(WorkPersonalAIFirstPassTest, InstructionIsFixedAndThePromptAppendsCompactSortedJSON)
{
    const QString instruction = WorkPersonalAIFirstPass::instructionText();
    // Pins the length in UTF-8 bytes, so nearly any edit to the wording fails here. The arrow
    // checked below takes three of those bytes.
    EXPECT_EQ(instruction.toUtf8().size(), 1389);
    EXPECT_TRUE(instruction.endsWith(QStringLiteral("\n\nInput:\n")));
    EXPECT_TRUE(instruction.contains(QStringLiteral("family name \u2192 personal")));

    // The keys are not in alphabetical order here, but the expected text below has them sorted at
    // both levels.
    const Json people = Json::array({ { { "name", "A/B" }, { "key", "person|imessage|a" }, { "handle_kind", "phone" },
        { "recent_inbound", Json::array({ "hi" }) } } });
    const QString prompt = WorkPersonalAIFirstPass::prompt(people, QStringLiteral("I sell \"bread\"/cakes"));
    // The slash is written as \/, which a plain nlohmann dump() would not do, so a change of
    // serialiser shows up here.
    EXPECT_EQ(prompt.mid(instruction.size()),
        QStringLiteral("{\"people\":[{\"handle_kind\":\"phone\",\"key\":\"person|imessage|a\",\"name\":\"A\\/B\","
                       "\"recent_inbound\":[\"hi\"]}],\"work_description\":\"I sell \\\"bread\\\"\\/cakes\"}"));
    EXPECT_TRUE(Json::accept(prompt.mid(instruction.size()).toStdString()));
    // Text that cannot be written as JSON gives an empty object.
    const Json broken = Json::array({ { { "name", std::string("\xff") } } });
    // The byte 0xFF cannot occur in UTF-8, so the name has no JSON form. The instruction is still
    // followed by a valid, if empty, object.
    EXPECT_EQ(WorkPersonalAIFirstPass::prompt(broken, QString()).mid(instruction.size()), QStringLiteral("{}"));
}

TEST(WorkPersonalAIFirstPassTest, HandleKindsAndInboundExcerpts)
{
    // The line between shortcode and phone lies between six and seven digits. A handle without
    // digits, even an empty one, falls through to phone.
    const std::pair<const char *, const char *> kinds[] = {
        { "ann@example.com", "email" },
        { "12345", "shortcode" },
        { "1", "shortcode" },
        { "123456", "shortcode" },
        { "1234567", "phone" },
        { "+44 20 7946 0958", "phone" },
        { "no digits", "phone" },
        { "", "phone" },
    };
    for (const auto &[handle, kind] : kinds)
        EXPECT_EQ(WorkPersonalAIFirstPass::handleKind(QString::fromUtf8(handle)), QString::fromUtf8(kind)) << handle;

    // 279 letters and an e with a combining accent make 280 visible characters but 281 UTF-16
    // units. The excerpt keeps the accent and drops "tail", so the limit counts whole characters
    // and does not cut one in half.
    const QString longBody = QString(279, QLatin1Char('a')) + QStringLiteral("e\u0301tail");
    // Listed oldest first, and the excerpts keep that order. The user's own messages do not use up
    // any of the three places, which is why "two" still gets in.
    const QList<ContextMessage> messages { message(false, QStringLiteral("oldest")), message(false, QStringLiteral("two")),
        message(true, QStringLiteral("mine")), message(false, std::nullopt), message(false, longBody),
        message(true, QStringLiteral("mine again")) };
    const QStringList inbound = WorkPersonalAIFirstPass::recentInbound(messages);
    // The last three received are "two", a message without body (dropped, not replaced) and the long one.
    ASSERT_EQ(inbound.size(), 2);
    EXPECT_EQ(inbound[0], QStringLiteral("two"));
    EXPECT_EQ(inbound[1], QString(279, QLatin1Char('a')) + QStringLiteral("e\u0301"));
    EXPECT_TRUE(WorkPersonalAIFirstPass::recentInbound({ message(true, QStringLiteral("x")) }).isEmpty());
}

TEST(WorkPersonalAIFirstPassTest, RepliesAreReadFromTheirOutermostBracesAndItemsFilteredStrictly)
{
    // The text is cut from the first opening brace to the last closing one, which strips chatter
    // and code fences. If the braces are missing or the wrong way round, the text comes back as it
    // was, and it is left to the JSON parser to reject it.
    const std::pair<const char *, const char *> extracts[] = {
        { "  {\"a\":1}\n", "{\"a\":1}" },
        { "Sure! ```json\n{\"people\":[]}\n``` done", "{\"people\":[]}" },
        { "} backwards {", "} backwards {" },
        { "no braces", "no braces" },
    };
    for (const auto &[text, extracted] : extracts)
        EXPECT_EQ(WorkPersonalClassifier::extractJSONObject(QString::fromUtf8(text)), QString::fromUtf8(extracted));

    // Key and label decide whether an item survives. "b" is dropped because labels are matched
    // with their case, and the item with the number 5 because a key must be a string.
    const auto parsed = WorkPersonalClassifier::parsePeople(QStringLiteral(
        "Here: {\"people\":[{\"key\":\"a\",\"label\":\"work\",\"confidence\":0.8,\"reason\":\"clinic\"},"
        "{\"key\":\"b\",\"label\":\"Work\",\"confidence\":1},{\"key\":\"c\",\"label\":\"unknown\",\"confidence\":1},"
        "{\"key\":\"d\",\"label\":\"spam\"},{\"key\":5,\"label\":\"work\"},{\"key\":\"e\",\"label\":\"both\","
        "\"confidence\":\"high\",\"reason\":7}]}"));
    ASSERT_TRUE(std::holds_alternative<QList<Decision>>(parsed));
    const QList<Decision> decisions = std::get<QList<Decision>>(parsed);
    // A missing or mistyped confidence becomes 0 and a mistyped reason becomes none, so "d" and
    // "e" stay in the list but can at most be suggested.
    const QList<Decision> expected {
        { QStringLiteral("a"), WorkPersonalLabel::Work, 0.8, QStringLiteral("clinic") },
        { QStringLiteral("c"), WorkPersonalLabel::Unknown, 1, std::nullopt },
        { QStringLiteral("d"), WorkPersonalLabel::Spam, 0, std::nullopt },
        { QStringLiteral("e"), WorkPersonalLabel::Both, 0, std::nullopt },
    };
    EXPECT_EQ(decisions, expected);

    // The cut is at a confidence of 0.8. "c" lands in neither list although its confidence is 1,
    // so the label is looked at as well as the number.
    const WorkPersonalAIFirstPass::Partition split = WorkPersonalAIFirstPass::partition(decisions);
    ASSERT_EQ(split.apply.size(), 1);
    EXPECT_EQ(split.apply[0].personKey, QStringLiteral("a")); // exactly 0.8 is applied
    ASSERT_EQ(split.suggest.size(), 2); // unknown dropped
    EXPECT_EQ(split.suggest[0].personKey, QStringLiteral("d"));
    EXPECT_EQ(split.suggest[1].personKey, QStringLiteral("e"));

    struct Failure {
        const char *reply;
        WorkPersonalClassifierError::Kind kind;
    };
    // Failed means that no JSON could be parsed, InvalidResponse that the JSON has the wrong
    // shape. In {"people":[1]} an item that is not an object spoils the whole reply, whereas an
    // object with bad fields, as above, is merely skipped.
    const Failure failures[] = {
        { "} {", WorkPersonalClassifierError::Kind::Failed },
        { "no json at all", WorkPersonalClassifierError::Kind::Failed },
        { "[1]", WorkPersonalClassifierError::Kind::InvalidResponse },
        { "{\"people\":3}", WorkPersonalClassifierError::Kind::InvalidResponse },
        { "{\"people\":[1]}", WorkPersonalClassifierError::Kind::InvalidResponse },
        { "{\"persons\":[]}", WorkPersonalClassifierError::Kind::InvalidResponse },
    };
    for (const Failure &f : failures) {
        const auto result = WorkPersonalClassifier::parsePeople(QString::fromUtf8(f.reply));
        // Must hold before std::get below, which throws when the variant holds the other type.
        ASSERT_TRUE(std::holds_alternative<WorkPersonalClassifierError>(result)) << f.reply;
        EXPECT_EQ(std::get<WorkPersonalClassifierError>(result).kind, f.kind) << f.reply;
    }
    EXPECT_TRUE(std::get<QList<Decision>>(WorkPersonalClassifier::parsePeople(QStringLiteral("{\"people\":[]}"))).isEmpty());
    EXPECT_EQ(WorkPersonalClassifierError::invalidResponse().statusText(),
        QStringLiteral("The classifier response could not be read."));
}

// Builds the body of an Anthropic Messages reply: the model's text sits in one text block, with
// the token usage beside it.
QByteArray anthropicReply(const std::string &text)
{
    const Json reply = { { "content", Json::array({ { { "type", "text" }, { "text", text } } }) },
        { "usage", { { "input_tokens", 100 }, { "output_tokens", 20 } } } };
    return QByteArray::fromStdString(reply.dump());
}

// Runs whole passes. Both vendors' hosts point at the same loopback server, so the path and
// headers of a request tell which API was used. Keys, preferences and ledger belong to the fixture
// and are shared by the stores that a test makes.
class WorkPersonalAIPassTest : public ::testing::Test, protected WorkPersonalStoreFixture {
protected:
    void SetUp() override
    {
        // The server is started first because store() asks it for its base URL.
        ASSERT_TRUE(server.start());
        AIUsageLedger::Options options;
        options.filePath = home.file(QStringLiteral(".orrin-mcp/ai-usage.json"));
        ledger = std::make_unique<AIUsageLedger>(options);
    }

    // saveAPIKey gives a truthy result when it fails, hence ASSERT_FALSE.
    void saveKey() { ASSERT_FALSE(keychain.saveAPIKey(QStringLiteral("sk-test"), VadivozArireProvider::Anthropic)); }

    // Makes a new store on the fixture's dependencies. It gets plain pointers to the preferences
    // and the ledger, so it must be gone before the fixture is.
    std::unique_ptr<WorkPersonalStore> store()
    {
        WorkPersonalStore::Dependencies deps = dependencies();
        deps.preferences = &preferences;
        deps.usageLedger = ledger.get();
        deps.hosts.anthropic = server.baseUrl();
        deps.hosts.openAI = server.baseUrl();
        return std::make_unique<WorkPersonalStore>(std::move(deps));
    }

    // Runs a pass and waits for its end.
    bool run(WorkPersonalStore &s, const QList<RecentComposeThread> &candidates, int cap = 60)
    {
        bool finished = false;
        // A thread without an entry in contexts gets an empty message list.
        s.runAIFirstPass(candidates, cap, [this](const RecentComposeThread &t) { return contexts.value(t.id); },
            [&finished] { finished = true; });
        // If the callback has not come by the time limit, this returns false and the caller's
        // ASSERT_TRUE ends the test.
        return eventually([&] { return finished; }, 30000);
    }

    // One phone number, one email address and one WhatsApp handle. The tests pick people by index,
    // so the order matters.
    QList<RecentComposeThread> people() const
    {
        return { thread(QStringLiteral("imessage-1"), Platform::IMessage, QStringLiteral("+15550001"), QStringLiteral("Dr Ann")),
            thread(QStringLiteral("imessage-2"), Platform::IMessage, QStringLiteral("bob@example.com"), QStringLiteral("Bob")),
            thread(QStringLiteral("whatsapp-3"), Platform::WhatsApp, QStringLiteral("4915112345678@s.whatsapp.net"),
                QStringLiteral("Cleo")) };
    }

    // The key is made from platform and handle alone, so threads that agree in both share one
    // label.
    static QString key(const RecentComposeThread &t) { return WorkPersonalKeys::personKey(t.platform, t.handle); }

    // The keychain is built from secrets, and the preferences from defaults and keychain, so this
    // order of declaration must stay.
    InMemorySecretStore secrets;
    InMemoryDefaults defaults;
    VadivozArireKeychain keychain { secrets };
    LabModelPreferences preferences { defaults, keychain };
    std::unique_ptr<AIUsageLedger> ledger;
    LoopbackHttpServer server;
    // Messages by thread id, read by the loader that run() hands to the store. Fill it before the
    // run.
    QHash<QString, QList<ContextMessage>> contexts;
};

TEST_F(WorkPersonalAIPassTest, StopsBeforeAnyRequestWithoutKeyBudgetOrCandidates)
{
    auto s = store();
    // No key has been saved yet, so the pass ends at the key check.
    ASSERT_TRUE(run(*s, people()));
    EXPECT_EQ(s->status(), QStringLiteral("Add an API key in Settings to use AI refinement."));

    saveKey();
    RecentComposeThread group = people()[0];
    group.isGroup = true;
    // Each of the three drops out for a different reason: the isGroup flag, a @g.us handle that
    // counts as a group even with spaces around it, and a label already set by hand.
    const QList<RecentComposeThread> nothing { group,
        thread(QStringLiteral("whatsapp-9"), Platform::WhatsApp, QStringLiteral(" 123-456@g.us "), QStringLiteral("Team")),
        people()[1] };
    s->setPersonLabel(WorkPersonalLabel::Work, key(people()[1]), QStringLiteral("manual"));
    ASSERT_TRUE(run(*s, nothing));
    EXPECT_EQ(s->status(), QStringLiteral("Nothing to refine \u2014 every conversation is already sorted."));

    // No call has been made yet and the pass still stops, as a cap this low leaves no room even
    // for a first request.
    ledger->setMonthlyCap(0.0001);
    ledger->setEnforce(true);
    ASSERT_TRUE(run(*s, people()));
    EXPECT_EQ(s->status(),
        QStringLiteral("Monthly AI budget reached. Raise or pause your cap in the Usage tab to keep going."));
    // Covers all three runs above, as they share one server.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(WorkPersonalAIPassTest, AppliesConfidentLabelsSuggestsTheRestAndKeepsWhatTheUserSetMeanwhile)
{
    saveKey();
    auto s = store();
    const QList<RecentComposeThread> batch = people();
    s->setPersonLabel(WorkPersonalLabel::Unknown, key(batch[2]), QStringLiteral("manual")); // still unsorted
    // Only the first person gets messages; the other two are sent with an empty list.
    contexts.insert(batch[0].id,
        { message(false, QStringLiteral("Your results are in")), message(true, QStringLiteral("thanks")),
            message(false, QStringLiteral("See https://clinic.example/a")) });
    // One item for each outcome: applied at 0.95, strong enough to apply but overtaken by the
    // user, suggested at 0.4, and a key that was not in the request, which must be ignored however
    // confident the answer is.
    const Json reply = { { "people",
        Json::array({
            { { "key", key(batch[0]).toStdString() }, { "label", "work" }, { "confidence", 0.95 }, { "reason", "clinic" } },
            { { "key", key(batch[1]).toStdString() }, { "label", "personal" }, { "confidence", 0.8 } },
            { { "key", key(batch[2]).toStdString() }, { "label", "both" }, { "confidence", 0.4 }, { "reason", "mixed" } },
            { { "key", "person|imessage|stranger" }, { "label", "work" }, { "confidence", 0.99 } },
        }) } };
    // Bob is labelled by hand while the model thinks.
    server.setHandler([&](const HttpRequestRecord &) {
        s->setPersonLabel(WorkPersonalLabel::Neither, key(batch[1]), QStringLiteral("manual"));
        // The code fence forces the pass to cut out the object before it can parse the reply.
        return HttpResponse::json(anthropicReply("```json\n" + reply.dump() + "\n```"));
    });
    ASSERT_TRUE(run(*s, batch));
    // The batch had three people. The one left is Cleo, whose answer became a suggestion instead
    // of a label.
    EXPECT_EQ(s->status(), QStringLiteral("AI sorted 3 of 3; 1 left for you."));

    EXPECT_EQ(s->personLabels().value(key(batch[0])).label, WorkPersonalLabel::Work);
    EXPECT_EQ(s->personLabels().value(key(batch[0])).source, QStringLiteral("ai"));
    // Bob's answer came with 0.8, which is enough to be applied, so it is the label set during the
    // request that holds it back.
    EXPECT_EQ(s->personLabels().value(key(batch[1])).label, WorkPersonalLabel::Neither);
    EXPECT_EQ(s->personLabels().value(key(batch[1])).source, QStringLiteral("manual"));
    EXPECT_FALSE(s->personLabels().contains(QStringLiteral("person|imessage|stranger")));
    const WorkPersonalAISuggestion suggestion = s->aiSuggestions().value(key(batch[2]));
    // The fixture fixes the time, so the suggestion can be compared as a whole.
    EXPECT_EQ(suggestion, (WorkPersonalAISuggestion { WorkPersonalLabel::Both, 0.4, QStringLiteral("mixed"),
                              QStringLiteral("2026-01-05T08:59:00.000Z") }));
    // Read from the file, to show that the results of a pass are saved and not just held in
    // memory.
    EXPECT_EQ(fileJson()["personLabels"][key(batch[0]).toStdString()]["source"], "ai");
    EXPECT_EQ(fileJson()["aiSuggestions"][key(batch[2]).toStdString()]["reason"], "mixed");

    // A single request carries all three people.
    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequestRecord request = server.requests().first();
    EXPECT_EQ(request.path, QByteArray("/v1/messages"));
    EXPECT_EQ(request.header("x-api-key"), QByteArray("sk-test"));
    EXPECT_EQ(request.header("anthropic-version"), QByteArray("2023-06-01"));
    const Json body = Json::parse(request.body.toStdString());
    EXPECT_EQ(body["max_tokens"], 4000);
    EXPECT_EQ(body["system"], "Return JSON only. You classify local text-message excerpts for a user-controlled "
                              "Work/Personal filter. Never draft or send messages.");
    const QString prompt = QString::fromStdString(body["messages"][0]["content"].get<std::string>());
    ASSERT_TRUE(prompt.startsWith(WorkPersonalAIFirstPass::instructionText()));
    // The input follows the instruction directly, so cutting off that many characters must leave
    // pure JSON.
    const Json input = Json::parse(prompt.mid(WorkPersonalAIFirstPass::instructionText().size()).toStdString());
    ASSERT_EQ(input["people"].size(), 3u);
    // The user's own "thanks" is left out and the link goes through as written. The order of keys
    // does not matter, as nlohmann compares objects by their sorted keys.
    EXPECT_EQ(input["people"][0], (Json { { "key", key(batch[0]).toStdString() }, { "name", "Dr Ann" },
                                      { "handle_kind", "phone" },
                                      { "recent_inbound", { "Your results are in", "See https://clinic.example/a" } } }));
    EXPECT_EQ(input["people"][1]["handle_kind"], "email");
    EXPECT_EQ(input["people"][2]["recent_inbound"], Json::array());
    EXPECT_EQ(input["work_description"], "");
    // The usage event may be recorded after the pass reports its end, so it is waited for.
    EXPECT_TRUE(eventually([&] { return ledger->eventsNewestFirst().size() == 1; }));
}

TEST_F(WorkPersonalAIPassTest, ErrorsEndThePassWithTheirTextAndChangeNothing)
{
    saveKey();
    struct Case {
        const char *name;
        HttpResponse response;
        const char *status;
    };
    // A message in the vendor's error body is shown word for word, and an error body without one
    // falls back on a general text. The last three cases give no error status; there the shape of
    // the body, or of the model's text inside it, is what fails.
    const Case cases[] = {
        { "vendor message", HttpResponse::json("{\"error\":{\"message\":\"Invalid key\"}}", 401), "Invalid key" },
        { "HTML error page", HttpResponse::text("<html>oops</html>", 500), "Claude request failed." },
        { "not an object", HttpResponse::json("[1,2]"), "The classifier response could not be read." },
        { "content not a list", HttpResponse::json("{\"content\":\"x\"}"), "The classifier response could not be read." },
        { "reply without people", HttpResponse::json(anthropicReply("{\"persons\":[]}")),
            "The classifier response could not be read." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so no status carries over from the one before.
        auto s = store();
        server.setHandler([&](const HttpRequestRecord &) { return c.response; });
        ASSERT_TRUE(run(*s, people()));
        EXPECT_EQ(s->status(), QString::fromUtf8(c.status));
        EXPECT_TRUE(s->personLabels().isEmpty());
        EXPECT_TRUE(s->aiSuggestions().isEmpty());
    }
    auto s = store();
    // Braces the wrong way round leave nothing to parse, which is a Failed error and not an
    // InvalidResponse. Only the fixed start of its text is checked.
    server.setHandler([&](const HttpRequestRecord &) { return HttpResponse::json(anthropicReply("} nothing {")); });
    ASSERT_TRUE(run(*s, people()));
    EXPECT_TRUE(s->status().startsWith(QStringLiteral("AI refinement failed: "))) << s->status().toStdString();
}

TEST_F(WorkPersonalAIPassTest, TheCapLimitsTheBatchAndOpenAIRepliesAreRead)
{
    saveKey();
    // Moves this lab to OpenAI. Keys for both vendors are saved, so the Bearer header checked
    // below proves that the choice was followed.
    defaults.setValue(LabModelPreferences::providerKey(AILab::WorkPersonal), QStringLiteral("openai"));
    ASSERT_FALSE(keychain.saveAPIKey(QStringLiteral("sk-open"), VadivozArireProvider::OpenAI));
    auto s = store();
    const Json reply = { { "people", Json::array({ { { "key", key(people()[0]).toStdString() }, { "label", "spam" },
                                        { "confidence", 0.9 } } }) } };
    server.setHandler([&](const HttpRequestRecord &) {
        // The model's text travels in output_text as a string that itself holds JSON, so it is
        // dumped twice: once as the answer, once as part of the reply.
        return HttpResponse::json(QByteArray::fromStdString(Json { { "output_text", reply.dump() } }.dump()));
    });
    // With a cap of 1 only the first of the three candidates is sent, which is why the status
    // counts 1 of 1.
    ASSERT_TRUE(run(*s, people(), 1));
    EXPECT_EQ(s->status(), QStringLiteral("AI sorted 1 of 1; 0 left for you."));
    EXPECT_EQ(s->personLabel(people()[0]), WorkPersonalLabel::Spam);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, QByteArray("/v1/responses"));
    EXPECT_EQ(server.requests().first().header("Authorization"), QByteArray("Bearer sk-open"));
}

} // namespace
