/*
 * Runs the client's RPC functions against a fake service on a Unix socket in a temporary
 * directory, and checks both the outcome each call gives and the params the service recorded.
 * Callback-style calls go through the fixture's run(), the Sync variants through
 * watest::offMainThread. A test first scripts its replies, with setReply for a standing answer or
 * enqueueReply for a sequence consumed in order, then makes the calls, then reads
 * service.requests(). Two tests skip the socket and feed page bytes straight to
 * decodeThreadMessages.
 */
#include "WhatsAppTestSupport.h"

#include "support/FakeWhatsAppService.h"
#include "whatsapp/WhatsAppRPCMethods.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::WhatsAppRPCClient;
using nlohmann::json;

namespace {

// GoogleTest builds a new fixture for each test, so scripted replies and recorded requests start
// out empty. The checks on requests().first() and on the number of requests depend on that.
class MethodsTest : public ::testing::Test {
protected:
    // A failed ASSERT here also skips the test body, so no test runs against a service that is not
    // listening.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(service.listen(dir.filePath(QStringLiteral("daemon.sock"))));
        options.socketPath = service.socketPath();
    }

    // Turns a callback-style call into a returned outcome. T appears only in the return type, so
    // callers have to name it, while Start is deduced. The start functor receives the context
    // object and the done callback and must pass both on to the function under test.
    template <typename T, typename Start> RPCOutcome<T> run(Start start)
    {
        auto got = watest::awaitAsync<T>(start);
        // When no outcome arrived, the caller still gets an RPCOutcome, a ReadError with the text
        // "no outcome", and can look at value and error without a further check.
        return got.value_or(RPCOutcome<T>::failure(RPCError::readError(QStringLiteral("no outcome"))));
    }

    // Members are destroyed in reverse order, so the service goes before the directory that holds
    // its socket file is removed.
    QTemporaryDir dir;
    FakeWhatsAppService service;
    CallOptions options;
};

// The content of an approval result does not matter, just that there is one. Values that would
// read as false or empty elsewhere, such as 0 and {}, therefore count as approval too.
TEST_F(MethodsTest, ApproveSendsItsParamsAndAcceptsAnyNonNullResult)
{
    for (const json &result : { json(true), json::object(), json("accepted"), json(0) }) {
        SCOPED_TRACE(result.dump());
        // setReply replaces the answer of the previous pass, so each of the four calls meets its
        // own result.
        service.setReply(QStringLiteral("approveDraft"), FakeRpcReply::ok(result));
        const auto outcome = run<ApproveResult>([&](QObject *context, auto done) {
            approveDraft(
                QStringLiteral("d-1"), QStringLiteral("sha256:abc"), context, std::move(done), options);
        });
        EXPECT_TRUE(outcome.value.has_value());
    }
    // Comparing the whole object also proves that no further param is sent. The order of the keys
    // plays no part in the comparison. The four calls pass the same arguments, so looking at the
    // first is enough.
    EXPECT_EQ(service.requests(QStringLiteral("approveDraft")).first().params,
        json({ { "draft_id", "d-1" }, { "expected_payload_digest", "sha256:abc" } }));

    // The service's own words, "not approved", are not what the user reads: with the Draft
    // context, userFacingMessage() gives a fixed sentence for this error.
    service.setReply(QStringLiteral("approveDraft"), FakeRpcReply::error(-32020, "not approved"));
    const auto refused = run<ApproveResult>([&](QObject *context, auto done) {
        approveDraft(QStringLiteral("d-1"), QStringLiteral("sha256:abc"), context, std::move(done), options);
    });
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->userFacingMessage(RPCError::SendContext::Draft),
        QStringLiteral("Approve this draft before sending."));
}

