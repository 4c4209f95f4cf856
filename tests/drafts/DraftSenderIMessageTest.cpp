#include "core/SqliteDatabase.h"
#include "drafts/DraftSenderFixture.h"

#include "drafts/IMessageDeliveryPlan.h"
#include "imessage/IMessageGroupTargetError.h"
#include "support/ChatDbBuilder.h"
#include "support/Eventually.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QThreadPool>
#include <atomic>
#include <functional>

using namespace zarvo;
using namespace zarvo::drafttest;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Gives the warning expected for a part whose outcome is unknown, named as in the delivery record:
// "body" or, for the second attachment, "attachment:1". A failed send appends it to its error
// after a space; a later send returns it alone as a refusal.
QString retry(const QString &part)
{
    return IMessageDeliveryPlan::cannotSafelyRetry(part);
}

// A wall clock that moves only when the test moves it, safe to read from the sender's threads.
class SharedVirtualClock : public Clock {
public:
    // The current time is initialised from m_startMs, so m_startMs has to stay declared first.
    // Both begin equal, which makes elapsedMs() start at 0.
    explicit SharedVirtualClock(const QDateTime &start)
        : m_startMs(start.toMSecsSinceEpoch())
        , m_nowMs(m_startMs)
    {
    }
    [[nodiscard]] QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_nowMs, Qt::UTC); }
    [[nodiscard]] qint64 elapsedMs() const override { return m_nowMs - m_startMs; }
    // Moves now() and elapsedMs() together, since both are computed from m_nowMs.
    void advance(qint64 ms) { m_nowMs += ms; }

private:
    const qint64 m_startMs;
    // Atomic because the test thread advances it while the sender's threads read it; the start
    // time is const and needs no such care.
    std::atomic<qint64> m_nowMs;
};

// An osascript stand-in that marks that its part is out, holds it until the release file appears,
// then answers as Messages does when it accepts a send.
QString heldPartOsascript(const QString &started, const QString &release)
{
    // The script is put next to the marker file, so it shares that file's directory and lifetime.
    const QString path = QFileInfo(started).dir().filePath(QStringLiteral("held-osascript"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // The marker is created before the loop starts, so its existence proves the script is running.
    // The loop then polls every 0.02 seconds, and the service name is printed only after the
    // release file exists. Both paths stand inside single quotes, so they may hold spaces but not
    // a single quote.
    script.write("#!/bin/sh\n: > '" + QFile::encodeName(started) + "'\nwhile [ ! -e '"
        + QFile::encodeName(release) + "' ]; do sleep 0.02; done\necho iMessage\n");
    // Closing flushes the text and gives up the write handle; some systems refuse to execute a
    // file that is still open for writing.
    script.close();
    // A newly created file has no execute bit, and without it the script could not be started.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Creates an empty file, or empties one that is already there. Calling it twice for the same path
// is therefore harmless, which the held-lock test relies on when its scope guard repeats the
// release.
void touch(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << str(path);
}

// Adds to the shared fixture only the filter that the unchanged-file check needs.
class DraftSenderIMessageTest : public DraftSenderFixture {
public:
    // The file without the keys a send may write, for "everything else unchanged" checks.
    static ordered_json withoutSendKeys(ordered_json object)
    {
        // Works on a copy, and erasing an absent key does nothing, so the same filter fits a draft
        // before and after its send. Comparing two ordered_json objects also compares the order of
        // their keys, so a reshuffled file would not pass as unchanged.
        for (const char *key : { "delivery_progress", "sent_at", "send_service" })
            object.erase(key);
        return object;
    }
};

// Two attachments and a text to one person without a chat: three runs in list order, each part
// named in the file before it goes out and counted after, then the sent time, once. Keys the
// application does not read stay, and nothing else in the file changes.
TEST_F(DraftSenderIMessageTest, MultiPartSendKeepsTheWriteAheadRecordAroundEveryPart)
{
    // Turned on before the send so that `written` holds the whole sequence of progress records;
    // the file alone would show just the last one.
    recordProgressWrites();
    auto f = fields(QStringLiteral("multi"));
    f.attachments
        = ordered_json::array({ snapshot("multi", "first image"), snapshot("multi", "second image") });
    // Comes back as threadID in the notice checked at the end of the test.
    f.inReplyToThreadId = 42;
    const Draft reviewed = stage(f);
    {
        // The key is added after staging, so the reviewed copy knows nothing of it, and the send
        // must still go through instead of reporting a draft changed after review. The enclosing
        // block closes the file, which flushes it before it is read again.
        ordered_json file = readJson(draftPath("multi"));
        file["mcp_note"] = "kept by the staging side";
        QFile out(draftPath("multi"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray::fromStdString(file.dump(2)));
    }
    const ordered_json before = readJson(draftPath("multi"));

    const SendResult result = sender().send(reviewed);

    // The run time cannot be predicted, so the expected value borrows it from the result; the
    // comparison pins the success, the service and the absence of an error.
    EXPECT_EQ(result, SendResult::success("iMessage", result.durationMs)) << str(result.error.value_or(""));
    EXPECT_EQ(callKinds(), (std::vector<std::string> { "buddy_file", "buddy_file", "buddy_text" }));
    const auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0]["args"][0], "+15551230001");
    EXPECT_EQ(calls[2]["args"], json::array({ "+15551230001", "See you at 8" }));

    // Three parts give six writes. The first attachment is named while the count is still 0, then
    // the count becomes 1 and the name goes; the second moves it from 1 to 2 in the same way. The
    // body is named at count 2 and ends as a true flag, leaving the count at 2.
    const std::vector<ordered_json> expected = {
        progress(0, false, "attachment:0"),
        progress(1, false),
        progress(1, false, "attachment:1"),
        progress(2, false),
        progress(2, false, "body"),
        progress(2, true),
    };
    EXPECT_EQ(written, expected);

    const ordered_json after = readJson(draftPath("multi"));
    EXPECT_EQ(withoutTag(after["delivery_progress"]), progress(2, true));
    // This is the reading of the fixture's clock, stored in UTC with milliseconds.
    EXPECT_EQ(after["sent_at"], "2026-06-01T12:00:00.000Z");
    EXPECT_EQ(after["send_service"], "iMessage");
    EXPECT_EQ(withoutSendKeys(after), withoutSendKeys(before));
    EXPECT_EQ(after["mcp_note"], "kept by the staging side");

    EXPECT_TRUE(spoolEntries().isEmpty()) << str(spoolEntries().join(','));
    EXPECT_FALSE(lockExists("multi"));
    EXPECT_TRUE(failureLines().empty());
    // One notice for the whole draft, although three runs went out.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
        (QVariantMap {
            { "platform", "imessage" }, { "handle", "+15551230001" }, { "threadID", qlonglong(42) } }));
    // The last field is "-" because no staged text was remembered for this draft; the
    // edit-counting test shows the other case.
    EXPECT_EQ(sentCaptures(), (std::vector<std::array<QString, 3>> { { "imessage", "success", "-" } }));
}

// A record from an earlier send decides which parts still go out and where the count starts.
TEST_F(DraftSenderIMessageTest, EarlierRecordDecidesThePendingParts)
{
    struct Case {
        const char *name;
        ordered_json record;
        std::vector<std::string> kinds;
        std::optional<ordered_json> firstWrite; // none: nothing written before the sent time
    };
    // With two attachments, a count of 1 skips the first, so one file run and the text remain, and
    // the first write names attachment:1 with the count still at 1. A full record leaves nothing
    // to run. A null ambiguous_part means no part is in doubt, so the body goes out, whereas a
    // name in that place would make the sender refuse.
    const Case cases[] = {
        { "first attachment counted", progress(1, false), { "buddy_file", "buddy_text" },
            progress(1, false, "attachment:1") },
        { "everything delivered", progress(2, true), {}, std::nullopt },
        { "null part in flight",
            ordered_json {
                { "completed_attachment_count", 2 }, { "body_sent", false }, { "ambiguous_part", nullptr } },
            { "buddy_text" }, progress(2, false, "body") },
    };
    recordProgressWrites();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("resume-%1").arg(n++);
        auto f = fields(id);
        f.attachments = ordered_json::array({ snapshot(id, "one"), snapshot(id, "two") });
        f.deliveryProgress = c.record;
        const Draft reviewed = stage(f);
        recordAsWrittenBySender(reviewed);
        // The scenario, run log and recorded writes are reset for each case, so the expected runs
        // and the first write belong to this send alone.
        fake.setScenario(json::object());
        QFile::remove(fake.logPath());
        written.clear();
        // Notices pile up over the loop, so each case compares with the count from just before its
        // own send.
        const size_t noticesBefore = noticeCount();

        const SendResult result = sender().send(reviewed);

        EXPECT_TRUE(result.ok) << str(result.error.value_or(""));
        // Holds for the fully delivered case too, where no script ran that could have named a
        // service.
        EXPECT_EQ(result.service, "iMessage");
        // With no part left to send there is no run to time, so the duration is exactly 0.
        if (c.kinds.empty()) {
            EXPECT_EQ(result.durationMs, 0);
        }
        EXPECT_EQ(callKinds(), c.kinds);
        if (c.firstWrite) {
            ASSERT_FALSE(written.empty());
            EXPECT_EQ(written.front(), *c.firstWrite);
        } else {
            // Without pending parts the progress record is left alone, yet the sent time checked
            // below is still written.
            EXPECT_TRUE(written.empty());
        }
        const ordered_json after = readJson(draftPath(id));
        EXPECT_EQ(after["sent_at"], "2026-06-01T12:00:00.000Z");
        EXPECT_EQ(noticeCount(), noticesBefore + 1);
        EXPECT_FALSE(lockExists(id));
    }
}

