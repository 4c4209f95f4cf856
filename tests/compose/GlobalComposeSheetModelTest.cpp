/*
 * Drives the compose sheet model from opening to staging or closing, and checks the drafts that
 * end up in a real DraftStore and in its JSON files. The fixture answers the sheet's requests for
 * recent threads, contacts and context from its own fields, which a test fills before the jobs
 * run. Background work waits in a queue and time moves only when the scheduler is advanced, so
 * results can arrive in any chosen order. The usual path is open(), appeared(), draining the
 * queue, choosing a recipient, setting the text, then stage() or disappeared(). The store outlives
 * each sheet, which lets a test reopen one and find text saved earlier.
 */
#include "compose/GlobalComposeSheetModel.h"

#include "compose/ComposeSheetPolicy.h"
#include "core/JsonReader.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zarvo;

namespace {

// The 250 milliseconds show that written times keep that precision, as in "12:00:00.250Z". UTC
// keeps the expected text the same in any time zone.
const QDateTime kNow(QDate(2026, 6, 1), QTime(12, 0, 0, 250), Qt::UTC);

ContextMessage message(const QString &body, bool fromMe, const QString &sentAt)
{
    ContextMessage m;
    m.body = body;
    m.from_me = fromMe;
    m.sent_at = sentAt;
    return m;
}

RecentComposeThread recentThread(const QString &id, const QString &handle, const QString &title, qint64 chatID,
    Platform platform = Platform::IMessage)
{
    RecentComposeThread thread;
    // The id turns up behind "recent-" in the row to pick, so "c7" is picked as "recent-c7". The
    // numeric chat id is what the draft stores as the thread it replies to.
    thread.id = id;
    thread.platform = platform;
    thread.handle = handle;
    thread.title = title;
    thread.threadID = chatID;
    return thread;
}

// A sheet over a real draft store in a private home. Background jobs wait in a queue until the
// test runs them, so every ordering of results can be played.
class ComposeSheetTest : public ::testing::Test {
protected:
    ComposeSheetTest()
        : scheduler(kNow)
    {
        processes.add(::getpid(), {});
        store = std::make_unique<DraftStore>(scheduler, approvals, processes, home.path());
        // The first load runs on a worker; changes made before it lands wait for it.
        EXPECT_TRUE(eventually([this] { return store->loaded(); }));
    }

    // Each call replaces the sheet, so a reference from an earlier call dangles afterwards. The
    // store, the queued jobs and the list of created drafts belong to the fixture and carry over.
    GlobalComposeSheetModel &open(GlobalComposeSheetModel::Presentation presentation = {})
    {
        GlobalComposeSheetModel::Services services;
        services.store = store.get();
        services.scheduler = &scheduler;
        // The services read the fixture's fields at the time of each call, so a test can change a
        // setting or an answer while the sheet is open.
        services.whatsappEnabled = [this] { return whatsappEnabled; };
        services.recentIMessage = [this](int limit) {
            limits.append(limit);
            return recentIMessage;
        };
        services.recentWhatsApp = [this](int limit) {
            limits.append(limit);
            return recentWhatsApp;
        };
        services.searchContacts = [this](const QString &query, int limit) {
            searches.append(query);
            limits.append(limit);
            // A query with no entry gives an empty list, so a contact is found only under the
            // exact text it was inserted with.
            return contacts.value(query);
        };
        services.loadContext = [this](const ComposeRecipient &recipient, int limit) {
            contextReads.append(recipient.id);
            limits.append(limit);
            return context;
        };
        services.runInBackground = [this](std::function<void()> job) { jobs.append(std::move(job)); };
        // Set last, so it replaces any onCreated that came with the presentation. The presentation
        // is a copy, and the caller's own stays as it was.
        presentation.onCreated = [this](const Draft &draft) { created.append(draft); };
        sheet = std::make_unique<GlobalComposeSheetModel>(std::move(services), std::move(presentation));
        return *sheet;
    }

    // Runs the queued job at `index` (the oldest by default) and delivers its result.
    void runJob(qsizetype index = 0)
    {
        // The job leaves the queue before it runs, so anything it queues lines up behind the
        // remaining jobs. The index must name a waiting job.
        auto job = jobs.takeAt(index);
        job();
        QCoreApplication::processEvents();
    }
    void runAllJobs()
    {
        // The queue is checked again after each job, so jobs added while others run are drained
        // too.
        while (!jobs.isEmpty())
            runJob();
    }

