#include "drafts/DraftSenderFixture.h"

#include "support/Eventually.h"
#include "support/FakeWhatsAppService.h"
#include "whatsapp/RPCError.h"

using namespace zarvo;
using namespace zarvo::drafttest;
using nlohmann::json;
using nlohmann::ordered_json;
using WhatsAppRPCClient::RPCError;

namespace {

const QString kJid = QStringLiteral("15551230001@s.whatsapp.net");

class DraftSenderWhatsAppTest : public DraftSenderFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.listen(home.file(QStringLiteral("wa.sock")))) << str(service.errorString());
        env.whatsApp.socketPath = service.socketPath();
        env.whatsApp.timeoutMs = 5000;
    }

    DraftFileFields whatsAppFields(const QString &id)
    {
        auto f = fields(id, kJid, QStringLiteral("On my way"));
        f.platform = QStringLiteral("whatsapp");
        return f;
    }

    QString filePath(const QString &id) const { return DraftSender::whatsAppDraftURL(id, home.path()); }

    // The service answers on this thread's event loop, so the send runs on the pool.
    SendResult sendAndWait(DraftSender &s, const Draft &draft)
    {
        QFuture<SendResult> future = s.sendAsync(draft);
        EXPECT_TRUE(eventually([&] { return future.isFinished(); }, 15000));
        future.waitForFinished(); // bounded by the calls' own deadline
        return future.result();
    }

    QStringList methods() const
    {
        QStringList out;
        for (const auto &request : service.requests())
            out << request.method;
        return out;
    }

    FakeWhatsAppService service;
};

// The service is told that the user approved exactly the reviewed payload, then asked to send. The
// approval carries the reviewed draft's digest even when the file changed since; the application
// writes nothing into the WhatsApp draft file.
TEST_F(DraftSenderWhatsAppTest, ApprovesTheReviewedDigestThenSends)
{
    const Draft reviewed = stage(whatsAppFields("wa-ok"));
    ordered_json file = readJson(filePath("wa-ok"));
    file["body"] = "Edited after the review";
    {
        QFile out(filePath("wa-ok"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray::fromStdString(file.dump(2)));
    }
    const QByteArray onDisk = readBytes(filePath("wa-ok"));
    service.setReply("approveDraft", FakeRpcReply::ok(json::object()));
    service.setReply("sendDraft",
        FakeRpcReply::ok({ { "ok", true }, { "draft_id", "wa-ok" }, { "message_id", "wamid.77" },
            { "sent_at", "2026-06-01T12:00:01Z" } }));

    const SendResult result = sendAndWait(sender(), reviewed);

    EXPECT_EQ(result, SendResult::success("WhatsApp", result.durationMs, QStringLiteral("wamid.77")));
    EXPECT_EQ(methods(), QStringList({ "approveDraft", "sendDraft" }));
    EXPECT_EQ(service.requests("approveDraft").first().params,
        json({ { "draft_id", "wa-ok" },
            { "expected_payload_digest", str(reviewed.deliveryPayloadDigest()) } }));
    EXPECT_EQ(service.requests("sendDraft").first().params, json({ { "draft_id", "wa-ok" } }));
    EXPECT_EQ(readBytes(filePath("wa-ok")), onDisk);
    EXPECT_TRUE(fake.calls().empty());
    EXPECT_TRUE(failureLines().empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], (QVariantMap { { "platform", "whatsapp" }, { "handle", kJid } }));
    EXPECT_FALSE(lockExists("wa-ok"));

    // Without a message id the send still succeeded.
    service.setReply("sendDraft", FakeRpcReply::ok({ { "ok", true } }));
    const Draft second = stage(whatsAppFields("wa-no-id"));
    EXPECT_EQ(sendAndWait(sender(), second), SendResult::success("WhatsApp", 0));
}

