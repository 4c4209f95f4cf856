/*
 * Checks the operations that change drafts (creating, editing text and schedule, marking as sent,
 * discarding) both by the result they return and by the file left on disk. The store is built on
 * an empty home before each test; tests then write files behind its back and call it by id, so the
 * changes work from what is on disk at that moment. Changing an existing draft goes through a lock
 * file per draft, and several tests write such a lock by hand to play another owner. Approval tags
 * are verified with the same authenticator the store was given. The last test covers the separate
 * policy that decides what autosaving the composer's text should do.
 */
#include "drafts/DraftStore.h"

#include "core/IsoDate.h"
#include "core/JsonReader.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/ComposerAutosavePolicy.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/Eventually.h"
#include "support/DraftFileBuilder.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;

namespace {

using Folder = DraftFileBuilder::Folder;

// The 120 ms are deliberate: timestamps the store writes must come out with three fraction digits,
// as in "12:00:00.120Z".
const QDateTime kMutationNow(QDate(2026, 6, 1), QTime(12, 0, 0, 120), Qt::UTC);

// A file that cannot be opened reads as empty. In the "unchanged" checks a vanished file therefore
// shows up as a difference, since the original bytes are not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses the order-keeping parser, because QJsonObject sorts its keys and would hide the order in
// the file. Text that does not parse, or whose top level is not an object, gives an empty list.
QStringList keysOf(const QByteArray &json)
{
    QStringList keys;
    const auto parsed = JsonReader::parseOrdered(json);
    if (!parsed || !parsed.value->is_object())
        return keys;
    for (auto it = parsed.value->begin(); it != parsed.value->end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

// Unlike the loading tests, this fixture owns a ready store. It is the last member, so it is
// destroyed first, while the scheduler, approvals and process inspector it was built with still
// exist.
class DraftStoreMutationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes this test process count as running, so that a lock file carrying its pid looks
        // like one held by a live owner. Removing the entry later is how a test lets that owner
        // die.
        processes.add(::getpid(), {});
        store = std::make_unique<DraftStore>(scheduler, approvals, processes, home.path());
        ASSERT_TRUE(eventually([&] { return store->loaded(); }));
    }

    QString imessagePath(const QString &id) const
    {
        return home.file(QStringLiteral(".orrin-mcp/drafts/%1.json").arg(id));
    }
    QString whatsappPath(const QString &id) const
    {
        return home.file(QStringLiteral(".pelta-mcp/drafts/%1.json").arg(id));
    }

    // A draft without platform, schedule or sent time. Tests fill in the fields they need and
    // write it, so whatever they leave alone has known values to compare with.
    DraftFileFields pending(const QString &id) const
    {
        return DraftFileBuilder::minimal(id, QStringLiteral("+12125550143"), QStringLiteral("See you at 6"),
            QStringLiteral("2026-05-01T08:00:00.000Z"));
    }

    // Goes beyond the tag being present: the tag has to verify against the draft's current
    // content.
    bool authentic(const Draft &draft) const { return draft.isScheduleAuthenticallyApproved(approvals); }

    TempHome home;
    VirtualScheduler scheduler { kMutationNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    DraftFileBuilder files { home.path() };
    std::unique_ptr<DraftStore> store;
};

TEST_F(DraftStoreMutationTest, CreatedIMessageDraftIsWrittenInFieldOrderAndPublished)
{
    ContextMessage context;
    context.from_me = false;
    context.body = QStringLiteral("dinner?");
    // Recipient and body are padded to show that they are trimmed before storing. Approval is
    // asked for without a schedule time, and one context message is passed so that the diagnostic
    // has something to count.
    const auto created = store->createIMessageDraft(QStringLiteral("  +12125550143\n"), QStringLiteral("Ava"),
        42, QStringLiteral("  Sure, 7pm  "), std::nullopt, true, QList<ContextMessage> { context },
        QStringLiteral("ui"));
    ASSERT_TRUE(created) << created.error->description().toStdString();
    const Draft &d = *created.value;
    // The pattern is a lower-case version 4 UUID. This matters beyond looks, since snapshot
    // folders are removed only for ids of that form.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$"))
            .match(d.id)
            .hasMatch());
    EXPECT_EQ(d.to_handle, QStringLiteral("+12125550143"));
    EXPECT_EQ(d.body, QStringLiteral("Sure, 7pm"));
    EXPECT_EQ(d.staged_at, QStringLiteral("2026-06-01T12:00:00.120Z"));
    EXPECT_EQ(d.send_service, QStringLiteral("iMessage"));
    EXPECT_EQ(d.in_reply_to_thread_id, 42);
    EXPECT_FALSE(d.platform);
    EXPECT_FALSE(d.schema_version);
    EXPECT_FALSE(d.schedule_approved) << "approval without a schedule time writes nothing";
    EXPECT_FALSE(d.schedule_approval_tag);
    ASSERT_TRUE(d.context_diagnostic);
    EXPECT_EQ(d.context_diagnostic->status, QStringLiteral("ok"));
    EXPECT_EQ(d.context_diagnostic->chat_id, 42);
    EXPECT_EQ(d.context_diagnostic->message_count, 1);
    EXPECT_EQ(d.context_diagnostic->canonical_recipient, QStringLiteral("+12125550143"));

    const QByteArray bytes = fileBytes(imessagePath(d.id));
    // The expected order comes from the draft's own serialisation, so the check need not repeat
    // the field list here.
    EXPECT_EQ(keysOf(bytes), keysOf(QByteArray::fromStdString(d.toJson().dump())));
    EXPECT_TRUE(bytes.contains("\n  \"id\"")) << "pretty-printed";
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(imessagePath(d.id)).constData(), &st), 0);
    // The draft holds private message text, so the owner may read and write it and nobody else has
    // access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No waiting here: the list already has the new draft when the create call returns.
    ASSERT_EQ(store->drafts().size(), 1);
    EXPECT_EQ(store->drafts().first(), d);
    EXPECT_EQ(store->readDraft(d.id), d);
}