// A part that fails leaves its name in the file: the error carries the warning, the failure is
// logged, and every later send is refused without running anything.
TEST_F(DraftSenderIMessageTest, FailedSecondPartLeavesItsMarkAndBlocksEveryLaterSend)
{
    // The handle carries the chat's GUID after its prefix, so the parts are addressed to the chat
    // and logged as chat_file, not buddy_file.
    const QString guid = QStringLiteral("iMessage;+;chat900");
    auto f = fields(QStringLiteral("second"), QStringLiteral("imessage-group:") + guid);
    f.attachments = ordered_json::array({ snapshot("second", "a"), snapshot("second", "b") });
    const Draft reviewed = stage(f);
    const std::string errorLine = "ERROR: chat file send=Can't send the file (errNum=-1708)";
    // Steps are used in run order: the first is empty and succeeds, the second prints an error
    // line. No exit code is scripted, so the ERROR text on standard output is enough to make the
    // part fail.
    fake.setScenario({ { "steps", json::array({ json::object(), { { "stdout", errorLine + "\n" } } }) } });

    const SendResult first = sender().send(reviewed);

    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.service, std::nullopt);
    // The script's line loses its newline, then a space and the retry warning follow.
    EXPECT_EQ(first.error, QString::fromStdString(errorLine) + " " + retry("attachment:1"));
    // There is no chat_text run: the first failing part ends the send, so the text does not go out
    // without its attachment.
    EXPECT_EQ(callKinds(), (std::vector<std::string> { "chat_file", "chat_file" }));
    // The count of 1 stands for the first attachment, which did go out. The second stays named
    // because nobody can tell whether it arrived.
    EXPECT_EQ(recordIn("second"), progress(1, false, "attachment:1"));
    EXPECT_FALSE(readJson(draftPath("second")).contains("sent_at"));
    const auto lines = failureLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["platform"], "imessage");
    EXPECT_EQ(lines[0]["route"], "group");
    EXPECT_EQ(lines[0]["handle"], str(QStringLiteral("imessage-group:") + guid));
    EXPECT_EQ(lines[0]["error"], str(*first.error));
    EXPECT_EQ(lines[0]["source"], SendFailureLog::kDraftPipelineSource);
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(lockExists("second"));

    // Raw bytes are compared, so even a rewrite with the same content in another layout would be
    // noticed.
    const QByteArray fileBefore = readBytes(draftPath("second"));
    // The same reviewed copy is used again. It was staged without a delivery record, so the
    // refusal can only come from the record that the first send left in the file.
    const SendResult again = sender().send(reviewed);

    EXPECT_EQ(again, SendResult::refusal(retry("attachment:1")));
    EXPECT_EQ(fake.calls().size(), 2u) << "no new osascript run";
    EXPECT_EQ(readBytes(draftPath("second")), fileBefore);
    EXPECT_EQ(failureLines().size(), 1u) << "a refusal is not logged";
    EXPECT_EQ(sentCaptures(), (std::vector<std::array<QString, 3>> { { "imessage", "failure", "-" } }))
        << "a refusal is not counted";
    EXPECT_FALSE(lockExists("second"));
}

