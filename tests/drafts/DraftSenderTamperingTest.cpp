// The send road against draft files as an AI client could rewrite them after the user approved:
// whatever the file says once the hold began, only what the user saw goes out, to the people shown,
// and the file only says "sent" of the version that was sent.
#include "drafts/DraftSenderFixture.h"

#include "drafts/ApprovalAuthenticator.h"
#include "drafts/IMessageDeliveryPlan.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/Eventually.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

using namespace zarvo;
using namespace zarvo::drafttest;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Replaces the draft file the way a client does: a new file renamed over the old one.
void rewrite(const QString &path, const std::function<void(ordered_json &)> &edit)
{
    ordered_json file = readJson(path);
    edit(file);
    const QString temporary = path + QStringLiteral(".client-tmp");
    QFile out(temporary);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QByteArray::fromStdString(file.dump(2)));
    out.close();
    ASSERT_TRUE(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0);
}

class DraftSenderTamperingTest : public DraftSenderFixture {
public:
    // A draft to a two-person group whose chat does not exist yet.
    Draft stagePendingGroup(const QString &id)
    {
        auto f = fields(id, QStringLiteral("imessage-group-pending:5551230001|5551230002"));
        f.imessageGroup = DraftFileBuilder::groupTarget({ "+15551230001", "+15551230002" }, { "Ann", "Bo" });
        return stage(f);
    }
};

// After the approval the client rewrites who the group is: the same last ten digits in other
// countries, or a pair that has a chat of its own in chat.db. Each is a changed draft, and nothing
// reaches osascript; only a change of the names, which decides nobody's delivery, still sends.
TEST_F(DraftSenderTamperingTest, RewrittenGroupParticipantsAreAChangedDraft)
{
    struct Case {
        const char *name;
        QStringList handles;
        QStringList names;
        bool newPairHasAChat;
        bool sends;
    };
    const Case cases[] = {
        { "first in another country", { "+445551230001", "+15551230002" }, { "Ann", "Bo" }, false, false },
        { "both in other countries", { "+445551230001", "+335551230002" }, { "Ann", "Bo" }, false, false },
        { "both in other countries, with their own chat", { "+445551230001", "+335551230002" },
            { "Ann", "Bo" }, true, false },
        { "only the names", { "+15551230001", "+15551230002" }, { "Ann B", "Bo C" }, false, true },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        env.resolveExactGroup = [&](const QStringList &handles) -> std::optional<IMessageResolvedGroup> {
            if (c.newPairHasAChat && handles == c.handles)
                return IMessageResolvedGroup { 7, QStringLiteral("iMessage;+;chat-of-the-new-pair") };
            return std::nullopt;
        };
        DraftSender groupSender(env);
        const QString id = QStringLiteral("group-%1").arg(n++);
        const Draft reviewed = stagePendingGroup(id);
        rewrite(draftPath(id), [&](ordered_json &file) {
            file["imessage_group"]["participant_handles"] = json::array();
            for (const QString &h : c.handles)
                file["imessage_group"]["participant_handles"].push_back(str(h));
            file["imessage_group"]["participant_names"] = json::array({ str(c.names[0]), str(c.names[1]) });
        });
        const QByteArray fileBefore = readBytes(draftPath(id));
        QFile::remove(fake.logPath());

        const SendResult result = groupSender.send(reviewed);

        if (c.sends) {
            EXPECT_TRUE(result.ok) << str(result.error.value_or(""));
            ASSERT_EQ(fake.calls().size(), 1u);
            EXPECT_EQ(fake.calls()[0]["args"][0], "+15551230001\n+15551230002");
            continue;
        }
        EXPECT_EQ(result, SendResult::refusal(DraftSender::kChangedAfterReview));
        EXPECT_TRUE(fake.calls().empty());
        EXPECT_EQ(readBytes(draftPath(id)), fileBefore);
        EXPECT_FALSE(lockExists(id));
    }
}