TEST_F(DraftStoreMutationTest, CreationScheduleApprovalOnlyWithATimeAndApproval)
{
    // One hour after 12:00:00.120, which has to appear in the file as 13:00:00.120Z.
    const QDateTime at = kMutationNow.addSecs(3600);
    const struct {
        const char *name;
        bool whatsapp;
        bool approve;
    } cases[] = {
        { "imessage approved", false, true },
        { "imessage unapproved", false, false },
        { "whatsapp approved", true, true },
        { "whatsapp unapproved", true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto created = c.whatsapp
            ? store->createWhatsAppDraft(QStringLiteral("15551234567@s.whatsapp.net"), std::nullopt,
                QStringLiteral("later"), at, c.approve)
            : store->createIMessageDraft(QStringLiteral("+12125550143"), std::nullopt, std::nullopt,
                QStringLiteral("later"), at, c.approve);
        ASSERT_TRUE(created);
        const Draft &d = *created.value;
        EXPECT_EQ(d.scheduled_send_at, QStringLiteral("2026-06-01T13:00:00.120Z"));
        // Without approval the field stays absent instead of being stored as false, and no tag is
        // written. With approval both appear and the tag verifies.
        EXPECT_EQ(d.schedule_approved.has_value(), c.approve);
        EXPECT_EQ(d.schedule_approval_tag.has_value(), c.approve);
        EXPECT_EQ(authentic(d), c.approve);
        EXPECT_EQ(store->readDraft(d.id), d);
    }
}

TEST_F(DraftStoreMutationTest, CreatedWhatsAppDraftAndItsRefusals)
{
    // Spaces alone count as no recipient, so trimming comes before the check.
    const auto blank = store->createWhatsAppDraft(QStringLiteral("   "), std::nullopt, QStringLiteral("hi"));
    ASSERT_TRUE(blank.error);
    EXPECT_EQ(blank.error->description(), QStringLiteral("Recipient cannot be empty"));
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral(".pelta-mcp/drafts"))).isDir())
        << "the folder is made before the input is examined";
    EXPECT_TRUE(store->whatsappEnabled());

    const auto empty = store->createWhatsAppDraft(
        QStringLiteral("15551234567@s.whatsapp.net"), std::nullopt, QStringLiteral(" \n\t"));
    ASSERT_TRUE(empty.error);
    // No id has been given out yet, so the message has the word "new" where other refusals name
    // the draft.
    EXPECT_EQ(empty.error->description(), QStringLiteral("Draft new body cannot be empty"));
    // The recipient is not blank, so the refusal can only concern the body.
    const auto emptyIMessage
        = store->createIMessageDraft(QStringLiteral("+1"), std::nullopt, std::nullopt, QStringLiteral(" "));
    ASSERT_TRUE(emptyIMessage.error);
    EXPECT_EQ(emptyIMessage.error->kind, DraftStoreError::Kind::EmptyBody);

    const auto created = store->createWhatsAppDraft(
        QStringLiteral(" 15551234567@s.whatsapp.net "), QStringLiteral("Noah"), QStringLiteral("hey"));
    ASSERT_TRUE(created);
    const Draft &d = *created.value;
    EXPECT_EQ(d.platform, Platform::WhatsApp);
    EXPECT_EQ(d.approval_state, ApprovalState::Pending);
    EXPECT_EQ(d.schema_version, 1);
    // The field is optional, so this comparison fails if it is missing; a new WhatsApp draft must
    // state false outright.
    EXPECT_EQ(d.induced_by_unknown_contact, false);
    EXPECT_FALSE(d.send_service);
    ASSERT_TRUE(d.context_diagnostic);
    // No context was passed, which is recorded as "not_found" with a count of 0 and no chat id.
    // The iMessage draft above, with one message and a thread, gets "ok".
    EXPECT_EQ(d.context_diagnostic->status, QStringLiteral("not_found"));
    EXPECT_EQ(d.context_diagnostic->message_count, 0);
    EXPECT_FALSE(d.context_diagnostic->chat_id);
    EXPECT_TRUE(QFile::exists(whatsappPath(d.id)));
    EXPECT_FALSE(QFile::exists(imessagePath(d.id)));
    EXPECT_EQ(store->drafts().size(), 1);
}