// Separates three results of a send: delivered (ok true), refused by the service (ok false, still
// a value) and unreadable (ok missing or not a boolean, an error). The four queued replies are
// consumed in this order, one for each send().
TEST_F(MethodsTest, SendsDecodeTheirResultAndRefuseAResultWithoutOk)
{
    // The unknown key "extra" has to be ignored, so a service that adds fields does not break the
    // client.
    service.enqueueReply(QStringLiteral("sendDraft"),
        FakeRpcReply::ok({ { "ok", true }, { "draft_id", "d-2" }, { "message_id", "WA1" }, { "extra", 1 } }));
    // A null message_id is accepted like a missing one; it must not turn this reply into a read
    // error.
    service.enqueueReply(
        QStringLiteral("sendDraft"), FakeRpcReply::ok({ { "ok", false }, { "message_id", nullptr } }));
    // This reply and the next are the two the loop below consumes. A message_id alone does not
    // prove a send, and the text "yes" is not converted to true.
    service.enqueueReply(QStringLiteral("sendDraft"), FakeRpcReply::ok({ { "message_id", "WA1" } }));
    service.enqueueReply(QStringLiteral("sendDraft"), FakeRpcReply::ok({ { "ok", "yes" } }));
    auto send = [&] {
        return run<SendResult>([&](QObject *context, auto done) {
            sendDraft(QStringLiteral("d-2"), context, std::move(done), options);
        });
    };
    auto first = send();
    ASSERT_TRUE(first.value);
    // Comparing the whole struct also checks that the last field, for which the reply has nothing,
    // stays empty.
    EXPECT_EQ(
        *first.value, (SendResult { true, QStringLiteral("d-2"), QStringLiteral("WA1"), std::nullopt }));
    auto second = send();
    ASSERT_TRUE(second.value) << "ok false is a failed send, not a failed call";
    EXPECT_FALSE(second.value->ok);
    // Both replies arrive as valid RPC results, so the failure comes from decoding them and has
    // the kind ReadError, not RpcError.
    for (int i = 0; i < 2; ++i) {
        auto bad = send();
        ASSERT_TRUE(bad.error);
        EXPECT_EQ(bad.error->kind, RPCError::Kind::ReadError);
    }
    EXPECT_EQ(service.requests(QStringLiteral("sendDraft")).first().params, json({ { "draft_id", "d-2" } }));

    service.setReply(
        QStringLiteral("sendDirectMessage"), FakeRpcReply::ok({ { "ok", true }, { "message_id", "WA9" } }));
    // The body holds quotes and a line feed. Requests are single lines ended by a line feed, so a
    // raw one inside the body would cut the request in two; it has to travel escaped and come out
    // unchanged.
    auto direct = run<SendResult>([&](QObject *context, auto done) {
        sendDirectMessage(QStringLiteral("123@s.whatsapp.net"), QStringLiteral("hi \"there\"\n"), context,
            std::move(done), options);
    });
    ASSERT_TRUE(direct.value);
    EXPECT_EQ(direct.value->message_id, QStringLiteral("WA9"));
    // "source" is not an argument of the call. The client adds it by itself, with a value that
    // differs from the one sendReaction sends.
    EXPECT_EQ(service.requests(QStringLiteral("sendDirectMessage")).first().params,
        json({ { "thread_jid", "123@s.whatsapp.net" }, { "body", "hi \"there\"\n" },
            { "source", "first_party_inline_composer" } }));
}