    // Counts autosaved and staged drafts alike, so a person with one of each gives two.
    QList<Draft> unsent() const
    {
        QList<Draft> drafts;
        for (const Draft &d : store->drafts())
            if (!d.sent_at)
                drafts.append(d);
        return drafts;
    }

    nlohmann::ordered_json fileOf(const Draft &draft) const
    {
        // The two platforms keep their drafts in separate folders, so the draft's platform decides
        // where its file is looked for.
        const QString folder = draft.effectivePlatform() == Platform::WhatsApp ? ".pelta-mcp/drafts" : ".orrin-mcp/drafts";
        QFile file(home.file(folder + "/" + draft.id + ".json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        const auto parsed = JsonReader::parseOrdered(file.readAll());
        // A file that does not parse gives a null JSON value, which contains no keys.
        return parsed ? *parsed.value : nlohmann::ordered_json();
    }

    // The order of these members matters. approvals needs secrets, and the store is built on the
    // members above it. Destruction runs in reverse, so the sheet goes before the store and the
    // store before what it was given.
    TempHome home;
    VirtualScheduler scheduler;
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    std::unique_ptr<DraftStore> store;
    std::unique_ptr<GlobalComposeSheetModel> sheet;

    bool whatsappEnabled = true;
    QList<RecentComposeThread> recentIMessage;
    QList<RecentComposeThread> recentWhatsApp;
    QHash<QString, QList<ContactMatch>> contacts;
    // Unset means that no context could be given, which differs from a conversation with an empty
    // list of messages.
    std::optional<QList<ContextMessage>> context;
    QStringList searches;
    QStringList contextReads;
    // The limits of all services land in one list, which shows that a limit was asked for but not
    // by which service.
    QList<int> limits;
    QList<std::function<void()>> jobs;
    QList<Draft> created;
};

TEST_F(ComposeSheetTest, StagingToARecentThreadWritesOneReviewedDraftWithItsContext)
{
    recentIMessage = { recentThread("c7", "+15551234567", "Anna Berg", 7) };
    context = QList<ContextMessage> { message("See you at six", false, "2026-06-01T10:00:00.000Z"),
        message("Perfect", true, "2026-06-01T10:01:00.000Z") };
    auto &s = open();
    QSignalSpy dismissed(&s, &GlobalComposeSheetModel::dismissRequested);
    s.appeared();
    runAllJobs();
    EXPECT_EQ(s.recentIMessageRows().size(), 1);
    s.pick(QStringLiteral("recent-c7"));
    EXPECT_EQ(s.recipientQuery(), "+15551234567");
    EXPECT_TRUE(s.transportFixed());
    EXPECT_EQ(s.transportHint(), "This existing thread uses iMessage.");
    // Picking the thread only queues the read of its messages, so the sheet stays in the loading
    // state until the queue is drained.
    EXPECT_TRUE(s.isLoadingContext());
    runAllJobs();
    EXPECT_FALSE(s.isLoadingContext());
    EXPECT_EQ(s.previewMessages().size(), 2);
    // A recipient with a loaded preview is not enough to stage; the text is still empty here.
    EXPECT_FALSE(s.canStage());
    s.setComposeBody(QStringLiteral("  Running ten minutes late \n"));
    EXPECT_TRUE(s.canStage());
    s.stage();

    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(s.composeBody().isEmpty());
    ASSERT_EQ(unsent().size(), 1); // listed by the store at once
    const auto json = fileOf(created.first());
    EXPECT_EQ(json["to_handle"], "+15551234567");
    EXPECT_EQ(json["to_handle_name"], "Anna Berg");
    EXPECT_EQ(json["body"], "Running ten minutes late");
    EXPECT_EQ(json["in_reply_to_thread_id"], 7);
    EXPECT_EQ(json["send_service"], "iMessage");
    EXPECT_EQ(json["source"], "Zarvo UI");
    EXPECT_EQ(json["staged_at"], "2026-06-01T12:00:00.250Z");
    EXPECT_EQ(json["context_messages"].size(), 2u);
    EXPECT_EQ(json["context_diagnostic"]["status"], "ok");
    EXPECT_EQ(json["context_diagnostic"]["message_count"], 2);
    EXPECT_EQ(json["context_diagnostic"]["chat_id"], 7);
    // Fields that do not apply are left out of the file, not written as null. An iMessage draft
    // has no platform key.
    for (const char *absent : { "platform", "scheduled_send_at", "schedule_approved", "sent_at", "attachments" })
        EXPECT_FALSE(json.contains(absent)) << absent;
    // 40 and 30 recent rows, ten context messages.
    EXPECT_TRUE(limits.contains(40) && limits.contains(30) && limits.contains(10));
}

TEST_F(ComposeSheetTest, ATypedNumberStagesAsTypedAndScheduledDraftsAreApproved)
{
    auto &s = open();
    s.appeared();
    runAllJobs();
    s.setRecipientQuery(QStringLiteral(" +44 20 7946 0958 "));
    EXPECT_TRUE(s.hasRecipient());
    EXPECT_EQ(s.manualRecipientRow().value("id").toString(), "manual-+44 20 7946 0958");
    s.setComposeMode(ComposeMode::Scheduled);
    EXPECT_EQ(s.stageTitle(), "Stage Scheduled Draft");
    // A time in the past is accepted and written unchanged: one day before the fixed time gives
    // 2026-05-31T12:00:00.250Z.
    const QDateTime past = kNow.addDays(-1);
    s.setComposeDate(past);
    s.setComposeBody(QStringLiteral("Happy birthday!"));
    s.stage();
    ASSERT_EQ(created.size(), 1);
    const auto json = fileOf(created.first());
    EXPECT_EQ(json["to_handle"], "+44 20 7946 0958");
    for (const char *absent : { "to_handle_name", "in_reply_to_thread_id", "context_messages" })
        EXPECT_FALSE(json.contains(absent)) << absent;
    // The diagnostic is written even without a context, with a count of 0, while the
    // context_messages key itself is missing.
    EXPECT_EQ(json["context_diagnostic"]["message_count"], 0);
    EXPECT_EQ(json["scheduled_send_at"], "2026-05-31T12:00:00.250Z");
    // Staging a scheduled draft also approves it and adds a tag. The unscheduled draft in the test
    // above has no schedule_approved key.
    EXPECT_EQ(json["schedule_approved"], true);
    EXPECT_TRUE(json.contains("schedule_approval_tag"));
    EXPECT_TRUE(contextReads.isEmpty()); // a typed recipient never has a preview
}

TEST_F(ComposeSheetTest, WhatsAppRefusalsWriteNothingAndKeepTheText)
{
    auto &s = open();
    s.appeared();
    runAllJobs();
    s.setRecipientQuery(QStringLiteral("anna@example.org"));
    s.setSelectedPlatform(Platform::WhatsApp);
    s.setComposeBody(QStringLiteral("Hi"));
    // Switched off while the sheet is open. The address would be refused as well, but the setting
    // is checked first, so its message is the one shown until WhatsApp is on again.
    whatsappEnabled = false;
    EXPECT_EQ(s.transportHint(), "Turn on WhatsApp in Settings before staging WhatsApp drafts.");
    s.stage();
    EXPECT_EQ(s.composeError(), "Turn on WhatsApp in Settings before staging a WhatsApp draft.");
    whatsappEnabled = true;
    s.stage();
    EXPECT_EQ(s.composeError(), "WhatsApp drafts need a phone number or WhatsApp thread, not an email address.");
    EXPECT_TRUE(created.isEmpty());
    EXPECT_TRUE(unsent().isEmpty());
    EXPECT_EQ(s.composeBody(), "Hi");

    // A ten-digit number reaches the store as the user id of "1" and the digits.
    ContactMatch anna;
    anna.name = "Anna Berg";
    anna.bestHandle = "(555) 123-4567";
    contacts.insert("Ann", { anna });
    s.setRecipientQuery(QStringLiteral("Ann"));
    runAllJobs();
    ASSERT_EQ(s.contactRows().size(), 1);
    // The row id keeps the number as the contact has it, punctuation included.
    s.pick(QStringLiteral("contact-(555) 123-4567|Anna Berg"));
    runAllJobs();
    s.setComposeBody(QStringLiteral("Hi"));
    s.stage();
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().to_handle, "15551234567@s.whatsapp.net");
    EXPECT_EQ(created.first().to_handle_name, "Anna Berg");
    // The platform chosen for the address above still applies, because a contact brings no
    // platform of its own.
    EXPECT_EQ(created.first().platform, Platform::WhatsApp);
}

TEST_F(ComposeSheetTest, OnlyTheSearchOfTheTextOnShowIsKeptAndSlowSearchesShowTheIndicator)
{
    ContactMatch an;
    an.name = "Ann";
    an.bestHandle = "+15550000001";
    ContactMatch ann;
    ann.name = "Anna";
    ann.bestHandle = "+15550000002";
    contacts.insert("An", { an });
    contacts.insert("Ann", { ann });
    auto &s = open();
    s.appeared();
    runAllJobs();
    // One emoji is one character: no search yet.
    s.setRecipientQuery(QString::fromUtf8("\xF0\x9F\x8E\x82"));
    // This emoji takes two QChars, so a check on the QString length would already have started a
    // search.
    EXPECT_TRUE(jobs.empty());
    s.setRecipientQuery(QStringLiteral("An"));
    s.setRecipientQuery(QStringLiteral("Ann"));
    // Both searches stay queued: newer text does not remove the older job, so its late answer has
    // to be ignored when it arrives.
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_TRUE(s.contactSearchInFlight());
    EXPECT_FALSE(s.contactSearchVisible());
    // The indicator waits for 500 milliseconds of searching. After 499 it is still hidden, and one
    // more shows it.
    scheduler.advance(499);
    EXPECT_FALSE(s.contactSearchVisible());
    scheduler.advance(1);
    EXPECT_TRUE(s.contactSearchVisible());
    // Taking index 1 leaves "An" at index 0 for the next call. If its late answer were kept, the
    // row would read "Ann" instead of "Anna".
    runJob(1); // "Ann" answers first
    runJob(0); // the older "An" arrives last and is dropped
    ASSERT_EQ(s.contactRows().size(), 1);
    EXPECT_EQ(s.contactRows().first().toMap().value("title").toString(), "Anna");
    EXPECT_FALSE(s.contactSearchVisible());
    // One character clears the matches at once, without a search.
    s.setRecipientQuery(QStringLiteral("A"));
    EXPECT_TRUE(s.contactRows().isEmpty());
    EXPECT_FALSE(s.contactSearchInFlight());
    EXPECT_TRUE(jobs.isEmpty());
}

TEST_F(ComposeSheetTest, ChangeKeepsTheTextForItsPersonAndBringsItBack)
{
    recentIMessage = { recentThread("c7", "+15551234567", "Anna Berg", 7) };
    auto &s = open();
    s.appeared();
    runAllJobs();
    s.pick(QStringLiteral("recent-c7"));
    runAllJobs();
    s.setComposeBody(QStringLiteral("Half a thought"));
    s.changeRecipient();
    // Saved as Anna's autosave draft with an empty context...
    ASSERT_EQ(unsent().size(), 1);
    // Copied, because unsent() returns a temporary list that is gone after this statement.
    const Draft saved = unsent().first();
    // The source tells an autosave from a staged draft, which has "Zarvo UI" instead.
    EXPECT_EQ(saved.source, "Zarvo composer");
    EXPECT_EQ(saved.body, "Half a thought");
    ASSERT_TRUE(saved.context_messages);
    EXPECT_TRUE(saved.context_messages->isEmpty());
    // ...and back at once: the handle left in the field is a typed recipient of the same person.
    EXPECT_EQ(s.recipientQuery(), "+15551234567");
    EXPECT_TRUE(s.hasRecipient());
    EXPECT_EQ(s.composeBody(), "Half a thought");

    // Closing with the same text writes nothing; changed text updates the one draft; emptied
    // text discards it.
    s.disappeared();
    ASSERT_EQ(unsent().size(), 1);
    EXPECT_EQ(unsent().first().body, "Half a thought");
}

TEST_F(ComposeSheetTest, ClosingUpdatesOrDiscardsTheAutosaveAndStagingRemovesIt)
{
    // The recipient comes with the presentation, so nothing has to be picked or typed. Each block
    // below is one opening of the sheet for this person, and disappeared() is the point where its
    // text is saved.
    ComposeRecipient anna;
    anna.id = "deeplink-anna";
    anna.title = "Anna Berg";
    anna.handle = "(555) 123-4567";
    {
        GlobalComposeSheetModel::Presentation presentation;
        presentation.recipient = anna;
        auto &s = open(presentation);
        s.appeared();
        runAllJobs();
        s.setComposeBody(QStringLiteral("First words"));
        s.disappeared();
    }
    ASSERT_EQ(unsent().size(), 1);
    // The text left for the person (written with a country code now) comes back.
    anna.handle = "+1 555 123 4567";
    {
        GlobalComposeSheetModel::Presentation presentation;
        presentation.recipient = anna;
        auto &s = open(presentation);
        s.appeared();
        runAllJobs();
        EXPECT_EQ(s.composeBody(), "First words");
        s.setComposeBody(QStringLiteral("First words, then more"));
        s.disappeared();
    }
    ASSERT_EQ(unsent().size(), 1);
    EXPECT_EQ(unsent().first().body, "First words, then more");
    {
        GlobalComposeSheetModel::Presentation presentation;
        presentation.recipient = anna;
        auto &s = open(presentation);
        s.appeared();
        runAllJobs();
        // No text is set in this block: what gets staged is the autosaved text that came back on
        // opening.
        s.stage();
        // Still only one, because the autosaves written by the earlier blocks do not call
        // onCreated.
        ASSERT_EQ(created.size(), 1);
        s.disappeared();
    }
    // Only the staged draft is left: the autosave went with the staging.
    ASSERT_EQ(unsent().size(), 1);
    EXPECT_EQ(unsent().first().source, "Zarvo UI");
    {
        GlobalComposeSheetModel::Presentation presentation;
        presentation.recipient = anna;
        auto &s = open(presentation);
        s.appeared();
        runAllJobs();
        // The staged draft is for the same person, but it is not an autosave, so its text does not
        // come back.
        EXPECT_TRUE(s.composeBody().isEmpty());
        s.setComposeBody(QStringLiteral("x"));
        s.disappeared();
        // The staged draft and the new autosave of "x".
        EXPECT_EQ(unsent().size(), 2);
    }
    {
        GlobalComposeSheetModel::Presentation presentation;
        presentation.recipient = anna;
        auto &s = open(presentation);
        s.appeared();
        runAllJobs();
        // Text of nothing but spaces counts as empty, so closing removes the autosave of "x" and
        // leaves the staged draft.
        s.setComposeBody(QStringLiteral("   "));
        s.disappeared();
    }
    EXPECT_EQ(unsent().size(), 1);
}

TEST_F(ComposeSheetTest, StoreRefusalsShowTheirSentenceAndAStalePreviewIsDropped)
{
    recentIMessage = { recentThread("c7", "+15551234567", "Anna Berg", 7), recentThread("c8", "+15559876543", "Ben", 8) };
    context = QList<ContextMessage> { message("old", false, "2026-06-01T10:00:00.000Z") };
    auto &s = open();
    s.appeared();
    runAllJobs();
    s.pick(QStringLiteral("recent-c7"));
    s.changeRecipient(); // before Anna's preview came back
    s.pick(QStringLiteral("recent-c8"));
    ASSERT_EQ(jobs.size(), 4); // Anna's context, two searches of the handles, Ben's context
    // The oldest job is Anna's context. Both reads would return the same messages, so the checks
    // right after this job are what show that her result was dropped and that the sheet still
    // waits for Ben's.
    runJob(0);
    EXPECT_TRUE(s.composeContext().isEmpty());
    EXPECT_TRUE(s.isLoadingContext());
    runAllJobs();
    EXPECT_EQ(s.composeContext().size(), 1);

    // A handle blank after trimming reaches the store, which refuses it.
    ComposeRecipient blank;
    blank.id = "deeplink-blank";
    blank.title = "Nobody";
    blank.handle = "  ";
    GlobalComposeSheetModel::Presentation presentation;
    presentation.recipient = blank;
    auto &t = open(presentation);
    // Neither appeared() nor any queued job is needed before staging, since the presented
    // recipient is in place as soon as the sheet is built.
    t.setComposeBody(QStringLiteral("Hello"));
    t.stage();
    EXPECT_EQ(t.composeError(), "compose failed: Recipient cannot be empty");
    EXPECT_TRUE(created.isEmpty());
}

} // namespace