TEST_F(DraftStoreMutationTest, UpdateBodyKeepsEveryOtherFieldAndReMintsAnApproval)
{
    // A draft with every field set keeps all but the body.
    files.write(DraftFileBuilder::full(QStringLiteral("full")));
    const Draft before = *store->readDraft(QStringLiteral("full"));
    const auto updated = store->updateBody(QStringLiteral("full"), QStringLiteral(" New words "));
    ASSERT_TRUE(updated) << updated.error->description().toStdString();
    // Built from the draft as it was read before the edit, so a field lost or altered by the
    // rewrite makes the comparison fail.
    Draft expected = before;
    expected.body = QStringLiteral("New words");
    // A newly minted tag cannot be predicted, so it is copied from the result. Whether such a tag
    // verifies is checked in the table below.
    if (before.schedule_approved == true)
        expected.schedule_approval_tag = updated.value->schedule_approval_tag;
    EXPECT_EQ(*updated.value, expected);
    EXPECT_EQ(store->readDraft(QStringLiteral("full")), expected);
    EXPECT_FALSE(QFile::exists(store->lockDir() + QStringLiteral("/full.lock"))) << "the lock is released";

    // An approval covers the text, so a new body needs a new tag if the schedule is approved.
    // Without approval the stored tag is left as it is. An empty body is acceptable only when an
    // attachment gives the draft some content.
    const struct {
        const char *name;
        bool attachment;
        std::optional<bool> approved;
        QString newBody;
        std::optional<QString> error;
        bool tagChanges;
    } cases[] = {
        { "empty body with an attachment", true, {}, QStringLiteral("  "), {}, false },
        { "empty body without attachments", false, {}, QStringLiteral(" "),
            QStringLiteral("Draft b body cannot be empty"), false },
        { "approved schedule", false, true, QStringLiteral("changed"), {}, true },
        { "unapproved schedule", false, false, QStringLiteral("changed"), {}, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written anew for each case, so no case sees the edit of the one before.
        auto f = pending(QStringLiteral("b"));
        f.scheduledSendAt = QStringLiteral("2026-06-02T09:00:00.000Z");
        f.scheduleApproved = c.approved;
        // A fixed text as the stored tag, so that any minting shows as a difference.
        f.scheduleApprovalTag = QStringLiteral("dGFn");
        if (c.attachment)
            f.attachments
                = nlohmann::ordered_json::array({ DraftFileBuilder::attachment(QStringLiteral("~/x.jpg")) });
        const QString path = files.write(f);
        const QByteArray original = fileBytes(path);
        const auto result = store->updateBody(QStringLiteral("b"), c.newBody);
        if (c.error) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->description(), *c.error);
            // The refusal comes before the write, so the file keeps its exact bytes.
            EXPECT_EQ(fileBytes(path), original);
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result.value->body, c.newBody.trimmed());
        EXPECT_EQ(result.value->schedule_approval_tag != QStringLiteral("dGFn"), c.tagChanges);
        if (c.tagChanges) {
            EXPECT_TRUE(authentic(*result.value));
        }
    }
}