// Three replies are queued for three reactions: one that succeeds, one that the service answers
// with ok false, and one that ends in an RPC error. The params are checked at the end, from the
// recorded requests.
TEST_F(MethodsTest, AReactionSendsItsParamsAndAnEmptyEmojiRemovesIt)
{
    service.enqueueReply(QStringLiteral("sendReaction"),
        FakeRpcReply::ok({ { "ok", true }, { "message_id", "WA7" }, { "reacted_to_message_id", "WA3" },
            { "sent_at", "2026-01-02T03:04:05Z" } }));
    service.enqueueReply(QStringLiteral("sendReaction"), FakeRpcReply::ok({ { "ok", false } }));
    service.enqueueReply(QStringLiteral("sendReaction"), FakeRpcReply::error(-32029, "gone"));
    auto react = [&](const QString &emoji) {
        return run<SendReactionResult>([&](QObject *context, auto done) {
            sendReaction(QStringLiteral("123@s.whatsapp.net"), QStringLiteral("WA3"), emoji, context,
                std::move(done), options);
        });
    };
    // This emoji lies outside the basic plane and takes two UTF-16 units in a QString. The check
    // on requests[0] shows that it reaches the service as one UTF-8 character, not as two broken
    // halves.
    auto added = react(QStringLiteral("\U0001F44D"));
    ASSERT_TRUE(added.value);
    // The reply has no draft_id, and the second field is expected to be empty. sent_at is kept as
    // the text the service sent, without being parsed.
    EXPECT_EQ(*added.value,
        (SendReactionResult { true, std::nullopt, QStringLiteral("WA7"), QStringLiteral("WA3"),
            QStringLiteral("2026-01-02T03:04:05Z") }));
    // A null QString stands for removal. The reply here is ok false, so this also shows that a
    // refused reaction comes back as a value whose ok is false.
    auto removed = react(QString());
    ASSERT_TRUE(removed.value);
    EXPECT_FALSE(removed.value->ok);
    auto gone = react(QStringLiteral("\U0001F525"));
    ASSERT_TRUE(gone.error);
    // The wording depends on the context passed in: Reaction gives a sentence about reacting,
    // where the approval test passes Draft and gets one about drafts.
    EXPECT_EQ(gone.error->userFacingMessage(RPCError::SendContext::Reaction),
        QStringLiteral("That message is no longer available to react to."));

    const auto requests = service.requests(QStringLiteral("sendReaction"));
    // A fatal check, because the lines below index into the list.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].params,
        json({ { "thread_jid", "123@s.whatsapp.net" }, { "message_id", "WA3" }, { "emoji", "\U0001F44D" },
            { "source", "first_party_message_tab" } }));
    // Removal has to be written as an empty string. Leaving the key out or sending null would be a
    // different request.
    EXPECT_EQ(requests[1].params["emoji"], json(""));
}

// getThread hands back the raw result bytes and decodeThreadMessages turns them into records, so
// the test passes through both steps, once without a cursor and once with one.
TEST_F(MethodsTest, GetThreadWritesTheCursorOnlyWhenGivenAndKeepsMillisecondStamps)
{
    // The stamp is in milliseconds: 1765432109876 is 1765432109 seconds, or 05:48:29 on
    // 2025-12-11, plus 876 ms. Reading it as seconds or rounding it would show in the sent_at
    // check below.
    const json page = { { "messages",
        json::array({ { { "message_id", "A" }, { "from_me", false }, { "ts", 1765432109876LL },
            { "body", "x" } } }) } };
    service.setReply(QStringLiteral("getThread"), FakeRpcReply::ok(page));
    // The first pass has no cursor and the second has one; their requests are told apart by
    // position further down.
    for (const std::optional<qint64> before :
        { std::optional<qint64>(), std::optional<qint64>(1765432000000LL) }) {
        const auto outcome = run<QByteArray>([&](QObject *context, auto done) {
            getThread(QStringLiteral("g@g.us"), 50, before, context, std::move(done), options);
        });
        ASSERT_TRUE(outcome.value);
        const auto decoded = decodeThreadMessages(*outcome.value);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded.value->first().sent_at, QStringLiteral("2025-12-11T05:48:29.876Z"));
    }
    const auto requests = service.requests(QStringLiteral("getThread"));
    ASSERT_EQ(requests.size(), 2);
    // Without a cursor the key must be missing altogether, not null or 0, since 0 is itself a
    // valid stamp.
    EXPECT_EQ(requests[0].params, json({ { "thread_jid", "g@g.us" }, { "limit", 50 } }));
    EXPECT_FALSE(requests[0].params.contains("before_ts"));
    EXPECT_EQ(requests[1].params["before_ts"], 1765432000000LL);
}