// The checks before anything is sent. Each refusal runs nothing, writes nothing into the draft,
// logs nothing, counts nothing, announces nothing and leaves no lock behind.
TEST_F(DraftSenderIMessageTest, RefusalsInTheirOrderSendNothing)
{
    struct Case {
        const char *name;
        // Takes the fixture as a parameter so that staging waits until the loop reaches the case,
        // instead of happening while the table is built.
        std::function<Draft(DraftSenderIMessageTest &)> prepare; // stages and gives the reviewed draft
        QString error;
    };
    // Gives back a function that stages the draft, after an optional edit of its fields, so file
    // and reviewed copy agree. The id and the edit are captured by value because this call has
    // returned by the time the function runs.
    const auto staged = [](const QString &id, std::function<void(DraftFileFields &)> edit = {}) {
        return [id, edit](DraftSenderIMessageTest &t) {
            auto f = t.fields(id);
            if (edit)
                edit(f);
            return t.stage(f);
        };
    };
    // The file is staged under a valid name and the bad id is set on the in-memory draft alone.
    // Nothing else about the draft is wrong, so the refusal has to come from the id.
    const auto unsafe = [](const QString &id) {
        return [id](DraftSenderIMessageTest &t) {
            Draft d = t.stage(t.fields(QStringLiteral("unsafe-source")));
            d.id = id;
            return d;
        };
    };
    // Stages the draft first and then alters its JSON, so the returned copy is what the user
    // reviewed and the file is what the sender finds. The attachments get the contents "0", "1"
    // and so on, which keeps the snapshots distinct.
    const auto editedOnDisk
        = [](const QString &id, std::function<void(ordered_json &)> edit, int attachments = 0) {
              return [id, edit, attachments](DraftSenderIMessageTest &t) {
                  auto f = t.fields(id);
                  if (attachments > 0) {
                      f.attachments = ordered_json::array();
                      for (int i = 0; i < attachments; ++i)
                          f.attachments->push_back(t.snapshot(id, QByteArray::number(i)));
                  }
                  const Draft reviewed = t.stage(f);
                  ordered_json file = readJson(t.draftPath(id));
                  edit(file);
                  // Closed when the function returns, so the change is on disk before the loop
                  // takes its copy of the file.
                  QFile out(t.draftPath(id));
                  EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                  out.write(QByteArray::fromStdString(file.dump(2)));
                  return reviewed;
              };
          };
    const QString invalid = DraftSender::kInvalidIdentifier;
    // The first six entries vary only the id. A length of 129 is one above the longest accepted id
    // of 128, and the accented letter shows that letters outside ASCII do not count as letters
    // here.
    const std::vector<Case> cases = {
        { "129 letters", unsafe(QString(129, 'a')), invalid },
        { "empty id", unsafe(QString()), invalid },
        { "dot", unsafe("a.b"), invalid },
        { "slash", unsafe("a/b"), invalid },
        { "space", unsafe("a b"), invalid },
        { "accented letters", unsafe(QStringLiteral("caf\u00e9")), invalid },
        { "reviewed draft for another Mac",
            staged("other-mac", [](auto &f) { f.relayExecutor = kOtherDevice; }),
            "This draft sends from another computer. Approve it there, or on your phone, and that computer "
            "will deliver it." },
        { "too many attachments",
            [](DraftSenderIMessageTest &t) {
                auto f = t.fields("eleven");
                f.attachments = ordered_json::array();
                // Eleven files, one more than the limit of 10 named in the message.
                for (int i = 0; i < 11; ++i)
                    f.attachments->push_back(t.snapshot("eleven", QByteArray::number(i)));
                return t.stage(f);
            },
            "This draft has more than 10 attachments. Re-stage it with fewer files before sending." },
        { "file deleted after the review",
            [](DraftSenderIMessageTest &t) {
                const Draft d = t.stage(t.fields("deleted"));
                // The reviewed copy in memory is still complete, but a send needs the file as
                // well.
                QFile::remove(t.draftPath("deleted"));
                return d;
            },
            DraftSender::kNoLongerAvailable },
        { "file no longer a draft",
            [](DraftSenderIMessageTest &t) {
                const Draft d = t.stage(t.fields("garbled"));
                QFile out(t.draftPath("garbled"));
                EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                // This is valid JSON but not a draft, and it is answered in the same way as a
                // missing file.
                out.write("{\"id\": 7}");
                return d;
            },
            DraftSender::kNoLongerAvailable },
        { "body changed on disk",
            editedOnDisk("changed", [](auto &file) { file["body"] = "Something else"; }),
            DraftSender::kChangedAfterReview },
        { "recipient changed on disk",
            editedOnDisk("rerouted", [](auto &file) { file["to_handle"] = "+15559990000"; }),
            DraftSender::kChangedAfterReview },
        { "file now names another Mac",
            editedOnDisk("moved", [](auto &file) { file["relay_executor"] = str(kOtherDevice); }),
            "This draft sends from another computer. Approve it there, or on your phone, and that computer "
            "will deliver it." },
        { "already sent",
            editedOnDisk("sent",
                [](auto &file) {
                    // The reviewed copy has no sent time, so the file decides. The added keys do
                    // not count as a change after review; otherwise the answer would be
                    // kChangedAfterReview.
                    file["sent_at"] = "2026-05-31T11:00:00.000Z";
                    file["send_service"] = "iMessage";
                }),
            DraftSender::kAlreadySent },
        { "second attachment unclear",
            editedOnDisk(
                "unclear", [](auto &file) { file["delivery_progress"] = progress(1, false, "attachment:1"); },
                2),
            retry("attachment:1") },
        { "body unclear",
            editedOnDisk(
                "unclear-body", [](auto &file) { file["delivery_progress"] = progress(0, false, "body"); }),
            retry("body") },
        { "blank body without attachments", staged("blank", [](auto &f) { f.body = " \n\t "; }),
            DraftSender::kNothingToSend },
        { "NUL inside the text",
            staged("nul", [](auto &f) { f.body = QStringLiteral("first") + QChar(u'\0') + "rest"; }),
            DraftSender::kTextHoldsNul },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Draft reviewed = c.prepare(*this);
        const QByteArray fileBefore = readBytes(draftPath(reviewed.id));

        const SendResult result = sender().send(reviewed);

        EXPECT_EQ(result, SendResult::refusal(c.error)) << str(result.error.value_or(""));
        // The run log is not cleared between these cases, so a run caused by one of them would
        // show up here.
        EXPECT_TRUE(fake.calls().empty());
        // An id that breaks the rule cannot be turned into a path to check: "a/b", for one, would
        // name a file in another folder.
        if (DraftSender::isSafeDraftID(reviewed.id)) {
            EXPECT_EQ(readBytes(draftPath(reviewed.id)), fileBefore);
            EXPECT_FALSE(lockExists(reviewed.id));
        }
    }
    // These three are checked once after the loop, because any entry left by any of the cases
    // would still be there.
    EXPECT_TRUE(failureLines().empty());
    EXPECT_TRUE(analyticsClient.captures().isEmpty());
    EXPECT_TRUE(notices.empty());
}