TEST_F(DraftStoreMutationTest, UpdateSchedulingSetsKeepsOrRemovesTheApproval)
{
    using Str = FieldChange<QString>;
    using Flag = FieldChange<bool>;
    const QString stored = QStringLiteral("2026-06-02T09:00:00.000Z");
    const QString moved = QStringLiteral("2026-06-03T09:00:00.000Z");
    const QString oldTag = QStringLiteral("b2xk");
    // Kept: the stored tag still fits. Minted: a new one was made because the time changed under
    // an approval, or because approval or an override was asked for. Removed: the draft is not
    // approved, so the tag goes even if only the hold reason changed.
    enum class Tag { Kept, Minted, Removed };
    // A FieldChange has three states: {} leaves the field alone, a value sets it, and an empty
    // optional removes it. "Approval removed" therefore passes Flag(std::optional<bool>()), while
    // the plain {} in the other entries keeps the stored approval.
    const struct {
        const char *name;
        bool storedApproved;
        Str time;
        Str hold;
        Flag override_;
        Flag approved;
        // Setting the same time again counts as no change and keeps the tag, while removing the
        // time of an approved draft does change what was approved and mints a new one.
        Tag tag;
        std::optional<QString> newTime;
        std::optional<bool> newApproved;
    } cases[] = {
        { "hold reason only, approved", true, {}, Str(QStringLiteral("quiet_hours")), {}, {}, Tag::Kept,
            stored, true },
        { "hold reason only, unapproved", false, {}, Str(QStringLiteral("stale")), {}, {}, Tag::Removed,
            stored, false },
        { "time moved, approved", true, Str(moved), {}, {}, {}, Tag::Minted, moved, true },
        { "time moved, approval removed", true, Str(moved), {}, {}, Flag(std::optional<bool>()), Tag::Removed,
            moved, {} },
        { "approved by the caller", false, {}, {}, {}, Flag(true), Tag::Minted, stored, true },
        { "override asked", false, {}, {}, Flag(true), {}, Tag::Minted, stored, false },
        { "time removed, approved", true, Str(std::optional<QString>()), {}, {}, {}, Tag::Minted, {}, true },
        { "same time, approved", true, Str(stored), {}, {}, {}, Tag::Kept, stored, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = pending(QStringLiteral("s"));
        f.scheduledSendAt = stored;
        f.scheduleApproved = c.storedApproved;
        // The old tag is stored even for the unapproved cases, so that its removal can be seen.
        f.scheduleApprovalTag = oldTag;
        f.platform = QStringLiteral("whatsapp");
        files.write(f);
        const auto result
            = store->updateScheduling(QStringLiteral("s"), c.time, c.hold, c.override_, c.approved);
        ASSERT_TRUE(result) << result.error->description().toStdString();
        const Draft &d = *result.value;
        EXPECT_EQ(d.scheduled_send_at, c.newTime);
        EXPECT_EQ(d.schedule_approved, c.newApproved);
        // True when the case asked for a change of this field, whether to set or to remove it; a
        // field left alone is not checked.
        if (c.hold) {
            EXPECT_EQ(d.schedule_hold_reason, *c.hold);
        }
        if (c.override_) {
            EXPECT_EQ(d.override_send, *c.override_);
        }
        switch (c.tag) {
        case Tag::Kept:
            EXPECT_EQ(d.schedule_approval_tag, oldTag);
            break;
        case Tag::Removed:
            EXPECT_FALSE(d.schedule_approval_tag);
            break;
        case Tag::Minted:
            ASSERT_TRUE(d.schedule_approval_tag);
            EXPECT_NE(*d.schedule_approval_tag, oldTag);
            // The override case gets a new tag while schedule_approved stays false. Such a tag
            // must not pass as an approval, so the draft verifies exactly when it is also marked
            // approved.
            EXPECT_EQ(authentic(d), d.schedule_approved == true);
            break;
        }
        EXPECT_EQ(store->readDraft(QStringLiteral("s")), d);
        // The body plays no part in a scheduling update and must come through unchanged.
        EXPECT_EQ(d.body, QStringLiteral("See you at 6"));
    }
}

TEST_F(DraftStoreMutationTest, EditOfTextAndScheduleLandsWholeOrNotAtAll)
{
    using Str = FieldChange<QString>;
    using Flag = FieldChange<bool>;
    const QString later = QStringLiteral("2026-06-05T10:30:00.000Z");
    // The two ways to save an edit: with a time and approval, which must end in a tag that
    // verifies, and with both removed, which must leave no tag behind.
    const struct {
        const char *name;
        Str time;
        Flag approved;
        std::optional<QString> newTime;
        std::optional<bool> newApproved;
        bool tagged;
    } cases[] = {
        { "send later ticked", Str(later), Flag(true), later, true, true },
        { "send later unticked", Str(std::optional<QString>()), Flag(std::optional<bool>()), {}, {}, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = pending(QStringLiteral("e"));
        f.scheduledSendAt = QStringLiteral("2026-06-02T09:00:00.000Z");
        f.scheduleApproved = true;
        f.scheduleApprovalTag = QStringLiteral("b2xk");
        // A hold reason and an override are stored first, so the edit has something to clear; the
        // checks below would otherwise pass on a draft that never had them.
        f.scheduleHoldReason = QStringLiteral("stale");
        f.overrideSend = true;
        files.write(f);
        // Text and schedule go in one call and thus one change. Done as two, a failure in between
        // could leave new text under the old schedule.
        const auto result = store->updateBodyAndScheduling(QStringLiteral("e"), QStringLiteral(" Edited "),
            c.time, Str(std::optional<QString>()), Flag(std::optional<bool>()), c.approved);
        ASSERT_TRUE(result) << result.error->description().toStdString();
        const Draft &d = *result.value;
        EXPECT_EQ(d.body, QStringLiteral("Edited"));
        EXPECT_EQ(d.scheduled_send_at, c.newTime);
        EXPECT_EQ(d.schedule_approved, c.newApproved);
        EXPECT_FALSE(d.schedule_hold_reason);
        EXPECT_FALSE(d.override_send);
        EXPECT_EQ(d.schedule_approval_tag.has_value(), c.tagged);
        EXPECT_EQ(authentic(d), c.tagged) << "the approval covers the new text";
        EXPECT_EQ(store->readDraft(QStringLiteral("e")), d);
    }

    // Refused as a whole: an empty text changes neither the text nor the schedule, and a draft
    // whose lock is held elsewhere is left exactly as it was.
    auto f = pending(QStringLiteral("e"));
    f.scheduledSendAt = QStringLiteral("2026-06-02T09:00:00.000Z");
    f.scheduleApproved = true;
    f.scheduleApprovalTag = QStringLiteral("b2xk");
    const QString path = files.write(f);
    const QByteArray original = fileBytes(path);
    // The call also asks to drop the time and the approval. Unchanged bytes then prove that the
    // schedule was not touched when the text was refused.
    const auto empty = store->updateBodyAndScheduling(QStringLiteral("e"), QStringLiteral("  "),
        Str(std::optional<QString>()), {}, {}, Flag(std::optional<bool>()));
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(empty.error->kind, DraftStoreError::Kind::EmptyBody);
    EXPECT_EQ(fileBytes(path), original);

    QDir().mkpath(store->lockDir());
    {
        // A lock in the form the store reads: the pid of this process, registered as running, and
        // a time one second before the virtual now, so it counts as neither abandoned nor old. The
        // scope closes the file before the store looks at it.
        QFile lock(store->lockDir() + QStringLiteral("/e.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("{\"pid\":" + QByteArray::number(::getpid())
            + ",\"acquired_at\":" + QByteArray::number(kMutationNow.toMSecsSinceEpoch() - 1000) + "}");
    }
    const auto busy = store->updateBodyAndScheduling(QStringLiteral("e"), QStringLiteral("new text"),
        Str(std::optional<QString>()), {}, {}, Flag(std::optional<bool>()));
    ASSERT_TRUE(busy.error);
    // Busy is told apart from other failures, and the text and schedule in the file both stay as
    // they were.
    EXPECT_EQ(busy.error->kind, DraftStoreError::Kind::DraftBusy);
    EXPECT_EQ(fileBytes(path), original);
}

TEST_F(DraftStoreMutationTest, MarkSentRecordsTheSendOnIMessageDraftsOnly)
{
    auto whatsapp = pending(QStringLiteral("w"));
    whatsapp.platform = QStringLiteral("whatsapp");
    files.write(whatsapp);
    // Marking as sent exists for iMessage drafts alone, and the refusal names the draft, its
    // platform and the operation.
    const auto refused = store->markSent(QStringLiteral("w"), kMutationNow, QStringLiteral("iMessage"));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->description(),
        QStringLiteral("Draft w is a whatsapp draft; cannot perform markSent(iMessage-only)"));

    auto sent = pending(QStringLiteral("done"));
    sent.sentAt = QStringLiteral("2026-05-01T09:00:00Z");
    sent.sendService = QStringLiteral("SMS");
    const QString sentPath = files.write(sent);
    const QByteArray sentBytes = fileBytes(sentPath);
    // Counts as success although nothing is written. A repeated call thus cannot replace the
    // recorded time and service, here "SMS", with later ones.
    EXPECT_TRUE(store->markSent(QStringLiteral("done"), kMutationNow, QStringLiteral("iMessage")));
    EXPECT_EQ(fileBytes(sentPath), sentBytes) << "an already sent draft is left untouched";

    // The platform is spelled out in this file, which is allowed for an iMessage draft. It reads
    // back as absent, and the rewrite after markSent drops the key.
    auto explicitPlatform = pending(QStringLiteral("i"));
    explicitPlatform.platform = QStringLiteral("imessage");
    files.write(explicitPlatform);
    ASSERT_TRUE(store->markSent(QStringLiteral("i"), kMutationNow, QStringLiteral("RCS")));
    const auto marked = store->readDraft(QStringLiteral("i"));
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->sent_at, QStringLiteral("2026-06-01T12:00:00.120Z"));
    EXPECT_EQ(marked->send_service, QStringLiteral("RCS"));
    EXPECT_FALSE(marked->platform);
    EXPECT_FALSE(keysOf(fileBytes(imessagePath(QStringLiteral("i")))).contains(QStringLiteral("platform")));
}

TEST_F(DraftStoreMutationTest, DiscardRemovesTheFileAndItsSnapshot)
{
    // A UUID is needed here, because the snapshot of a draft with any other kind of id would not
    // be removed.
    const QString id = QStringLiteral("99999999-9999-4999-8999-999999999999");
    auto f = pending(id);
    f.platform = QStringLiteral("whatsapp");
    files.write(f);
    const QString snapshot = home.mkdir(QStringLiteral(".pelta-mcp/draft-attachments/") + id);
    {
        // The file has a UUID name as well; a foreign file in the folder would keep the folder
        // from being removed.
        QFile file(snapshot + QStringLiteral("/aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(store->readDraft(id));
    ASSERT_TRUE(store->discard(id));
    EXPECT_FALSE(QFile::exists(whatsappPath(id)));
    EXPECT_FALSE(QFileInfo::exists(snapshot));
    EXPECT_TRUE(store->drafts().isEmpty());

    // Discarding twice is an error rather than a silent success, and the message says that both
    // folders were searched.
    const auto again = store->discard(id);
    ASSERT_TRUE(again.error);
    EXPECT_EQ(
        again.error->description(), QStringLiteral("Draft %1 not found in either watched directory").arg(id));
}

// Every change of an existing draft is refused, before anything is written, for an unsafe id
// and while someone else holds the draft's lock.
TEST_F(DraftStoreMutationTest, ChangesAreRefusedForUnsafeIdsAndBusyDrafts)
{
    // Wraps each operation so that it takes an id and returns its error, if any, which lets one
    // loop put them through the same three refusals.
    const std::pair<const char *, std::function<std::optional<DraftStoreError>(const QString &)>> changes[]
        = {
              { "updateBody",
                  [&](const QString &id) { return store->updateBody(id, QStringLiteral("x")).error; } },
              { "updateScheduling",
                  [&](const QString &id) {
                      return store
                          ->updateScheduling(
                              id, FieldChange<QString>(QStringLiteral("2026-07-01T00:00:00Z")), {}, {}, {})
                          .error;
                  } },
              { "markSent",
                  [&](const QString &id) {
                      return store->markSent(id, kMutationNow, QStringLiteral("iMessage")).error;
                  } },
              { "discard", [&](const QString &id) { return store->discard(id).error; } },
          };
    const QString path = files.write(pending(QStringLiteral("held")));
    const QByteArray original = fileBytes(path);
    QDir().mkpath(store->lockDir());
    const QString lockPath = store->lockDir() + QStringLiteral("/held.lock");
    // The pid belongs to this process, which SetUp registered as running, and the lock is a second
    // old, so the store must treat it as held.
    const QByteArray lockContent = "{\"pid\":" + QByteArray::number(::getpid())
        + ",\"acquired_at\":" + QByteArray::number(kMutationNow.toMSecsSinceEpoch() - 1000) + "}";
    {
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(lockContent);
    }
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        const auto busy = change(QStringLiteral("held"));
        ASSERT_TRUE(busy);
        EXPECT_EQ(busy->description(),
            QStringLiteral("Draft held is being sent or changed; try again after it finishes"));
        EXPECT_EQ(fileBytes(path), original);
        // A refused change must not release or rewrite a lock it never got, or the real owner
        // would lose its protection halfway through.
        EXPECT_EQ(fileBytes(lockPath), lockContent) << "someone else's lock is left alone";

        // With a slash in it, this id would reach into another folder if it became part of a path.
        // The message does not repeat the id.
        const auto invalid = change(QStringLiteral("a/held"));
        ASSERT_TRUE(invalid);
        EXPECT_EQ(
            invalid->description(), QStringLiteral("Draft has an invalid identifier and cannot be changed"));
        // The id is refused before a lock is taken: the one file in the lock folder is still the
        // one written above.
        EXPECT_EQ(QDir(store->lockDir()).entryList(QDir::Files), QStringList { QStringLiteral("held.lock") });

        // An acceptable id without a file. It is reported as not found, which a caller can tell
        // apart from busy and from an invalid id.
        const auto missing = change(QStringLiteral("nothing"));
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->kind, DraftStoreError::Kind::DraftNotFound);
    }
    // Once the owner has died the lock is stale and the change goes ahead.
    processes.remove(::getpid());
    // The update takes over the dead owner's lock and removes the lock file when it is done.
    EXPECT_TRUE(store->updateBody(QStringLiteral("held"), QStringLiteral("after")));
    EXPECT_FALSE(QFile::exists(lockPath));
}

TEST_F(DraftStoreMutationTest, FailedWriteIsReportedAndLeavesTheOldFile)
{
    // A WhatsApp draft found in the iMessage folder is written to the WhatsApp folder, which
    // cannot be made while a plain file sits where its parent belongs.
    auto f = pending(QStringLiteral("stuck"));
    f.platform = QStringLiteral("whatsapp");
    // The folder is given explicitly, since by its platform this draft would go to the WhatsApp
    // folder.
    const QString path = files.write(f, Folder::IMessage);
    const QByteArray original = fileBytes(path);
    {
        // Opening for writing creates an empty file at the place where the parent directory would
        // have to be, so making the folder below it fails.
        QFile blocker(home.file(QStringLiteral(".pelta-mcp")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const auto result = store->updateBody(QStringLiteral("stuck"), QStringLiteral("new"));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, DraftStoreError::Kind::FileSystem);
    EXPECT_FALSE(result.error->description().isEmpty());
    // The old file in the iMessage folder may go only after the new one has been written. Since
    // that failed, the draft must still be there in full.
    EXPECT_EQ(fileBytes(path), original);
    EXPECT_FALSE(store->whatsappEnabled());
    // The lock is released on the failure path too; left behind, it would block the next attempt
    // to change this draft.
    EXPECT_FALSE(QFile::exists(store->lockDir() + QStringLiteral("/stuck.lock")));
}

TEST(ComposerAutosavePolicyTest, TextMapsOntoTheAutosavedDraft)
{
    using Action = ComposerAutosavePolicy::Action;
    Draft plain;
    plain.id = QStringLiteral("d1");
    plain.body = QStringLiteral("hello");
    Draft padded = plain;
    // A stored body with spaces around it, to show that the stored text is compared as it is and
    // not trimmed first.
    padded.body = QStringLiteral(" hello ");
    // The typed text is trimmed, then compared. " hello\n" against a stored "hello" needs no
    // action, but "hello" against the stored " hello " is an update. Blank text discards the draft
    // if there is one and does nothing otherwise, so no empty draft is created.
    const struct {
        QString text;
        std::optional<Draft> existing;
        Action expected;
    } cases[] = {
        { QStringLiteral(" hello\n"), plain, Action::none() },
        { QStringLiteral("hello"), padded, Action::update(QStringLiteral("d1"), QStringLiteral("hello")) },
        { QStringLiteral(" hi "), std::nullopt, Action::create(QStringLiteral("hi")) },
        { QStringLiteral("hi"), plain, Action::update(QStringLiteral("d1"), QStringLiteral("hi")) },
        { QString(), std::nullopt, Action::none() },
        { QStringLiteral("   "), plain, Action::discard(QStringLiteral("d1")) },
    };
    // Each entry stands alone: the policy gets the text and the existing draft as arguments and
    // returns an action to compare, with no store or file involved.
    for (const auto &c : cases)
        EXPECT_EQ(ComposerAutosavePolicy::action(c.text, c.existing), c.expected) << c.text.toStdString();
}

} // namespace