// Decoding needs no service, hence no fixture. The page lists A to F and the records come out as
// F, E, C, A: reversed, with two messages dropped because nothing in them could be shown.
TEST(ThreadPage, BecomesTranscriptRecordsInReverseOrder)
{
    // Each message stands for one rule. A has text with outer white space and two reactions. B has
    // blank text and nothing else. C has blank text but an attachment. D is downloadable but has
    // neither thread nor text. E is like D but has text. F is downloadable, with no body key and
    // no attachment_meta.
    const json page = { { "messages",
        json::array({
            { { "message_id", "A" }, { "thread_jid", "t@s" }, { "sender_jid", "p@s" },
                { "sender_name", "  Pia \n" }, { "from_me", false }, { "ts", 0 }, { "body", "  hello\n" },
                { "reactions",
                    json::array({ { { "emoji", "👍" }, { "sender_jid", "q@s" }, { "sender_name", "   " },
                                      { "from_me", false }, { "ts", 1500 } },
                        { { "emoji", "❤" }, { "sender_jid", "me@s" }, { "sender_name", "Me" },
                            { "from_me", true }, { "ts", 2000 } } }) } },
            { { "message_id", "B" }, { "thread_jid", "t@s" }, { "from_me", false }, { "ts", 1000 },
                { "body", " \n " } },
            { { "message_id", "C" }, { "thread_jid", "t@s" }, { "sender_jid", "me@s" },
                { "sender_name", "Me" }, { "from_me", true }, { "ts", 2000 }, { "body", "  " },
                { "media_downloadable", true },
                { "attachment_meta", { { "mime", "image/jpeg" }, { "filename", "p.jpg" } } } },
            { { "message_id", "D" }, { "from_me", false }, { "ts", 3000 }, { "body", "" },
                { "media_downloadable", true } },
            { { "message_id", "E" }, { "from_me", false }, { "ts", 4000 }, { "body", " kept " },
                { "media_downloadable", true }, { "sender_name", "   " } },
            { { "message_id", "F" }, { "thread_jid", "t@s" }, { "from_me", false }, { "ts", 5000 },
                { "media_downloadable", true } },
        }) } };
    const auto decoded = decodeThreadMessages(QByteArray::fromStdString(page.dump()));
    // Fatal, as decoded.value is dereferenced next; the decoder's own description is printed on
    // failure.
    ASSERT_TRUE(decoded) << decoded.error->describe().toStdString();
    const QList<ContextMessage> &messages = *decoded.value;
    ASSERT_EQ(messages.size(), 4); // B (blank) and D (media without thread) dropped
    EXPECT_EQ(messages[0].guid, QStringLiteral("F"));
    EXPECT_EQ(messages[1].guid, QStringLiteral("E"));
    EXPECT_EQ(messages[2].guid, QStringLiteral("C"));
    EXPECT_EQ(messages[3].guid, QStringLiteral("A"));

    // Media without attachment_meta: neither type nor name.
    ASSERT_EQ(messages[0].attachments.size(), 1);
    // Thread and message id are the same pair that downloadMedia takes, and this is all that is
    // known of F's attachment. D and E have no thread_jid, which is why no attachment is made for
    // them.
    EXPECT_EQ(messages[0].attachments[0],
        (MessageAttachmentRef {
            std::nullopt, std::nullopt, std::nullopt, 0, QStringLiteral("t@s"), QStringLiteral("F") }));
    // F has no body key. A missing body and a blank one, as in C, both end up as no body.
    EXPECT_FALSE(messages[0].body);

    // Downloadable but no thread: no attachment, kept for its text; a blank name is absent.
    EXPECT_TRUE(messages[1].attachments.isEmpty());
    // Text is trimmed at both ends: " kept " becomes "kept".
    EXPECT_EQ(messages[1].body, QStringLiteral("kept"));
    EXPECT_FALSE(messages[1].sender_name);

    // From the linked account: no sender, whatever was sent.
    const ContextMessage &c = messages[2];
    // C carries a sender_jid and a sender_name in the page. Both are dropped because from_me is
    // true, so code using these records has to go by from_me and not by the handle.
    EXPECT_TRUE(c.from_me);
    EXPECT_FALSE(c.sender_handle);
    EXPECT_FALSE(c.sender_name);
    // The two spaces trim down to nothing, so the body is absent. The message itself survives
    // because of its attachment, whereas B, equally blank, is gone.
    EXPECT_FALSE(c.body);
    ASSERT_EQ(c.attachments.size(), 1);
    EXPECT_EQ(c.attachments[0].mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(c.attachments[0].name, QStringLiteral("p.jpg"));

    // The first message of the page is the last record.
    const ContextMessage &a = messages[3];
    EXPECT_EQ(a.message_id, QStringLiteral("A"));
    EXPECT_EQ(a.sender_handle, QStringLiteral("p@s"));
    EXPECT_EQ(a.sender_name, QStringLiteral("Pia"));
    EXPECT_EQ(a.body, QStringLiteral("hello"));
    // A ts of 0 is a real time, the start of the epoch, and must not be taken for a missing stamp.
    EXPECT_EQ(a.sent_at, QStringLiteral("1970-01-01T00:00:00.000Z"));
    // reaction and reactions are separate fields: filling the list on a message does not set the
    // single one.
    EXPECT_FALSE(a.reaction);
    ASSERT_EQ(a.reactions.size(), 2);
    EXPECT_EQ(a.reactions[0].kind, MessageReaction::Kind::Emoji);
    EXPECT_EQ(a.reactions[0].emoji, QStringLiteral("👍"));
    EXPECT_EQ(a.reactions[0].sender_handle, QStringLiteral("q@s"));
    // Names in reactions follow the rule for message names: the three spaces sent here count as no
    // name.
    EXPECT_FALSE(a.reactions[0].sender_name);
    // 1500 ms is 1.5 s after the epoch, so the fraction is kept for reactions too.
    EXPECT_EQ(a.reactions[0].sent_at, QStringLiteral("1970-01-01T00:00:01.500Z"));
    EXPECT_TRUE(a.reactions[1].from_me);
    // The rule for the linked account holds here as well: me@s and "Me" were sent, but neither is
    // kept.
    EXPECT_FALSE(a.reactions[1].sender_handle);
    EXPECT_FALSE(a.reactions[1].sender_name);
}

// Decoding is all or nothing. A caller never gets a shortened page that looks complete; leaving
// out blank messages, as in the test above, is a separate rule for well-formed ones.
TEST(ThreadPage, OneMalformedMessageFailsThePage)
{
    // In order: a valid message followed by one without ts, from_me as text, no message_id, a
    // fractional ts, a reaction without an emoji, messages null, messages missing, an array at the
    // top, and empty input.
    const char *pages[] = {
        R"({"messages":[{"message_id":"A","from_me":false,"ts":1},{"message_id":"B","from_me":false,"body":"no ts"}]})",
        R"({"messages":[{"message_id":"A","from_me":"no","ts":1}]})",
        R"({"messages":[{"from_me":false,"ts":1}]})",
        R"({"messages":[{"message_id":"A","from_me":false,"ts":1.5}]})",
        R"({"messages":[{"message_id":"A","from_me":false,"ts":1,"reactions":[{"from_me":false,"ts":1}]}]})",
        R"({"messages":null})",
        R"({})",
        R"([])",
        "",
    };
    for (const char *page : pages) {
        SCOPED_TRACE(page);
        EXPECT_FALSE(decodeThreadMessages(QByteArray(page)));
    }
    // An empty list is a valid answer for a thread without messages, unlike a null or missing one.
    EXPECT_TRUE(decodeThreadMessages(QByteArray(R"({"messages":[]})")));
}

} // namespace

