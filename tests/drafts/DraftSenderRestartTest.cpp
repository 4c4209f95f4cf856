// The send road after the application ended in the middle of a send and was started again: its
// own delivery records stay its own, so the next send goes on with exactly the parts known not
// sent and refuses only a part whose delivery is unclear; no record anyone else wrote or copied
// passes for one of them.
#include "drafts/DraftSenderFixture.h"

#include "drafts/DraftDeliveryStanding.h"
#include "drafts/IMessageDeliveryPlan.h"
#include "platform/FakeProcessInspector.h"
#include "support/VirtualScheduler.h"

#include <QFile>

using namespace zarvo;
using namespace zarvo::drafttest;
using nlohmann::json;
using nlohmann::ordered_json;
using Kind = DraftDeliveryStanding::Kind;

namespace {

void putFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

void editDraftFile(const QString &path, const std::function<void(ordered_json &)> &edit)
{
    ordered_json file = readJson(path);
    edit(file);
    putFileBytes(path, QByteArray::fromStdString(file.dump(2)));
}

class DraftSenderRestartTest : public DraftSenderFixture {
public:
    // The application started again: everything it had in memory is gone; the draft files, the
    // storage home and the device secret in the secret store are what they were.
    struct Restarted {
        explicit Restarted(DraftSenderRestartTest &test)
            : store(scheduler, approvals, processes, test.home.path())
        {
            holdDeviceSecret(secrets);
            DraftSender::Environment env = test.env;
            env.deliveryRecords = &records;
            env.approvals = &approvals;
            sender = std::make_unique<DraftSender>(env);
            store.setDeliveryRecords(&records);
        }

        InMemorySecretStore secrets;
        ApprovalAuthenticator approvals { secrets };
        DeliveryRecordLedger records;
        VirtualScheduler scheduler { QDateTime(QDate(2026, 6, 1), QTime(12, 5), Qt::UTC) };
        FakeProcessInspector processes;
        DraftStore store;
        std::unique_ptr<DraftSender> sender;
    };

    // A draft with `attachments` attachments and a text, as staged.
    Draft stageParts(const QString &id, int attachments)
    {
        auto f = fields(id);
        f.attachments = ordered_json::array();
        for (int i = 0; i < attachments; ++i)
            f.attachments->push_back(snapshot(id, QByteArray("picture ") + QByteArray::number(i)));
        return stage(f);
    }

    // The draft as a restarted application loads it from its file.
    Draft loaded(const QString &id) { return DraftStore::readDraftFile(draftPath(id)).value_or(Draft {}); }