// The send gate and the lock are read before the draft file; a draft for another Mac is refused
// before the lock is touched.
TEST_F(DraftSenderIMessageTest, GateAndLockRefusals)
{
    QSet<Platform> blocked;
    bool all = false;
    std::optional<QString> reason;
    // Both callbacks capture the locals by reference, so the steps below change the gate by
    // assigning to `blocked`, `all` and `reason`, without touching env again.
    env.isSendBlocked = [&](Platform p) { return all || blocked.contains(p); };
    env.sendBlockedReason = [&] { return reason; };

    // Only WhatsApp blocked: an iMessage draft and one without a platform pass.
    blocked = { Platform::WhatsApp };
    reason = QStringLiteral("WhatsApp sending is paused.");
    const Draft plain = stage(fields("plain"));
    EXPECT_TRUE(sender().send(plain).ok);
    auto f = fields("explicit");
    f.platform = QStringLiteral("imessage");
    EXPECT_TRUE(sender().send(stage(f)).ok);
    auto wa = fields("wa-blocked", QStringLiteral("15551230001@s.whatsapp.net"));
    wa.platform = QStringLiteral("whatsapp");
    // The gate's reason reaches the user word for word as the refusal.
    EXPECT_EQ(sender().send(stage(wa)), SendResult::refusal("WhatsApp sending is paused."));

    // All blocked without a reason, and with an empty one.
    all = true;
    reason.reset();
    EXPECT_EQ(sender().send(stage(fields("all-1"))), SendResult::refusal(DraftSender::kSendingDisabled));
    // A reason that is present but empty must not become a blank message, so it falls back to the
    // same text as no reason.
    reason = QString();
    EXPECT_EQ(sender().send(stage(fields("all-2"))), SendResult::refusal(DraftSender::kSendingDisabled));
    all = false;
    blocked.clear();
    // The two runs belong to "plain" and "explicit"; the three blocked drafts added none.
    EXPECT_EQ(fake.calls().size(), 2u);

    // A lock held by a live owner: the second send leaves it alone.
    const Draft busy = stage(fields("busy"));
    QDir().mkpath(home.file(".orrin-mcp/locks"));
    // The pid is that of the test process, so the owner is certainly alive. The lock is dated
    // 59000 ms back, which shows that 59 seconds of age do not free it.
    const QByteArray held = "{\"pid\":" + QByteArray::number(::getpid())
        + ",\"acquired_at\":" + QByteArray::number(clock.now().toMSecsSinceEpoch() - 59000) + "}";
    {
        QFile lock(lockPath("busy"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(held);
    }
    EXPECT_EQ(sender().send(busy), SendResult::refusal(DraftSender::kAlreadyInProgress));
    // Unchanged bytes show that the refused send neither removed the lock nor put its own pid or
    // time into it.
    EXPECT_EQ(readBytes(lockPath("busy")), held);

    // Another Mac's draft is refused before the lock is looked at: the held lock would say busy.
    Draft otherMac = busy;
    // Only the copy in memory is changed; the draft file and the held lock stay those of "busy".
    otherMac.relay_executor = kOtherDevice;
    const SendResult refused = sender().send(otherMac);
    EXPECT_EQ(refused.error,
        "This draft sends from another computer. Approve it there, or on your phone, and that computer will "
        "deliver it.");
    EXPECT_EQ(readBytes(lockPath("busy")), held);
    // Still the two runs from the first part of the test.
    EXPECT_EQ(fake.calls().size(), 2u);
}

// Where each kind of draft goes: by chat GUID, by address (iMessage first or RCS first), or through
// a new group chat; and the failures of the routing itself, logged as failures of the send.
TEST_F(DraftSenderIMessageTest, RoutingOfEachKindOfDraft)
{
    struct Case {
        const char *name;
        std::function<void(DraftFileFields &)> edit;
        std::optional<IMessageResolvedChat> directChat;
        // What the group lookup finds in chat.db; empty stands for a group without a chat there.
        std::optional<IMessageResolvedGroup> exactGroup;
        bool notIMessage = false;
        std::vector<std::string> kinds;
        QStringList firstArgs; // destination, then text
        std::optional<QString> service; // none: a failure
        QString error = {};
        QString route = QStringLiteral("direct");
    };
    const QString body = QStringLiteral("See you at 8");
    // Builds a group draft whose handle is still pending. Without a GUID the sender has to look
    // the group up or create it; a GUID of blanks only counts as none.
    const auto group = [](std::optional<QString> guid) {
        return [guid](DraftFileFields &f) {
            f.imessageGroup
                = DraftFileBuilder::groupTarget({ "+15551230002", "bo@example.com" }, { "Ann", "Bo" }, guid);
            f.toHandle = "imessage-group-pending:5551230002|bo@example.com";
        };
    };
    // The chats called "unused" are traps: if such a lookup result were followed, its GUID would
    // turn up as the destination. A found chat with an "any;-;" GUID is passed over and the
    // address is used instead. For a new group the participants travel as one argument, joined by
    // a newline, and the text is the second argument.
    const std::vector<Case> cases = {
        { "group handle with a GUID goes by chat, chat.db unasked",
            [](auto &f) { f.toHandle = "imessage-group:iMessage;+;chat77"; },
            IMessageResolvedChat { 1, "unused" }, {}, false, { "chat_text" }, { "iMessage;+;chat77", body },
            "iMessage", {}, "group" },
        { "bare group handle", [](auto &f) { f.toHandle = "imessage-group:"; }, {}, {}, false, {}, {},
            std::nullopt, DraftSender::kGroupTargetUnresolved, "group" },
        { "pending group handle", [](auto &f) { f.toHandle = "imessage-group-pending:1|2"; }, {}, {}, false,
            {}, {}, std::nullopt, DraftSender::kGroupTargetUnresolved, "group" },
        { "one-to-one chat over SMS", {}, IMessageResolvedChat { 3, "SMS;-;+15551230001" }, {}, false,
            { "chat_text" }, { "SMS;-;+15551230001", body }, "SMS" },
        { "chat that cannot be addressed", {}, IMessageResolvedChat { 4, "any;-;+15551230001" }, {}, false,
            { "buddy_text" }, { "+15551230001", body }, "iMessage" },
        { "address known not to be on iMessage", {}, {}, {}, true, { "rcs_first_buddy_text" },
            { "+15551230001", body }, "RCS" },
        { "group with its GUID, trimmed", group(QStringLiteral("  iMessage;+;chat88 \n")), {},
            IMessageResolvedGroup { 9, "unused" }, false, { "chat_text" }, { "iMessage;+;chat88", body },
            "iMessage", {}, "group" },
        { "group found in chat.db", group(QStringLiteral("  ")), {},
            IMessageResolvedGroup { 9, "SMS;+;chat99" }, false, { "chat_text" }, { "SMS;+;chat99", body },
            "SMS", {}, "group" },
        { "new group", group(std::nullopt), {}, {}, false, { "new_group" },
            { "+15551230002\nbo@example.com", body }, "iMessage", {}, "group" },
        { "new group with an attachment",
            [&](DraftFileFields &f) {
                // Applies the plain group edit first and then adds the file. The snapshot needs
                // the draft's id, which is known only once the loop has built the fields.
                group(std::nullopt)(f);
                f.attachments = ordered_json::array({ snapshot(f.id, "img") });
            },
            {}, {}, false, {}, {}, std::nullopt, DraftSender::kGroupNeedsThreadForAttachment, "group" },
        { "group of one person twice",
            [](DraftFileFields &f) {
                // Both spellings stand for the same number once the punctuation and the country
                // code are set aside, so the group would have one member listed twice.
                f.imessageGroup
                    = DraftFileBuilder::groupTarget({ "+15551230002", "(555) 123-0002" }, { "Ann", "Ann" });
                f.toHandle = "imessage-group-pending:5551230002";
            },
            {}, {}, false, {}, {}, std::nullopt,
            IMessageGroupTargetError { IMessageGroupTargetError::Kind::DuplicateParticipants }.description(),
            "group" },
        { "address that osascript would take for an option", [](auto &f) { f.toHandle = "-e"; }, {}, {},
            false, {}, {}, std::nullopt, AppleScriptSender::destinationRefusal("-e").value_or("?") },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int directLookups = 0;
        // The callbacks refer to the current case and its lookup counter, so they are set anew on
        // each pass.
        env.resolveDirectChat = [&](const QString &) {
            ++directLookups;
            return c.directChat;
        };
        env.resolveExactGroup = [&](const QStringList &handles) {
            // The lookup receives the participants' full addresses in list order, not the
            // shortened forms from the pending handle. The one-person group has a different list,
            // so it would fail here if it got as far as a lookup.
            EXPECT_EQ(handles, QStringList({ "+15551230002", "bo@example.com" }));
            return c.exactGroup;
        };
        // Only a definite notIMessage verdict switches to RCS first; an unknown one keeps iMessage
        // first.
        env.reachability
            = [&](const QString &) { return c.notIMessage ? IDSVerdict::notIMessage : IDSVerdict::unknown; };
        // Built after env holds this case's lookups, and separately for each case.
        DraftSender routed(env);
        auto f = fields(QStringLiteral("route-%1").arg(n++));
        if (c.edit)
            c.edit(f);
        const Draft reviewed = stage(f);
        const QByteArray fileBefore = readBytes(draftPath(reviewed.id));
        QFile::remove(fake.logPath());
        // The failure log grows over the loop, so a failing case has to add exactly one line to
        // this count.
        const size_t linesBefore = failureLines().size();

        const SendResult result = routed.send(reviewed);

        EXPECT_EQ(callKinds(), c.kinds);
        if (!c.firstArgs.isEmpty()) {
            ASSERT_FALSE(fake.calls().empty());
            // Comparing the whole list also shows that nothing but the destination and the text is
            // passed.
            EXPECT_EQ(fake.calls()[0]["args"], json::array({ str(c.firstArgs[0]), str(c.firstArgs[1]) }));
        }
        // Matches just the first case, since the other group handles have names that start with
        // another word. Renaming that case would silently switch this check off.
        if (QString(c.name).startsWith("group handle")) {
            EXPECT_EQ(directLookups, 0);
        }
        EXPECT_FALSE(lockExists(reviewed.id));
        if (c.service) {
            EXPECT_TRUE(result.ok) << str(result.error.value_or(""));
            EXPECT_EQ(result.service, c.service);
            EXPECT_EQ(readJson(draftPath(reviewed.id))["send_service"], str(*c.service));
            continue;
        }
        // The duration is 0 because routing failed before any run. It is a failure and not a
        // refusal, so unlike the refusals above it is logged.
        EXPECT_EQ(result, SendResult::failure(c.error, 0));
        EXPECT_EQ(readBytes(draftPath(reviewed.id)), fileBefore) << "nothing was marked";
        const auto lines = failureLines();
        ASSERT_EQ(lines.size(), linesBefore + 1);
        EXPECT_EQ(lines.back()["route"], str(c.route));
        EXPECT_EQ(lines.back()["error"], str(c.error));
    }
}

// The new group road marks its one run like any part: a run that fails or never answers leaves the
// mark, so the group can never be created and written to twice.
TEST_F(DraftSenderIMessageTest, NewGroupRunIsMarkedBeforeItGoesOut)
{
    struct Case {
        const char *name;
        json step;
        qint64 watchdogMs;
    };
    const Case cases[] = {
        { "script error line",
            { { "stdout",
                "ERROR: group iMessage=no (errNum=-1); RCS=no (errNum=-2); SMS=no (errNum=-3)\n" } },
            AppleScriptSender::kWatchdogMs },
        // Long enough for a slow machine to start the child and let it log the call before it is killed.
        { "run that never answers", { { "hang", true } }, 3000 },
    };
    recordProgressWrites();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set on the shared env, so it also reaches later senders; it is put back after the loop,
        // before the successful send.
        env.appleScript.watchdogMs = c.watchdogMs;
        DraftSender groupSender(env);
        const QString id = QStringLiteral("newgroup-%1").arg(n++);
        auto f = fields(id, "imessage-group-pending:5551230002|5551230003");
        // The second participant's name is blank, so the error text checked below mentions Ann
        // alone.
        f.imessageGroup = DraftFileBuilder::groupTarget({ "+15551230002", "+15551230003" }, { "Ann", " " });
        const Draft reviewed = stage(f);
        fake.setScenario({ { "steps", json::array({ c.step }) } });
        QFile::remove(fake.logPath());
        written.clear();

        const SendResult result = groupSender.send(reviewed);

        EXPECT_FALSE(result.ok);
        ASSERT_TRUE(result.error);
        // The message starts with a readable sentence, continues with the detail in parentheses
        // and ends with the retry warning, whether the script failed or was stopped by the
        // watchdog.
        EXPECT_TRUE(result.error->startsWith("Messages couldn't start a new group thread with Ann. ("))
            << str(*result.error);
        EXPECT_TRUE(result.error->endsWith(retry("body"))) << str(*result.error);
        // Just the mark is written; a run that did not succeed is never followed by a count.
        EXPECT_EQ(written, (std::vector<ordered_json> { progress(0, false, "body") }));
        EXPECT_EQ(recordIn(id), progress(0, false, "body"));
        EXPECT_FALSE(lockExists(id));

        EXPECT_EQ(groupSender.send(reviewed), SendResult::refusal(retry("body")));
        // The second send was refused because of the mark, so the first run stays the only one.
        EXPECT_EQ(fake.calls().size(), 1u);
    }
    env.appleScript.watchdogMs = AppleScriptSender::kWatchdogMs;

    // Success: the run is counted and the sent time written.
    const Draft ok = [&] {
        auto f = fields("newgroup-ok", "imessage-group-pending:5551230002|5551230003");
        f.imessageGroup = DraftFileBuilder::groupTarget({ "+15551230002", "+15551230003" }, { "", "" });
        return stage(f);
    }();
    // The word printed by the script becomes the reported service, here SMS although the draft is
    // an iMessage one.
    fake.setScenario({ { "steps", json::array({ { { "stdout", "SMS\n" } } }) } });
    written.clear();
    const SendResult sent = DraftSender(env).send(ok);
    EXPECT_EQ(sent.service, "SMS");
    // A new group carries no attachments, so the count stays 0 and only the body flag changes.
    EXPECT_EQ(written, (std::vector<ordered_json> { progress(0, false, "body"), progress(0, true) }));
    EXPECT_EQ(readJson(draftPath("newgroup-ok"))["send_service"], "SMS");
}

// An attachment that cannot be prepared was never handed over: its mark is cleared, and a later
// send, once the file is right again, starts with it.
TEST_F(DraftSenderIMessageTest, UnpreparableAttachmentClearsItsMarkAndCanBeSentLater)
{
    recordProgressWrites();
    auto f = fields("prep");
    f.attachments = ordered_json::array({ snapshot("prep", "one"), snapshot("prep", "two") });
    const Draft reviewed = stage(f);
    const QString second = QString::fromStdString((*f.attachments)[1]["path"].get<std::string>());
    // Renamed and not deleted, so the same content can return to the path that the reviewed draft
    // names.
    ASSERT_TRUE(QFile::rename(second, second + ".away"));

    const SendResult failed = sender().send(reviewed);

    // The error has no retry warning, unlike that of a run that failed, because this part never
    // left.
    EXPECT_EQ(failed,
        SendResult::failure(
            userText(IMessageAttachmentPreparationError::InvalidSnapshot), failed.durationMs));
    EXPECT_EQ(callKinds(), (std::vector<std::string> { "buddy_file" }));
    // The first attachment stays counted and no part is named, which is what lets the later send
    // through.
    EXPECT_EQ(recordIn("prep"), progress(1, false));
    EXPECT_EQ(written.back(), progress(1, false));
    EXPECT_TRUE(spoolEntries().isEmpty());
    // Logged as a failure of the send even though the missing file was never handed to Messages.
    EXPECT_EQ(failureLines().size(), 1u);

    ASSERT_TRUE(QFile::rename(second + ".away", second));
    const SendResult later = sender().send(reviewed);
    EXPECT_TRUE(later.ok) << str(later.error.value_or(""));
    // The log was not cleared, so the first entry is from the failed send and the other two are
    // from this one. The first attachment was not sent again.
    EXPECT_EQ(callKinds(), (std::vector<std::string> { "buddy_file", "buddy_file", "buddy_text" }));
    EXPECT_EQ(recordIn("prep"), progress(2, true));
}

// Twenty sends of one draft at once: one takes the lock and sends; every other one is refused
// while it runs, or finds the draft sent afterwards.
TEST_F(DraftSenderIMessageTest, ConcurrentSendsOfOneDraftMakeOneCallSequence)
{
    auto f = fields("crowd");
    f.attachments = ordered_json::array({ snapshot("crowd", "pic") });
    const Draft reviewed = stage(f);
    // Only the first run is slowed, by 200 ms, to hold the lock while the other sends arrive.
    fake.setScenario({ { "steps", json::array({ { { "delay_ms", 200 } } }) } });
    QThreadPool pool;
    // Room for all twenty at once, so that they really compete even on a machine with few cores.
    pool.setMaxThreadCount(20);
    env.pool = &pool;

    std::vector<QFuture<SendResult>> futures;
    for (int i = 0; i < 20; ++i)
        futures.push_back(sender().sendAsync(reviewed));
    int sent = 0;
    for (auto &future : futures) {
        // Each future is waited for, so no send still runs when the local pool goes out of scope.
        future.waitForFinished();
        const SendResult result = future.result();
        if (result.ok) {
            ++sent;
            continue;
        }
        // Which of the two answers a send gets depends on whether it arrives during the winning
        // send or after it, so both are accepted.
        EXPECT_TRUE(result == SendResult::refusal(DraftSender::kAlreadyInProgress)
            || result == SendResult::refusal(DraftSender::kAlreadySent))
            << str(result.error.value_or(""));
    }
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(callKinds(), (std::vector<std::string> { "buddy_file", "buddy_text" }));
    EXPECT_EQ(noticeCount(), 1u);
    EXPECT_FALSE(lockExists("crowd"));
}

// The sent time is written once: a later write keeps the first time and service; an empty one is
// replaced. Keys the application does not read stay in the file.
TEST_F(DraftSenderIMessageTest, SentTimeIsWrittenOnce)
{
    struct Case {
        std::optional<QString> existing;
        std::string sentAt;
        std::string service;
    };
    // With no sent time or an empty one, the clock's time and "RCS" replace what is there,
    // including the stored "iMessage". With the time of 30 May present, both that time and
    // "iMessage" stay, although "RCS" is passed in.
    const Case cases[] = {
        { std::nullopt, "2026-06-01T12:00:00.000Z", "RCS" },
        { QString(), "2026-06-01T12:00:00.000Z", "RCS" },
        { QStringLiteral("2026-05-30T08:00:00.000Z"), "2026-05-30T08:00:00.000Z", "iMessage" },
    };
    for (const Case &c : cases) {
        auto f = fields("sent-time");
        f.sentAt = c.existing;
        f.sendService = QStringLiteral("iMessage");
        // All cases use the same id, so each one writes the file afresh over the result of the one
        // before.
        files.write(f);
        ordered_json file = readJson(draftPath("sent-time"));
        file["extra"] = { { "kept", true } };
        QFile out(draftPath("sent-time"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray::fromStdString(file.dump(2)));
        // Closed by hand because the call below reads the file while `out` is still in scope.
        out.close();

        // Returns true in the third case as well, where the stored values are kept.
        EXPECT_TRUE(DraftSender::persistIMessageSentAt("sent-time", "RCS", clock.now(), home.path()));

        const ordered_json after = readJson(draftPath("sent-time"));
        EXPECT_EQ(after["sent_at"], c.sentAt);
        EXPECT_EQ(after["send_service"], c.service);
        EXPECT_EQ(after["extra"], json({ { "kept", true } }));
    }
    // False comes back both for an id that would lead out of the drafts folder and for a draft
    // that has no file.
    EXPECT_FALSE(DraftSender::persistIMessageSentAt("../x", "RCS", clock.now(), home.path()));
    EXPECT_FALSE(DraftSender::persistIMessageSentAt("missing", "RCS", clock.now(), home.path()));
}

// A long send keeps its lock fresh: while a part is out, the ticker writes the clock's time of
// the moment into the lock file. The part stays out until the test lets it go, and the time moves
// only when the test moves it, so nothing depends on how fast a loaded machine runs the send.
TEST_F(DraftSenderIMessageTest, HeldLockIsRefreshedWhileAPartIsOut)
{
    // The send reads this clock through a pointer, so it has to outlive the send. The scope guard
    // below is declared later and therefore runs first, ending the send while the clock still
    // exists.
    SharedVirtualClock shared(clock.now());
    env.clock = &shared;
    // This interval passes in real time, while the time written into the lock comes from the
    // virtual clock.
    env.lockRefreshIntervalMs = 20;
    const QString started = home.file(QStringLiteral("part-is-out"));
    const QString release = home.file(QStringLiteral("let-the-part-go"));
    // The watchdog is far away: the part ends when it is let go, not when a timer says so.
    env.appleScript = AppleScriptSender::Options { heldPartOsascript(started, release), 600000 };
    const Draft reviewed = stage(fields("long"));
    // Read before the send starts. The clock stands still until it is advanced, so the lock must
    // carry exactly this time.
    const qint64 takenAt = shared.now().toMSecsSinceEpoch();

    QFuture<SendResult> future = sender().sendAsync(reviewed);
    // Whatever the test finds, the part is let go and the send ends before the fixture goes.
    const auto letGo = qScopeGuard([&] {
        touch(release);
        future.waitForFinished();
    });
    std::optional<SendLock::Meta> meta;
    // Once the marker exists the script is running, so the lock must already have been taken and
    // can be read.
    ASSERT_TRUE(eventually([&] { return QFile::exists(started); }, 60000)) << "the part went out";
    meta = SendLock::readMeta(lockPath("long"));
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->pid, qint32(QCoreApplication::applicationPid()));
    EXPECT_EQ(meta->acquiredAtMs, takenAt);

    // Only the ticker can write while the send waits on its part.
    shared.advance(45000);
    // Refreshes before the advance write the old time again, so the check repeats until one after
    // it has written takenAt + 45000. A read that gives no record counts as not yet and is tried
    // again.
    EXPECT_TRUE(eventually(
        [&] {
            meta = SendLock::readMeta(lockPath("long"));
            return meta && meta->acquiredAtMs == takenAt + 45000;
        },
        60000))
        << (meta ? meta->acquiredAtMs - takenAt : -1);
    // The send is still waiting here, so the new time was written during the part and not at its
    // end.
    EXPECT_FALSE(future.isFinished());

    touch(release);
    future.waitForFinished();
    EXPECT_TRUE(future.result().ok) << str(future.result().error.value_or(""));
    EXPECT_FALSE(lockExists("long"));
}

// Without injected lookups the sender reads the storage home's own chat.db.
TEST_F(DraftSenderIMessageTest, FindsTheChatsOfTheStorageHomesMessagesDatabase)
{
    // Kept for the whole test, because send() is called directly on this thread and opens chat.db
    // there.
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    {
        ChatDbBuilder db(home.file("Library/Messages/chat.db"));
        // An SMS chat gives a GUID that starts with "SMS;", which tells a chat found in the
        // database apart from the usual route by address.
        const auto direct = db.addDirectChat("+15551230001", "SMS");
        db.addText(direct, "earlier", clock.now().addDays(-1), false);
        // The same two people as in the group draft below. That draft has no GUID, so its chat can
        // only be found by its participants.
        const auto group = db.addGroupChat({ "+15551230002", "bo@example.com" });
        db.addText(group, "earlier", clock.now().addDays(-1), true);
        db.close();
    }
    const Draft direct = stage(fields("db-direct"));
    auto g = fields("db-group", "imessage-group-pending:5551230002|bo@example.com");
    g.imessageGroup = DraftFileBuilder::groupTarget({ "+15551230002", "bo@example.com" }, { "Ann", "Bo" });
    const Draft group = stage(g);

    const SendResult toPerson = sender().send(direct);
    const SendResult toGroup = sender().send(group);

    EXPECT_EQ(toPerson.service, "SMS") << str(toPerson.error.value_or(""));
    EXPECT_TRUE(toGroup.ok) << str(toGroup.error.value_or(""));
    EXPECT_EQ(callKinds(), (std::vector<std::string> { "chat_text", "chat_text" }));
    const auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 2u);
    // Only the recognisable piece of each GUID is checked: the service at the front for the
    // person, and ";+;" for the group.
    EXPECT_TRUE(QString::fromStdString(calls[0]["args"][0].get<std::string>()).startsWith("SMS;"));
    EXPECT_TRUE(QString::fromStdString(calls[1]["args"][0].get<std::string>()).contains(";+;"));
}