// mime is optional and unknown keys are ignored, but path must be present and must be a string.
TEST_F(MethodsTest, DownloadMediaAsksForOneMessageAndNeedsAPathInTheAnswer)
{
    // A row sets either expected or error. The loop dereferences error whenever expected is empty,
    // so a new row must not leave out both.
    struct Case {
        const char *name;
        FakeRpcReply reply;
        std::optional<MediaDownloadResult> expected;
        std::optional<RPCError::Kind> error;
    };
    // A bare string is refused although it is a path, because the result must be an object. In the
    // last row the service itself answers with an error, so the kind is RpcError and not
    // ReadError.
    const Case cases[] = {
        { "path and mime", FakeRpcReply::ok({ { "path", "/tmp/wa/IMG-1.jpg" }, { "mime", "image/jpeg" } }),
            MediaDownloadResult { QStringLiteral("/tmp/wa/IMG-1.jpg"), QStringLiteral("image/jpeg") }, {} },
        { "path only", FakeRpcReply::ok({ { "path", "/tmp/wa/voice.ogg" }, { "extra", 1 } }),
            MediaDownloadResult { QStringLiteral("/tmp/wa/voice.ogg"), std::nullopt }, {} },
        { "no path", FakeRpcReply::ok({ { "mime", "image/jpeg" } }), {}, RPCError::Kind::ReadError },
        { "null path", FakeRpcReply::ok({ { "path", nullptr } }), {}, RPCError::Kind::ReadError },
        { "path not a string", FakeRpcReply::ok({ { "path", 7 } }), {}, RPCError::Kind::ReadError },
        { "not an object", FakeRpcReply::ok(json("/tmp/wa/IMG-1.jpg")), {}, RPCError::Kind::ReadError },
        { "service error", FakeRpcReply::error(-32004, "media expired"), {}, RPCError::Kind::RpcError },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One reply is queued right before each call, so a case cannot pick up the reply of
        // another.
        service.enqueueReply(QStringLiteral("downloadMedia"), c.reply);
        const auto outcome = run<MediaDownloadResult>([&](QObject *context, auto done) {
            downloadMedia(QStringLiteral("123@s.whatsapp.net"), QStringLiteral("3EB0AB"), context,
                std::move(done), options);
        });
        if (c.expected) {
            ASSERT_TRUE(outcome.value);
            EXPECT_EQ(*outcome.value, *c.expected);
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->kind, *c.error);
        }
    }
    // Seven cases must leave exactly seven requests, so a failed call is not sent again by the
    // client.
    const auto requests = service.requests(QStringLiteral("downloadMedia"));
    ASSERT_EQ(requests.size(), int(std::size(cases)));
    EXPECT_EQ(requests.first().params,
        json({ { "thread_jid", "123@s.whatsapp.net" }, { "message_id", "3EB0AB" } }));
}