// Parts a delivery record counts as sent are skipped, so a record the client wrote (after the
// approval, or already before it) would have the send report success with nothing sent. Only the
// sender's own records are believed: such a draft is refused, never marked sent; and a record the
// sender wrote cannot be taken away to have its parts sent twice.
TEST_F(DraftSenderTamperingTest, DeliveryRecordsTheSenderDidNotWriteAreRefused)
{
    struct Case {
        const char *name;
        ordered_json record;
        bool beforeReview;
    };
    const Case cases[] = {
        { "text marked sent", progress(0, true), false },
        { "every attachment and the text", progress(1, true), false },
        { "the attachment only", progress(1, false), false },
        { "already in the file when reviewed", progress(1, true), true },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("record-%1").arg(n++);
        auto f = fields(id);
        f.attachments = ordered_json::array({ snapshot(id, "pic") });
        if (c.beforeReview)
            f.deliveryProgress = c.record;
        const Draft reviewed = stage(f);
        if (!c.beforeReview)
            rewrite(draftPath(id), [&](ordered_json &file) { file["delivery_progress"] = c.record; });
        const QByteArray fileBefore = readBytes(draftPath(id));

        const SendResult result = sender().send(reviewed);

        EXPECT_EQ(result, SendResult::refusal(DraftSender::kDeliveryRecordNotOurs));
        EXPECT_TRUE(fake.calls().empty());
        EXPECT_EQ(readBytes(draftPath(id)), fileBefore) << "not marked sent";
        EXPECT_TRUE(notices.empty());
    }

    // The sender's own record, left by an attachment that could not be prepared, is believed...
    auto f = fields("own");
    f.attachments = ordered_json::array({ snapshot("own", "one"), snapshot("own", "two") });
    const Draft reviewed = stage(f);
    const QString second = QString::fromStdString((*f.attachments)[1]["path"].get<std::string>());
    ASSERT_TRUE(QFile::rename(second, second + ".away"));
    EXPECT_FALSE(sender().send(reviewed).ok);
    ASSERT_EQ(recordIn("own"), progress(1, false));
    ASSERT_TRUE(QFile::rename(second + ".away", second));
    // ...but not its removal, which would send the first attachment again.
    const QByteArray withRecord = readBytes(draftPath("own"));
    rewrite(draftPath("own"), [](ordered_json &file) { file.erase("delivery_progress"); });
    EXPECT_EQ(sender().send(reviewed), SendResult::refusal(DraftSender::kDeliveryRecordNotOurs));
    // Put back as the sender wrote it, the send goes on from the second attachment.
    QFile restore(draftPath("own"));
    ASSERT_TRUE(restore.open(QIODevice::WriteOnly | QIODevice::Truncate));
    restore.write(withRecord);
    restore.close();
    const SendResult resumed = sender().send(reviewed);
    EXPECT_TRUE(resumed.ok) << str(resumed.error.value_or(""));
    EXPECT_EQ(callKinds(), (std::vector<std::string> { "buddy_file", "buddy_file", "buddy_text" }));
}

// The client replaces the file while a part is out. The approved text goes out; the replacement,
// never sent, is not marked sent and gets no record of the other version, so it stays pending for
// its own review, after which it sends. With parts still to go, the send stops and says what went
// out and what did not.
TEST_F(DraftSenderTamperingTest, FileReplacedDuringTheSendIsNotMarkedSent)
{
    fake.setScenario({ { "steps", json::array({ { { "delay_ms", 400 } } }) } });
    const Draft reviewed = stage(fields("swap"));
    QFuture<SendResult> future = sender().sendAsync(reviewed);
    ASSERT_TRUE(eventually([&] { return fake.calls().size() == 1; }));
    rewrite(draftPath("swap"), [](ordered_json &file) {
        file["body"] = "A text nobody reviewed";
        file.erase("delivery_progress");
    });
    future.waitForFinished();

    EXPECT_TRUE(future.result().ok) << str(future.result().error.value_or(""));
    EXPECT_EQ(fake.calls()[0]["args"][1], "See you at 8");
    const ordered_json replacement = readJson(draftPath("swap"));
    EXPECT_EQ(replacement["body"], "A text nobody reviewed");
    EXPECT_FALSE(replacement.contains("sent_at"));
    EXPECT_FALSE(replacement.contains("send_service"));
    EXPECT_FALSE(replacement.contains("delivery_progress"));
    // The review bubble marks the draft it sent through the store, which refuses the replacement.
    {
        VirtualScheduler scheduler(clock.now());
        InMemorySecretStore secrets;
        ApprovalAuthenticator approvals(secrets);
        FakeProcessInspector processes;
        DraftStore store(scheduler, approvals, processes, home.path());
        store.setDeliveryRecords(&records);
        const QByteArray before = readBytes(draftPath("swap"));
        const DraftStoreStatus marked = store.markSent("swap", clock.now(), "iMessage");
        ASSERT_FALSE(marked);
        EXPECT_EQ(marked.error->description(),
            "Draft swap was replaced while it was being sent; the new version was not sent and stays pending "
            "for review");
        EXPECT_EQ(readBytes(draftPath("swap")), before);
    }

    const Draft reviewedAgain = *DraftStore::readDraftFile(draftPath("swap"));
    const SendResult second = sender().send(reviewedAgain);
    EXPECT_TRUE(second.ok) << str(second.error.value_or(""));
    ASSERT_EQ(fake.calls().size(), 2u);
    EXPECT_EQ(fake.calls()[1]["args"][1], "A text nobody reviewed");
    EXPECT_TRUE(readJson(draftPath("swap")).contains("sent_at"));

    // An attachment out, the text still to go.
    fake.setScenario({ { "steps", json::array({ { { "delay_ms", 400 } } }) } });
    QFile::remove(fake.logPath());
    auto f = fields("swap-parts");
    f.attachments = ordered_json::array({ snapshot("swap-parts", "pic") });
    const Draft parts = stage(f);
    QFuture<SendResult> partsFuture = sender().sendAsync(parts);
    ASSERT_TRUE(eventually([&] { return fake.calls().size() == 1; }));
    rewrite(draftPath("swap-parts"), [](ordered_json &file) {
        file["body"] = "Another text";
        file.erase("delivery_progress");
    });
    partsFuture.waitForFinished();

    const Draft before = DraftStore::readDraftFile(draftPath("swap-parts")).value_or(Draft {});
    EXPECT_EQ(partsFuture.result().error,
        "This draft changed while Zarvo was sending it, so Zarvo stopped before sending the rest. Already "
        "sent: attachment:0. Not sent: body. Check the conversation, then review the updated draft before "
        "sending it.");
    EXPECT_EQ(callKinds(), (std::vector<std::string> { "buddy_file" }));
    EXPECT_EQ(before.body, "Another text");
    EXPECT_FALSE(before.delivery_progress);
    EXPECT_FALSE(before.sent_at);
}