    std::vector<std::string> kindsOfParts(int attachments, int from)
    {
        std::vector<std::string> kinds;
        for (int i = from; i < attachments; ++i)
            kinds.push_back("buddy_file");
        if (from <= attachments)
            kinds.push_back("buddy_text");
        return kinds;
    }
};

QString partName(int attachments, int index)
{
    return index < attachments ? QStringLiteral("attachment:%1").arg(index) : QStringLiteral("body");
}

// The application is stopped right after each write of a send of one, two and three attachments
// and a text, and started again. After a part was counted, the next send sends exactly the parts
// after it, once, and the draft shows what went out before; while a part was marked as going out,
// the draft shows that part as unclear from the moment it is loaded, and every send refuses it
// without running anything.
TEST_F(DraftSenderRestartTest, EveryStepOfAMultiPartSendGoesOnOrStopsAfterARestart)
{
    for (const int attachments : { 1, 2, 3 }) {
        const QString id = QStringLiteral("parts-%1").arg(attachments);
        const Draft reviewed = stageParts(id, attachments);
        // What the file held when the application could have been stopped: before the first
        // write, then after each of them.
        std::vector<QByteArray> stops { readBytes(draftPath(id)) };
        env.deliveryRecordWritten
            = [&](const QString &written) { stops.push_back(readBytes(draftPath(written))); };
        ASSERT_TRUE(DraftSender(env).send(reviewed).ok);
        env.deliveryRecordWritten = nullptr;
        ASSERT_EQ(stops.size(), size_t(2 * (attachments + 1) + 1));

        for (size_t stop = 0; stop < stops.size(); ++stop) {
            SCOPED_TRACE(testing::Message() << attachments << " attachments, stopped after write " << stop);
            putFileBytes(draftPath(id), stops[stop]);
            QFile::remove(fake.logPath());
            const int counted = int(stop / 2); // parts counted as delivered
            const bool marked = stop % 2 == 1; // the next part was marked as going out
            Restarted app(*this);
            const Draft shown = loaded(id);

            const DraftDeliveryStanding standing = app.store.deliveryStanding(shown);
            const SendResult result = app.sender->send(shown);

            if (marked) {
                const QString part = partName(attachments, counted);
                EXPECT_EQ(standing.kind, Kind::Unclear);
                EXPECT_EQ(standing.unclearPart, part);
                EXPECT_TRUE(standing.notice.contains(QStringLiteral("Unclear: ") + part + QLatin1Char('.')))
                    << str(standing.notice);
                EXPECT_EQ(result, SendResult::refusal(IMessageDeliveryPlan::cannotSafelyRetry(part)));
                EXPECT_TRUE(fake.calls().empty()) << "nothing ran";
                EXPECT_EQ(readBytes(draftPath(id)), stops[stop]) << "the file is left as found";
                continue;
            }
            EXPECT_EQ(standing.kind, counted == 0 ? Kind::Clear : Kind::PartlySent) << str(standing.notice);
            EXPECT_FALSE(standing.blocksSending());
            EXPECT_TRUE(result.ok) << str(result.error.value_or(""));
            EXPECT_EQ(callKinds(), kindsOfParts(attachments, counted)) << "only the parts not yet sent";
            EXPECT_EQ(recordIn(id), progress(attachments, true));
            EXPECT_TRUE(recordIsOwn(id));
            EXPECT_TRUE(readJson(draftPath(id)).contains("sent_at"));
        }
    }
}

// Which parts a restarted application names as sent, unclear and still to go, in the words the
// draft shows.
TEST_F(DraftSenderRestartTest, TheUnclearDraftSaysWhatWasSentWhatIsUnclearAndWhatToDo)
{
    const Draft reviewed = stageParts("told", 2);
    fake.setScenario({ { "steps",
        json::array({ json::object(), { { "stdout", "ERROR: buddy file send=timed out\n" } } }) } });
    const SendResult failed = sender().send(reviewed);
    ASSERT_FALSE(failed.ok);
    ASSERT_EQ(recordIn("told"), progress(1, false, "attachment:1"));

    Restarted app(*this);
    const DraftDeliveryStanding standing = app.store.deliveryStanding(loaded("told"));

    EXPECT_EQ(standing.kind, Kind::Unclear);
    EXPECT_EQ(standing.statusLabel, "Delivery unclear");
    EXPECT_EQ(standing.notice,
        "Zarvo stopped while sending this draft and can't tell whether attachment:1 was delivered. Already "
        "sent: attachment:0. Unclear: attachment:1. Not sent: body. Check the conversation, then discard "
        "this draft and restage only what is missing.");
    EXPECT_EQ(standing.refusal, IMessageDeliveryPlan::cannotSafelyRetry(QStringLiteral("attachment:1")));
}

// The records a send writes when nothing reached Messages (osascript never started, an attachment
// could not be prepared) leave the draft sendable after a restart, once the cause is gone, from
// the first part not yet sent.
TEST_F(DraftSenderRestartTest, RecordsOfSendsThatHandedNothingOverStaySendableAfterARestart)
{
    struct Case {
        const char *name;
        std::function<void(const Draft &)> breakIt;
        std::function<void(const Draft &)> mendIt;
        ordered_json recordLeft;
        std::vector<std::string> kindsAfter;
    };
    const QString missingOsascript = home.file(QStringLiteral("no-osascript-here"));
    const auto secondSnapshot = [](const Draft &draft) { return draft.attachments->at(1).path; };
    const Case cases[] = {
        { "osascript never started", [&](const Draft &) { env.appleScript.osascriptPath = missingOsascript; },
            [&](const Draft &) { env.appleScript.osascriptPath = fakeOsascriptPath(); }, progress(0, false),
            { "buddy_file", "buddy_file", "buddy_text" } },
        { "second attachment could not be prepared",
            [&](const Draft &d) {
                ASSERT_TRUE(QFile::rename(secondSnapshot(d), secondSnapshot(d) + ".away"));
            },
            [&](const Draft &d) {
                ASSERT_TRUE(QFile::rename(secondSnapshot(d) + ".away", secondSnapshot(d)));
            },
            progress(1, false), { "buddy_file", "buddy_text" } },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("handed-nothing-%1").arg(n++);
        const Draft reviewed = stageParts(id, 2);
        c.breakIt(reviewed);
        ASSERT_FALSE(DraftSender(env).send(reviewed).ok);
        ASSERT_EQ(recordIn(id), c.recordLeft);
        c.mendIt(reviewed);
        QFile::remove(fake.logPath());

        Restarted app(*this);
        const Draft shown = loaded(id);
        EXPECT_FALSE(app.store.deliveryStanding(shown).blocksSending());
        const SendResult result = app.sender->send(shown);

        EXPECT_TRUE(result.ok) << str(result.error.value_or(""));
        EXPECT_EQ(callKinds(), c.kindsAfter);
        EXPECT_EQ(recordIn(id), progress(2, true));
    }
}

// Records the application did not write for this draft as it stands, whatever they claim, are
// refused after a restart before anything runs, and the draft shows that from the moment it is
// loaded: no tag, a forged tag, an own record with a field changed, a record copied from another
// draft or from an earlier version of this one, a tag made with another device's secret.
TEST_F(DraftSenderRestartTest, RecordsTheApplicationDidNotWriteForThisDraftAreRefusedAfterARestart)
{
    const DeliveryRecordAuthenticator tags(approvals);
    const auto own = [&](const Draft &draft, qint64 count, bool body, std::optional<QString> part = {}) {
        DraftDeliveryProgress record;
        record.completed_attachment_count = count;
        record.body_sent = body;
        record.ambiguous_part = std::move(part);
        return IMessageDeliveryPlan::progressJson(tags.sealed(draft, record));
    };
    InMemorySecretStore otherSecrets;
    (void)otherSecrets.set(QString::fromLatin1(ApprovalAuthenticator::kService),
        QString::fromLatin1(ApprovalAuthenticator::kAccount), QByteArray(32, 'k'));
    const ApprovalAuthenticator otherDevice(otherSecrets);
    const Draft neighbour = stageParts("neighbour", 2);

    struct Case {
        const char *name;
        std::function<void(const Draft &, ordered_json &)> write;
        std::optional<QString> refusal; // none: the not-ours sentence
    };
    const Case cases[] = {
        { "no tag", [](const Draft &, ordered_json &file) { file["delivery_progress"] = progress(1, false); },
            {} },
        { "a tag of random bytes",
            [](const Draft &, ordered_json &file) {
                file["delivery_progress"] = progress(1, true);
                file["delivery_progress"]["record_tag"] = "3q2+7wAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
            },
            {} },
        { "a tag that is not base64",
            [](const Draft &, ordered_json &file) {
                file["delivery_progress"] = progress(1, true);
                file["delivery_progress"]["record_tag"] = "not a tag";
            },
            {} },
        { "own record, count raised",
            [&](const Draft &d, ordered_json &file) {
                file["delivery_progress"] = own(d, 1, false);
                file["delivery_progress"]["completed_attachment_count"] = 2;
            },
            {} },
        { "own record, text marked sent",
            [&](const Draft &d, ordered_json &file) {
                file["delivery_progress"] = own(d, 2, false);
                file["delivery_progress"]["body_sent"] = true;
            },
            {} },
        { "own record, unclear part cleared",
            [&](const Draft &d, ordered_json &file) {
                file["delivery_progress"] = own(d, 1, false, QStringLiteral("attachment:1"));
                file["delivery_progress"]["ambiguous_part"] = nullptr;
            },
            {} },
        { "another draft's record",
            [&](const Draft &, ordered_json &file) { file["delivery_progress"] = own(neighbour, 1, false); },
            {} },
        { "the record of an earlier version",
            [&](const Draft &d, ordered_json &file) {
                file["delivery_progress"] = own(d, 1, false);
                file["body"] = "A text written after that send";
            },
            {} },
        { "another device's tag",
            [&](const Draft &d, ordered_json &file) {
                DraftDeliveryProgress record;
                record.completed_attachment_count = 1;
                record.record_tag = otherDevice.purposeTag(
                    QString::fromLatin1(DeliveryRecordAuthenticator::kPurpose),
                    DeliveryRecordAuthenticator::canonicalMessage(d.id, d.deliveryPayloadDigest(), record));
                file["delivery_progress"] = IMessageDeliveryPlan::progressJson(record);
            },
            {} },
        { "the schedule approval tag as record tag",
            [&](const Draft &d, ordered_json &file) {
                file["delivery_progress"] = progress(1, false);
                file["delivery_progress"]["record_tag"]
                    = approvals
                          .tag(ApprovalAuthenticator::canonicalMessage(d.id, d.approvalRecipient(),
                              d.deliveryPayloadDigest(), d.scheduleApprovalScopeForDraft()))
                          .value_or(QString())
                          .toStdString();
            },
            {} },
        { "an unclear part a client wrote",
            [](const Draft &, ordered_json &file) {
                file["delivery_progress"] = progress(1, false, "attachment:1");
            },
            IMessageDeliveryPlan::cannotSafelyRetry(QStringLiteral("attachment:1")) },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("foreign-%1").arg(n++);
        const Draft staged = stageParts(id, 2);
        editDraftFile(draftPath(id), [&](ordered_json &file) { c.write(staged, file); });
        const QByteArray before = readBytes(draftPath(id));
        QFile::remove(fake.logPath());

        Restarted app(*this);
        const Draft shown = loaded(id);
        const DraftDeliveryStanding standing = app.store.deliveryStanding(shown);
        const SendResult result = app.sender->send(shown);

        EXPECT_EQ(standing.kind, Kind::Unconfirmed);
        EXPECT_EQ(standing.notice, DraftSender::kDeliveryRecordNotOurs);
        EXPECT_EQ(result,
            SendResult::refusal(
                c.refusal.value_or(QString::fromLatin1(DraftSender::kDeliveryRecordNotOurs))));
        EXPECT_TRUE(fake.calls().empty()) << "nothing ran";
        EXPECT_EQ(readBytes(draftPath(id)), before) << "nothing was written";
    }

    // Checked the same way, the application's own record for this draft goes on from it.
    const Draft staged = stageParts("own-record", 2);
    editDraftFile(draftPath("own-record"),
        [&](ordered_json &file) { file["delivery_progress"] = own(staged, 1, false); });
    QFile::remove(fake.logPath());
    Restarted app(*this);
    const SendResult result = app.sender->send(loaded("own-record"));
    EXPECT_TRUE(result.ok) << str(result.error.value_or(""));
    EXPECT_EQ(callKinds(), (std::vector<std::string> { "buddy_file", "buddy_text" }));
}

// Within one run, an own record written back over a later one (or taken away) would have parts
// sent twice: only the record the run wrote last for the version is believed, tag or not.
TEST_F(DraftSenderRestartTest, AnOlderOwnRecordPutBackDuringTheRunIsRefused)
{
    const Draft reviewed = stageParts("put-back", 2);
    const QString second = reviewed.attachments->at(1).path;
    ASSERT_TRUE(QFile::rename(second, second + ".away"));
    ASSERT_FALSE(sender().send(reviewed).ok);
    ASSERT_EQ(recordIn("put-back"), progress(1, false));
    ASSERT_TRUE(QFile::rename(second + ".away", second));
    const QByteArray latest = readBytes(draftPath("put-back"));
    DraftDeliveryProgress earlier; // nothing sent, nothing in flight: as an earlier run would have left it
    editDraftFile(draftPath("put-back"), [&](ordered_json &file) {
        file["delivery_progress"] = IMessageDeliveryPlan::progressJson(
            DeliveryRecordAuthenticator(approvals).sealed(reviewed, earlier));
    });
    QFile::remove(fake.logPath());

    EXPECT_EQ(sender().send(reviewed), SendResult::refusal(DraftSender::kDeliveryRecordNotOurs));
    EXPECT_TRUE(fake.calls().empty());

    putFileBytes(draftPath("put-back"), latest);
    EXPECT_TRUE(sender().send(reviewed).ok);
    EXPECT_EQ(callKinds(), (std::vector<std::string> { "buddy_file", "buddy_text" }));
}

} // namespace