namespace {

// The one line a parameterless call writes: compact, params an empty object, a fresh
// upper-case UUID as its id, nothing after the line feed.
void expectBareRequest(const FakeRpcRequest &request, const char *method)
{
    // Checked apart from the pattern, because request.line is matched without its line feed and
    // bytes after it would go unnoticed there.
    EXPECT_TRUE(request.newlineTerminated);
    EXPECT_TRUE(request.trailing.isEmpty());
    // The pattern fixes the order of the keys (id, jsonrpc, method, params) and allows no blanks.
    // The method name is put in unescaped, so it must hold no characters that are special in a
    // regular expression.
    const QRegularExpression shape(QStringLiteral(
        "^\\{\"id\":\"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\",\"jsonrpc\":\"2\\.0\","
        "\"method\":\"%1\",\"params\":\\{\\}\\}$")
                                       .arg(QLatin1String(method)));
    EXPECT_TRUE(shape.match(QString::fromUtf8(request.line)).hasMatch()) << request.line.toStdString();
}

} // namespace

// The state is passed on as text, known or not, and the account is optional. An account that is
// present but of the wrong type fails the whole status instead of being dropped.
TEST_F(MethodsTest, ConnectionStatusSendsABareRequestAndNeedsOnlyAState)
{
    // An empty expected means that the case has to end in a ReadError.
    struct Case {
        const char *name;
        json result;
        std::optional<ConnectionStatus> expected;
    };
    // A missing "me" and a null one both mean no account. An empty object is different: it gives
    // an account whose fields are all empty, so callers can still tell that one was reported.
    const QList<Case> cases = {
        { "state and account",
            { { "state", "connected" }, { "me", { { "jid", "1@s" }, { "phone", "+1" } } } },
            ConnectionStatus { QStringLiteral("connected"),
                ConnectionStatus::Me { QStringLiteral("1@s"), QStringLiteral("+1") } } },
        { "no account", { { "state", "logged_out" } },
            ConnectionStatus { QStringLiteral("logged_out"), {} } },
        { "null account, unknown state kept",
            { { "state", "paused-by-phone" }, { "me", nullptr }, { "extra", 3 } },
            ConnectionStatus { QStringLiteral("paused-by-phone"), {} } },
        { "account without fields", { { "state", "connecting" }, { "me", json::object() } },
            ConnectionStatus { QStringLiteral("connecting"), ConnectionStatus::Me {} } },
        { "no state", { { "me", { { "jid", "1@s" } } } }, std::nullopt },
        { "null state", { { "state", nullptr } }, std::nullopt },
        { "state not text", { { "state", 1 } }, std::nullopt },
        { "account not an object", { { "state", "connected" }, { "me", "1@s" } }, std::nullopt },
        { "result not an object", json::array({ "connected" }), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.setReply(QStringLiteral("getConnectionStatus"), FakeRpcReply::ok(c.result));
        const auto outcome = run<ConnectionStatus>(
            [&](QObject *context, auto done) { getConnectionStatus(context, std::move(done), options); });
        if (c.expected) {
            ASSERT_TRUE(outcome.value) << outcome.error->description().toStdString();
            EXPECT_EQ(*outcome.value, *c.expected);
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->kind, RPCError::Kind::ReadError);
        }
    }
    // The request does not depend on the reply, so one of the nine is enough.
    expectBareRequest(service.requests(QStringLiteral("getConnectionStatus")).first(), "getConnectionStatus");

    // A connection closed without any answer is reported as PeerAuthRejected, a kind of its own,
    // not as a read error or an empty result.
    service.setReply(QStringLiteral("getConnectionStatus"), FakeRpcReply::closeAtOnce());
    // The Sync variant returns its outcome to the caller instead of to a callback, so it goes
    // through offMainThread and not through run().
    const auto rejected = watest::offMainThread([&] { return getConnectionStatusSync(options); });
    ASSERT_TRUE(rejected.error);
    EXPECT_EQ(rejected.error->kind, RPCError::Kind::PeerAuthRejected);
}