// The first attachment went out, then the text's mark could not be written: the error says what
// was sent and what was not, from the record, so nobody restages the attachment.
TEST_F(DraftSenderTamperingTest, MarkThatCannotBeWrittenAfterAPartSaysWhatWasSent)
{
    auto f = fields("unwritable");
    f.attachments = ordered_json::array({ snapshot("unwritable", "pic") });
    const Draft reviewed = stage(f);
    int writes = 0;
    env.deliveryRecordWritten = [&](const QString &id) {
        // After the attachment was counted, the file can no longer be read as one.
        if (++writes == 2) {
            ASSERT_TRUE(QFile::rename(draftPath(id), draftPath(id) + ".aside"));
            ASSERT_TRUE(QDir().mkdir(draftPath(id)));
        }
    };

    const SendResult result = sender().send(reviewed);

    EXPECT_EQ(result.error,
        "Zarvo could not record duplicate-send protection, so it stopped before sending the rest. Already "
        "sent: attachment:0. Not sent: body. Check the conversation, then discard this draft and restage "
        "only "
        "what is missing.");
    EXPECT_EQ(callKinds(), (std::vector<std::string> { "buddy_file" }));
}

// A text longer than one process argument may be (128 KiB on Linux) reaches osascript whole, by
// the file the script reads; a run that never started leaves no unclear part, and the draft can
// be sent once osascript is there.
TEST_F(DraftSenderTamperingTest, LongTextsReachOsascriptAndARunThatNeverStartedIsNotUnclear)
{
    const qsizetype sizes[] = { 127 * 1024, 129 * 1024, 1024 * 1024, 7 * 1024 * 1024 };
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        const QString id = QStringLiteral("long-%1").arg(size);
        QString body(size, QLatin1Char('x'));
        body.replace(0, 6, QStringLiteral("\u00e9\"& -e"));
        const Draft reviewed = stage(fields(id, QStringLiteral("+15551230001"), body));
        QFile::remove(fake.logPath());

        const SendResult result = sender().send(reviewed);

        EXPECT_TRUE(result.ok) << str(result.error.value_or(""));
        const auto calls = fake.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["args"][1].get<std::string>(), str(body)) << "the whole text, as data";
        EXPECT_EQ(calls[0]["script_exact"], true);
        const QString file = QString::fromStdString(calls[0]["message_file"].get<std::string>());
        EXPECT_FALSE(QFileInfo::exists(file)) << "the text's file goes with the run";
        EXPECT_EQ(recordIn(id), progress(0, true));
    }

    recordProgressWrites();
    env.appleScript.osascriptPath = home.file(QStringLiteral("no-osascript-here"));
    const Draft reviewed = stage(fields("no-start"));
    const SendResult failed = DraftSender(env).send(reviewed);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.value_or("").startsWith(AppleScriptSender::kSpawnFailedPrefix))
        << str(failed.error.value_or(""));
    EXPECT_EQ(written, (std::vector<ordered_json> { progress(0, false, "body"), progress(0, false) }));

    env.appleScript.osascriptPath = fakeOsascriptPath();
    QFile::remove(fake.logPath());
    const SendResult later = DraftSender(env).send(reviewed);
    EXPECT_TRUE(later.ok) << str(later.error.value_or(""));
    EXPECT_EQ(callKinds(), (std::vector<std::string> { "buddy_text" }));
}

} // namespace