// How much the user changed a staged text is counted once, from the fingerprint remembered when it
// was staged.
TEST_F(DraftSenderIMessageTest, CountsHowMuchTheStagedTextWasEdited)
{
    // A fresh id, so no fingerprint from elsewhere can match it; hex digits and hyphens satisfy
    // the id rule.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The staged text is "Hi" while the draft's body is the fixture's "See you at 8". The
    // difference between the two is what gets counted, here as "light".
    analyticsClient.rememberStagedDraft(id, "Hi");
    const Draft edited = stage(fields(id));

    EXPECT_TRUE(sender().send(edited).ok);

    EXPECT_EQ(sentCaptures(), (std::vector<std::array<QString, 3>> { { "imessage", "success", "light" } }));
    // Asking again for the same id and text yields nothing, so a repeated send could not count the
    // edit a second time.
    EXPECT_FALSE(AnalyticsClient::consumeEditMagnitude(id, edited.body, analyticsClient.rootDirectory()))
        << "the fingerprint was consumed";
}

// Needs no fixture, since it calls only static functions and starts no send.
TEST(DraftSenderRules, SafeIdsAndDraftLocations)
{
    EXPECT_TRUE(DraftSender::isSafeDraftID(QString(128, 'a')));
    EXPECT_TRUE(DraftSender::isSafeDraftID("A-z_09"));
    // The limit lies between 128 and 129 characters. Besides length, the empty id, dot, slash,
    // space and non-ASCII letters are turned down, while letters, digits, hyphen and underscore
    // pass.
    for (const QString &id : { QString(129, 'a'), QString(), QStringLiteral("a.b"), QStringLiteral("a/b"),
             QStringLiteral("a b"), QStringLiteral("\u00e9t\u00e9") })
        EXPECT_FALSE(DraftSender::isSafeDraftID(id)) << str(id);

    // Has to exist before the locations are asked for, because without an explicit home they are
    // built from this one.
    TempHome home;
    EXPECT_EQ(DraftSender::iMessageDraftURL("d1"), home.path() + "/.orrin-mcp/drafts/d1.json");
    EXPECT_EQ(DraftSender::whatsAppDraftURL("d1"), home.path() + "/.pelta-mcp/drafts/d1.json");
    // The trailing slash of the given home does not lead to a double slash in the path.
    EXPECT_EQ(DraftSender::iMessageDraftURL("d1", QStringLiteral("/elsewhere/")),
        "/elsewhere/.orrin-mcp/drafts/d1.json");

    // Without a thread id the threadID key is left out altogether, not stored as an empty value.
    EXPECT_EQ(DraftSender::didSendUserInfo(Platform::WhatsApp, std::nullopt, "15551230001@s.whatsapp.net"),
        (QVariantMap { { "platform", "whatsapp" }, { "handle", "15551230001@s.whatsapp.net" } }));
}

} // namespace