// Takes the same kind of page as decodeThreadMessages but treats it differently: the order stays
// A, B, C, bodies are not trimmed, empty messages are kept, and the sender stays even when from_me
// is true.
TEST_F(MethodsTest, ThreadMessagesSyncKeepTheServiceOrderAndRawBodies)
{
    const json page = { { "messages",
        json::array({
            { { "message_id", "A" }, { "sender_jid", "p@s" }, { "from_me", false }, { "ts", 1765432109876LL },
                { "body", "  hi \n" }, { "sender_name", "Pia" } },
            { { "message_id", "B" }, { "from_me", true }, { "ts", 0 }, { "sender_jid", "me@s" } },
            { { "message_id", "C" }, { "from_me", false }, { "ts", 5 }, { "body", "" },
                { "media_downloadable", true }, { "reactions", json::array() } },
        }) } };
    service.setReply(QStringLiteral("getThread"), FakeRpcReply::ok(page));
    const auto outcome
        = watest::offMainThread([&] { return getThreadMessagesSync(QStringLiteral("t@s"), 64, options); });
    ASSERT_TRUE(outcome.value) << outcome.error->description().toStdString();
    // B has no body key and gives no value, while C's body "" gives a value that is empty.
    // QString() compares equal to an empty string, so the row for C checks just that a value is
    // there.
    const QList<DecryptedThreadMessage> expected = {
        { QStringLiteral("A"), QStringLiteral("p@s"), false, 1765432109876LL, QStringLiteral("  hi \n") },
        { QStringLiteral("B"), QStringLiteral("me@s"), true, 0, std::nullopt },
        { QStringLiteral("C"), std::nullopt, false, 5, QString() },
    };
    EXPECT_EQ(*outcome.value, expected);
    // This call takes no cursor, so params hold the thread and the limit and no before_ts.
    EXPECT_EQ(service.requests(QStringLiteral("getThread")).first().params,
        json({ { "thread_jid", "t@s" }, { "limit", 64 } }));

    // One malformed message fails the page; the service's own errors pass through as they are.
    const QList<std::pair<FakeRpcReply, RPCError::Kind>> failures = {
        { FakeRpcReply::ok({ { "messages",
              json::array({ { { "message_id", "A" }, { "from_me", false }, { "ts", 1 } },
                  { { "message_id", "B" }, { "from_me", false } } }) } }),
            RPCError::Kind::ReadError },
        { FakeRpcReply::ok({ { "messages",
              json::array({ { { "message_id", "A" }, { "from_me", false }, { "ts", 1 },
                  { "reactions", json::array({ 1 }) } } }) } }),
            RPCError::Kind::ReadError },
        { FakeRpcReply::ok(json::object()), RPCError::Kind::ReadError },
        { FakeRpcReply::error(-32010, "not connected"), RPCError::Kind::RpcError },
        { FakeRpcReply::neverAnswer(), RPCError::Kind::Timeout },
    };
    // Changes a copy, so options keeps its own timeout. One second bounds the neverAnswer case,
    // which can end no other way than by running out of time.
    CallOptions quick = options;
    quick.timeoutMs = 1000;
    // The second failure has a bad entry in reactions. The records returned here have no
    // reactions, yet the page is still refused.
    for (const auto &[reply, kind] : failures) {
        SCOPED_TRACE(toString(kind).toStdString());
        service.setReply(QStringLiteral("getThread"), reply);
        const auto failed
            = watest::offMainThread([&] { return getThreadMessagesSync(QStringLiteral("t@s"), 64, quick); });
        ASSERT_TRUE(failed.error);
        EXPECT_EQ(failed.error->kind, kind);
    }
}