// Every failure of the service or its transport is a failed send with a sentence for the user,
// logged with platform "whatsapp" and route "direct"; a refused approval asks for no send.
TEST_F(DraftSenderWhatsAppTest, FailuresOfTheServiceAndItsTransport)
{
    struct Case {
        const char *name;
        std::optional<FakeRpcReply> approve;
        std::optional<FakeRpcReply> send;
        bool serviceGone = false;
        QStringList methods;
        QString error;
    };
    const std::vector<Case> cases = {
        { "digest refused", FakeRpcReply::error(-32026, "payload digest does not match"), std::nullopt, false,
            { "approveDraft" },
            RPCError::rpcError(-32026, "payload digest does not match")
                .userFacingMessage(RPCError::SendContext::Draft) },
        { "send refused", FakeRpcReply::ok(json::object()), FakeRpcReply::error(-32025, "send failed"), false,
            { "approveDraft", "sendDraft" },
            RPCError::rpcError(-32025, "send failed").userFacingMessage(RPCError::SendContext::Draft) },
        { "ok false", FakeRpcReply::ok(json::object()), FakeRpcReply::ok({ { "ok", false } }), false,
            { "approveDraft", "sendDraft" }, DraftSender::kWhatsAppNotOk },
        { "connection closed at once", FakeRpcReply::closeAtOnce(), std::nullopt, false, { "approveDraft" },
            RPCError::peerAuthRejected().userFacingMessage(RPCError::SendContext::Draft) },
        { "service not there", std::nullopt, std::nullopt, true, {},
            RPCError::daemonNotInstalled().userFacingMessage(RPCError::SendContext::Draft) },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeWhatsAppService local;
        ASSERT_TRUE(local.listen(home.file(QStringLiteral("wa%1.sock").arg(n))));
        if (c.approve)
            local.setReply("approveDraft", *c.approve);
        if (c.send)
            local.setReply("sendDraft", *c.send);
        env.whatsApp.socketPath = c.serviceGone ? home.file("nothing-here.sock") : local.socketPath();
        DraftSender s(env);
        const Draft reviewed = stage(whatsAppFields(QStringLiteral("wa-fail-%1").arg(n++)));
        const size_t before = failureLines().size();

        const SendResult result = sendAndWait(s, reviewed);

        EXPECT_EQ(result, SendResult::failure(c.error, result.durationMs));
        QStringList asked;
        for (const auto &request : local.requests())
            asked << request.method;
        EXPECT_EQ(asked, c.methods);
        const auto lines = failureLines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back()["platform"], "whatsapp");
        EXPECT_EQ(lines.back()["route"], "direct");
        EXPECT_EQ(lines.back()["handle"], str(kJid));
        EXPECT_EQ(lines.back()["error"], str(c.error));
        EXPECT_EQ(lines.back()["source"], SendFailureLog::kDraftPipelineSource);
        EXPECT_FALSE(lockExists(reviewed.id));
    }
    EXPECT_TRUE(notices.empty());
    const std::vector<std::array<QString, 3>> failures(cases.size(), { "whatsapp", "failure", "-" });
    EXPECT_EQ(sentCaptures(), failures);
}

// The checks of the fresh copy for WhatsApp: refused without asking the service anything.
TEST_F(DraftSenderWhatsAppTest, FreshCopyRefusals)
{
    struct Case {
        const char *name;
        std::function<void(ordered_json &)> onDisk;
        std::function<void(DraftFileFields &)> staged;
        QString error;
    };
    const std::vector<Case> cases = {
        { "file now names another Mac", [](auto &file) { file["relay_executor"] = str(kOtherDevice); }, {},
            "This draft sends from another computer. Approve it there, or on your phone, and that computer "
            "will deliver it." },
        { "recorded as sent by the service", [](auto &file) { file["sent_at"] = "2026-06-01T11:59:00.000Z"; },
            {}, DraftSender::kAlreadySent },
        { "blank text", {}, [](auto &f) { f.body = "   "; }, DraftSender::kNothingToSend },
        { "file gone", [](auto &file) { file = nullptr; }, {}, DraftSender::kNoLongerAvailable },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = whatsAppFields(QStringLiteral("wa-refuse-%1").arg(n++));
        if (c.staged)
            c.staged(f);
        const Draft reviewed = stage(f);
        if (c.onDisk) {
            ordered_json file = readJson(filePath(reviewed.id));
            c.onDisk(file);
            if (file.is_null()) {
                QFile::remove(filePath(reviewed.id));
            } else {
                QFile out(filePath(reviewed.id));
                ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(QByteArray::fromStdString(file.dump(2)));
            }
        }
        EXPECT_EQ(sendAndWait(sender(), reviewed), SendResult::refusal(c.error));
        EXPECT_FALSE(lockExists(reviewed.id));
    }
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(failureLines().empty());
    EXPECT_TRUE(analyticsClient.captures().isEmpty());
}

} // namespace