// Any result other than null means success, and the result's content is not looked into. The four
// replies are consumed in the order they are queued.
TEST_F(MethodsTest, UnlinkAndResetSendsABareRequestAndOnlySuccessCounts)
{
    service.enqueueReply(QStringLiteral("unlinkAndReset"), FakeRpcReply::ok(true));
    service.enqueueReply(QStringLiteral("unlinkAndReset"), FakeRpcReply::ok(json::object()));
    service.enqueueReply(QStringLiteral("unlinkAndReset"), FakeRpcReply::error(-32000, "busy"));
    service.enqueueReply(QStringLiteral("unlinkAndReset"), FakeRpcReply::ok(nullptr));
    auto unlink = [&] {
        return run<QByteArray>(
            [&](QObject *context, auto done) { unlinkAndReset(context, std::move(done), options); });
    };
    EXPECT_TRUE(unlink().value);
    EXPECT_TRUE(unlink().value);
    const auto refused = unlink();
    ASSERT_TRUE(refused.error);
    // description() keeps the code and the service's text, unlike userFacingMessage(), which
    // replaces them with a sentence for the user.
    EXPECT_EQ(refused.error->description(), QStringLiteral("daemon RPC error -32000: busy"));
    const auto empty = unlink();
    ASSERT_TRUE(empty.error);
    // A null result is an InvalidResponse, not the ReadError that a result of the wrong shape
    // gives elsewhere.
    EXPECT_EQ(empty.error->kind, RPCError::Kind::InvalidResponse);
    // All four requests are checked, so the ones that failed were written in the same form as
    // those that succeeded.
    for (const FakeRpcRequest &request : service.requests(QStringLiteral("unlinkAndReset")))
        expectBareRequest(request, "unlinkAndReset");
}
