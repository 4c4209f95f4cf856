/*
 * Runs the babysitter controller against a real request store and a real draft store in a
 * temporary home, with a virtual clock and a hand-driven job queue. An ask goes from stageNextAsk
 * to a draft on disk and an outreach in the store that records the draft's id; an ask with a
 * partner first passes through a background lookup of the group chat. The tests then check what
 * follows: sent drafts, deadlines, outcomes, and asks that end while their lookup is still
 * pending. The fixture fixes the order of calls: create the request, set a lookup if one is
 * wanted, build the controller, stage, then run the jobs.
 */
#include "labs/babysitter/BabysitterController.h"

#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/ChatDbBuilder.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace zarvo {
namespace {

// The scheduler starts at this moment, so expected times follow from it: staged_at reads
// 2026-03-02T10:00:00.000Z, and a request two days ahead falls on March 4.
const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 0, 0), Qt::UTC);

// Sets only the name and the best handle; a test that needs further handles adds them to the
// result.
ContactMatch match(const QString &name, const QString &best)
{
    ContactMatch m;
    m.name = name;
    m.bestHandle = best;
    return m;
}

// The controller over a store and the real draft store in a temporary home. Background jobs wait
// until the test runs them.
struct ControllerFixture {
    // Member order matters, because members are destroyed in reverse. The home comes first since
    // both stores keep their files in it, and the controller comes last so that it goes before the
    // stores, the scheduler and the job list it uses.
    TempHome home;
    VirtualScheduler scheduler { kNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    std::unique_ptr<DraftStore> drafts;
    BabysitterStore store { home.file(".orrin-mcp/babysitter.json") };
    // Background work lands here and does not run by itself, which lets a test act between the
    // start of a lookup and its answer.
    QList<std::function<void()>> jobs;
    int lookups = 0;
    // Read once, in make(), so a test has to set it before that call.
    std::optional<BabysitterController::GroupLookup> lookup;
    std::unique_ptr<BabysitterController> controller;
    const QString ana = "+15550100001";
    const QString bea = "bea@example.com";
    // The key the store files Ana under: her number without the +1. Bea's key is her address
    // unchanged, which is why request() passes bea directly.
    const QString anaKey = "5550100001";

    ControllerFixture()
    {
        processes.add(::getpid(), {});
        drafts = std::make_unique<DraftStore>(scheduler, approvals, processes, home.path());
        (void)store.addContact(match("Ana Lima", ana), std::nullopt, kNow);
        (void)store.addContact(match("Bea Stone", bea), std::nullopt, kNow);
    }
    // Builds the controller late so that a test can prepare the store and the lookup first. The
    // returned reference is valid until the controller is reset or make() is called again.
    BabysitterController &make()
    {
        BabysitterController::Services services;
        services.drafts = drafts.get();
        services.clock = &scheduler;
        services.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        services.runInBackground = [this](std::function<void()> job) { jobs << std::move(job); };
        // Without a lookup from the test, the field keeps its default value.
        if (lookup)
            services.groupLookup = *lookup;
        controller = std::make_unique<BabysitterController>(store, std::move(services));
        return *controller;
    }
    // Creates a three-hour request that starts two days after kNow, with Ana first and Bea second,
    // so index 0 is Ana and index 1 is Bea. No reply timeout is passed, so the store's default
    // applies. A failed assertion here leaves only this helper, not the calling test.
    void request(const std::optional<BabysitterContactSnapshot> &partner = std::nullopt)
    {
        const auto made = store.createRequest(kNow.addDays(2), kNow.addDays(2).addSecs(3 * 3600), "Two kids", partner,
            { anaKey, bea }, kNow);
        ASSERT_TRUE(std::holds_alternative<BabysitterRequest>(made));
    }
    BabysitterContactSnapshot partner() const
    {
        // std::get throws if makeSnapshot returns anything but a snapshot, so a bad partner stops
        // the test at once.
        return std::get<BabysitterContactSnapshot>(BabysitterStore::makeSnapshot(match("Pat Lee", "pat@example.com"), std::nullopt, kNow));
    }
    void runJobs()
    {
        // Each job is taken off the list before it runs, and jobs added meanwhile run too. The
        // posted events are delivered afterwards, so that results handed back to this thread
        // arrive before the caller checks anything.
        while (!jobs.isEmpty())
            jobs.takeFirst()();
        QCoreApplication::sendPostedEvents();
    }
    // Reads the drafts again from the home before counting them. An empty result means there is no
    // draft or more than one, so a test that stages two asks has to fetch the first draft before
    // staging the second.
    std::optional<Draft> onlyDraft()
    {
        drafts->reload();
        if (drafts->drafts().size() != 1)
            return std::nullopt;
        return drafts->drafts().first();
    }
    // Returns a copy, so it does not follow later changes. It needs a request with at least one
    // outreach, and once a second sitter is asked it gives that sitter's outreach instead of the
    // first one.
    BabysitterOutreach lastOutreach() const { return store.database().requests.first().outreaches.last(); }
};

TEST(BabysitterController, AOneToOneAskIsAnUnscheduledDraftOfItsOwnSource)
{
    ControllerFixture f;
    f.request();
    // Adding a contact also fills in a preferred handle, so it is cleared here to make the ask
    // fall back to the best handle. An empty return value means the update succeeded.
    ASSERT_FALSE(f.store.updateProfile(f.anaKey, "", {}, "", std::nullopt, true, kNow)) << "preferred handle cleared";
    auto &c = f.make();
    QList<Draft> staged;
    QObject::connect(&c, &BabysitterController::askStaged, [&](const Draft &d) { staged << d; });
    // With no partner there is no chat to look up, so the draft exists as soon as this returns and
    // no job has to be run.
    c.stageNextAsk();
    ASSERT_EQ(staged.size(), 1);
    const auto draft = f.onlyDraft();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->id, staged.first().id);
    EXPECT_EQ(draft->id, draft->id.toLower());
    EXPECT_EQ(draft->to_handle, f.ana) << "the contact's best handle";
    EXPECT_EQ(draft->to_handle_name, "Ana Lima");
    EXPECT_EQ(draft->source, "Zarvo Babysitter");
    EXPECT_EQ(draft->send_service, "iMessage");
    EXPECT_FALSE(draft->scheduled_send_at);
    EXPECT_FALSE(draft->imessage_group);
    EXPECT_FALSE(draft->platform);
    EXPECT_TRUE(draft->body.startsWith("Hi Ana, are you available to babysit March 4, 2026 from ")) << draft->body.toStdString();
    EXPECT_TRUE(draft->body.endsWith(" Two kids Reply when you can, and I'll confirm details."));
    ASSERT_TRUE(draft->context_diagnostic);
    EXPECT_EQ(draft->context_diagnostic->status, "ok");
    EXPECT_EQ(draft->context_diagnostic->canonical_recipient, f.ana);
    EXPECT_EQ(draft->staged_at, "2026-03-02T10:00:00.000Z");

    const BabysitterOutreach o = f.lastOutreach();
    // This id is the link between the two stores; reconciling sent drafts depends on it to find
    // the outreach again.
    EXPECT_EQ(o.draftID, draft->id);
    EXPECT_EQ(o.target->sitterHandle, f.ana);
    EXPECT_FALSE(o.target->partner);
    EXPECT_EQ(f.store.activeRequest()->status, BabysitterRequestStatus::waiting);
    EXPECT_EQ(c.statusMessageText(), "Staged an ask for Ana Lima.");
    EXPECT_FALSE(c.errorMessage());
}

TEST(BabysitterController, NoActiveRequestShowsTheRefusalAndClearsTheStatus)
{
    ControllerFixture f;
    auto &c = f.make();
    // Puts a status in place so that its removal can be seen. A refused staging clears it, unlike
    // a refused cancel, which leaves the status standing.
    c.setStatus("Saved.");
    c.stageNextAsk();
    EXPECT_EQ(c.errorMessageText(), "Request not found.");
    EXPECT_FALSE(c.statusMessage());
    EXPECT_FALSE(c.isStagingAsk());
}

TEST(BabysitterController, AGroupAskWaitsForItsLookupAndASecondStagingIsIgnored)
{
    ControllerFixture f;
    // Stands in for the database lookup and counts its calls. It builds the target from the sitter
    // and partner it is given, so the checks below also show that the controller passed the right
    // pair.
    f.lookup = [&f](const BabysitterProfile &sitter, const BabysitterContactSnapshot &partner) {
        ++f.lookups;
        IMessageGroupDraftTarget t;
        t.chat_guid = "iMessage;+;chat77";
        t.participant_handles = { sitter.sitterHandle(), partner.bestHandle };
        t.participant_names = { sitter.contact.name, partner.name };
        return std::variant<IMessageGroupDraftTarget, IMessageGroupTargetError>(t);
    };
    f.request(f.partner());
    auto &c = f.make();
    c.stageNextAsk();
    // The staging flag stays set from the press until the answer has been handled, and it is what
    // the second press meets.
    EXPECT_TRUE(c.isStagingAsk());
    // A marker: if the second press got as far as staging or refusing, this text would be replaced
    // or cleared.
    c.setStatus("unchanged");
    c.stageNextAsk();
    EXPECT_EQ(f.jobs.size(), 1) << "the second press stages nothing";
    EXPECT_EQ(c.statusMessageText(), "unchanged");
    f.runJobs();
    EXPECT_EQ(f.lookups, 1);
    const auto draft = f.onlyDraft();
    ASSERT_TRUE(draft);
    ASSERT_TRUE(draft->imessage_group);
    EXPECT_EQ(draft->imessage_group->chat_guid, "iMessage;+;chat77");
    EXPECT_EQ(draft->source, "Zarvo Babysitter");
    EXPECT_FALSE(draft->scheduled_send_at);
    EXPECT_TRUE(draft->body.endsWith("Reply here when you can, and we'll confirm details."));
    const BabysitterOutreach o = f.lastOutreach();
    EXPECT_EQ(o.target->partner->canonicalKey, "pat@example.com");
    EXPECT_EQ(o.target->imessageGroup->participant_handles, QStringList({ f.ana, "pat@example.com" }));
    EXPECT_FALSE(c.isStagingAsk());
}

// The lookup the application runs: the storage home's Messages database, read off the main
// thread, names the existing chat of exactly the sitter and the partner; without one the draft
// waits for its chat under the pair's keys.
TEST(BabysitterController, AGroupAskIsAddressedToTheChatOfExactlyThePairInTheMessagesDatabase)
{
    // In the second case no chat fits, so the recipient is a placeholder made of a prefix and both
    // canonical keys joined by "|". Ana appears there as 5550100001, without the +1.
    const struct {
        const char *name;
        bool pairChat;
        const char *recipient; // "" for the pair chat's own guid
    } cases[] = {
        { "the pair's chat", true, "" },
        { "only a chat with a third person", false, "imessage-group-pending:5550100001|pat@example.com" },
    };
    for (const auto &c : cases) {
        ControllerFixture f;
        QString pairGuid;
        {
            // The inner block destroys the builder before the lookup opens the database file.
            ChatDbBuilder db(f.home.file("Library/Messages/chat.db"));
            const QDateTime earlier = kNow.addDays(-3);
            const auto withThird = db.addGroupChat({ f.ana, "pat@example.com", "+15550100009" });
            // The chat with a third person has a newer message than the pair's chat, and the
            // direct chat below has the newest of all. Picking the most recent chat would
            // therefore give the wrong one; the members have to match exactly.
            db.addText(withThird, "Pizza on Friday?", earlier.addSecs(600), false);
            if (c.pairChat) {
                const auto pair = db.addGroupChat({ f.ana, "pat@example.com" });
                db.addText(pair, "Thanks again for Saturday", earlier, false);
                pairGuid = pair.guid;
            }
            // A one-to-one chat with the sitter is no group target.
            db.addText(db.addDirectChat(f.ana), "See you", earlier.addSecs(1200), true);
        }
        f.request(f.partner());
        auto &controller = f.make();
        controller.stageNextAsk();
        ASSERT_EQ(f.jobs.size(), 1) << c.name;
        // The job runs on a real second thread, as the lookup does outside the tests. It is moved
        // out of the list on this thread first, and the join comes before the events are
        // delivered, so the result has been posted by then.
        std::thread worker([job = f.jobs.takeFirst()] { job(); });
        worker.join();
        QCoreApplication::sendPostedEvents();

        const auto draft = f.onlyDraft();
        ASSERT_TRUE(draft) << c.name << ": " << controller.errorMessageText().toStdString();
        ASSERT_TRUE(draft->imessage_group) << c.name;
        if (c.pairChat) {
            EXPECT_EQ(draft->imessage_group->chat_guid, pairGuid) << c.name;
            // A chat that exists is addressed by its guid behind the prefix "imessage-group:",
            // without the "pending" part used when no chat was found.
            EXPECT_EQ(draft->to_handle, "imessage-group:" + pairGuid) << c.name;
        } else {
            EXPECT_FALSE(draft->imessage_group->chat_guid) << c.name;
            EXPECT_EQ(draft->to_handle, QString::fromLatin1(c.recipient)) << c.name;
        }
        EXPECT_EQ(draft->imessage_group->participant_handles, QStringList({ f.ana, "pat@example.com" })) << c.name;
        EXPECT_EQ(draft->imessage_group->participant_names, QStringList({ "Ana Lima", "Pat Lee" })) << c.name;
        EXPECT_EQ(draft->to_handle_name, "Ana Lima, Pat Lee") << c.name;
        EXPECT_EQ(draft->send_service, "iMessage") << c.name;
        EXPECT_EQ(draft->source, "Zarvo Babysitter") << c.name;
        EXPECT_FALSE(draft->scheduled_send_at) << c.name;
        const BabysitterOutreach o = f.lastOutreach();
        EXPECT_EQ(o.draftID, draft->id) << c.name;
        ASSERT_TRUE(o.target->imessageGroup) << c.name;
        // The outreach has to store the same target as the draft, including an absent guid when
        // there was no chat.
        EXPECT_EQ(o.target->imessageGroup->chat_guid, draft->imessage_group->chat_guid) << c.name;
        EXPECT_EQ(controller.statusMessageText(), "Staged an ask for Ana Lima.") << c.name;
        EXPECT_FALSE(controller.isStagingAsk()) << c.name;
    }
}

TEST(BabysitterController, AGroupRefusalIsShownAndNothingIsWritten)
{
    ControllerFixture f;
    // Only the best handle is replaced; the snapshot's canonical key stays Pat's. The clash has to
    // be noticed from the handle.
    f.request([&] {
        auto p = f.partner();
        p.bestHandle = f.ana; // the same person as the sitter
        return p;
    }());
    auto &c = f.make();
    c.stageNextAsk();
    f.runJobs();
    EXPECT_EQ(c.errorMessageText(), IMessageGroupTargetError { IMessageGroupTargetError::Kind::DuplicateParticipants }.description());
    // The refusal comes back with the lookup's answer, before a draft is written. The outreach was
    // already prepared when staging began, which is why lastOutreach() has something to return
    // below.
    EXPECT_FALSE(f.onlyDraft());
    EXPECT_FALSE(f.lastOutreach().draftID) << "the outreach stays prepared for the next try";
}

TEST(BabysitterController, AControllerGoneDuringTheLookupWritesNothing)
{
    ControllerFixture f;
    f.request(f.partner());
    f.make().stageNextAsk();
    // Destroys the controller while its job is still queued. The job then runs without it, so
    // neither the job nor its answer may rely on the controller being alive.
    f.controller.reset();
    f.runJobs();
    f.drafts->reload();
    EXPECT_TRUE(f.drafts->drafts().isEmpty());
    EXPECT_FALSE(f.lastOutreach().draftID);
}

// Cancel, or an answer recorded by hand, while the group lookup runs ends the ask: its answer
// then stages nothing, and the request stays as the user left it.
TEST(BabysitterController, AnAskEndedDuringTheLookupStagesNothing)
{
    // The two endings take different paths: cancelling closes the whole request, while declining
    // answers only the current outreach and leaves the request open for Bea.
    const BabysitterOutcome endings[] = { BabysitterOutcome::cancelled, BabysitterOutcome::declined };
    for (const BabysitterOutcome ending : endings) {
        SCOPED_TRACE(toString(ending).toStdString());
        ControllerFixture f;
        f.request(f.partner());
        auto &c = f.make();
        QList<Draft> staged;
        QObject::connect(&c, &BabysitterController::askStaged, [&](const Draft &d) { staged << d; });
        int finished = 0;
        QObject::connect(&c, &BabysitterController::stagingFinished, [&] { ++finished; });
        c.stageNextAsk();
        const QString requestID = f.store.database().requests.first().id;
        if (ending == BabysitterOutcome::cancelled)
            c.cancelActiveRequest();
        else
            c.mark(f.lastOutreach().id, ending);
        // Taken after the ending but before the lookup answers, so the later comparison isolates
        // what the late answer did, which must be nothing.
        const BabysitterRequest before = f.store.database().requests.first();
        f.runJobs();

        EXPECT_FALSE(f.onlyDraft()) << "no draft was written";
        EXPECT_TRUE(staged.isEmpty());
        // Whoever listens for the end of staging must hear it exactly once, even though no draft
        // came of it.
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(c.isStagingAsk());
        EXPECT_FALSE(c.errorMessage());
        // Read from the full list and not through activeRequest(), because a cancelled request is
        // no longer active.
        const BabysitterRequest after = f.store.database().requests.first();
        EXPECT_EQ(after.id, requestID);
        EXPECT_EQ(after, before) << "neither marked waiting nor given a draft";
        EXPECT_NE(after.status, BabysitterRequestStatus::waiting);
    }
}

// A sitter picked from the address book with a formatted number is asked at the number as the
// Messages database writes it, so the ask joins the sitter's conversation.
TEST(BabysitterController, AFormattedAddressBookNumberIsAskedAtItsPlainForm)
{
    ControllerFixture f;
    ContactMatch grace = match("Grace Kim", "+1 (617) 555-0103");
    // The bare number and the formatted best handle share the key 6175550103. They count as one
    // handle, so the three given handles become two, with the number kept in its +1 form.
    grace.handles = { "6175550103", "grace@example.com" };
    const auto added = f.store.addContact(grace, std::nullopt, kNow);
    ASSERT_TRUE(std::holds_alternative<BabysitterProfile>(added));
    const BabysitterProfile profile = std::get<BabysitterProfile>(added);
    EXPECT_EQ(profile.contact.bestHandle, "+16175550103");
    EXPECT_EQ(profile.preferredHandle, "+16175550103");
    EXPECT_EQ(profile.contact.canonicalKey, "6175550103");
    EXPECT_EQ(profile.contact.handles, QStringList({ "+16175550103", "grace@example.com" }));

    // Grace is the only sitter in this request, so the first ask goes to her and not to Ana.
    const auto made = f.store.createRequest(
        kNow.addDays(2), kNow.addDays(2).addSecs(3600), "", std::nullopt, { profile.id() }, kNow);
    ASSERT_TRUE(std::holds_alternative<BabysitterRequest>(made));
    auto &c = f.make();
    c.stageNextAsk();
    const auto draft = f.onlyDraft();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->to_handle, "+16175550103");
    EXPECT_EQ(draft->context_diagnostic->canonical_recipient, "+16175550103");
    EXPECT_EQ(f.lastOutreach().target->sitterHandle, "+16175550103");
}

TEST(BabysitterController, ASentDraftStartsTheDeadlineAndItsPassingTimesOut)
{
    ControllerFixture f;
    f.request();
    auto &c = f.make();
    c.stageNextAsk();
    const auto draft = f.onlyDraft();
    ASSERT_TRUE(draft);
    // The draft exists but is not marked sent, so reconciling must leave the outreach staged; the
    // reply time does not start with staging.
    c.reconcileSentDrafts(f.drafts->drafts(), kNow);
    EXPECT_EQ(f.lastOutreach().status, BabysitterOutreachStatus::staged) << "not sent yet";
    // The deadline counts from the sending and not from the moment reconciling notices it. Sent at
    // 10:02:00 with 120 minutes to reply, it falls at 12:02:00, although the reconcile call below
    // passes 10:02:10.
    const QDateTime sent = kNow.addSecs(120);
    ASSERT_TRUE(f.drafts->markSent(draft->id, sent, "iMessage"));
    f.drafts->reload();
    c.reconcileSentDrafts(f.drafts->drafts(), kNow.addSecs(130));
    EXPECT_EQ(f.lastOutreach().status, BabysitterOutreachStatus::waiting);
    EXPECT_EQ(f.lastOutreach().deadlineAt, BabysitterStore::timestamp(sent.addSecs(120 * 60)));
    // Reconciling again never moves the deadline.
    c.reconcileSentDrafts(f.drafts->drafts(), kNow.addSecs(999));
    EXPECT_EQ(f.lastOutreach().deadlineAt, BabysitterStore::timestamp(sent.addSecs(120 * 60)));

    // One second before the deadline, at 12:01:59, the ask is still open; at 12:02:00 it is over.
    c.checkTimeouts(sent.addSecs(120 * 60 - 1));
    EXPECT_EQ(f.lastOutreach().status, BabysitterOutreachStatus::waiting);
    c.checkTimeouts(sent.addSecs(120 * 60));
    EXPECT_EQ(f.store.database().requests.first().outreaches.first().status, BabysitterOutreachStatus::timedOut)
        << "a deadline equal to now has passed";
    // The timeout moves the request on to Bea at index 1 but stages nothing for her; that takes
    // another call to stageNextAsk.
    EXPECT_EQ(f.store.activeRequest()->currentIndex, 1);
    EXPECT_EQ(c.statusMessageText(), "That ask timed out. The next babysitter is ready to stage.");
}

TEST(BabysitterController, ADraftSentAfterItsAskWasDeclinedLeavesTheRequestOnTheNextSitter)
{
    ControllerFixture f;
    f.request();
    auto &c = f.make();
    c.stageNextAsk();
    const auto first = f.onlyDraft();
    // Fetched while it is the only draft, since onlyDraft() returns nothing once Bea's draft
    // exists as well.
    ASSERT_TRUE(first);
    const QString firstAsk = f.lastOutreach().id;
    c.mark(firstAsk, BabysitterOutcome::declined);
    EXPECT_EQ(c.statusMessageText(), "Recorded. The next babysitter is ready to stage.");
    c.stageNextAsk();
    EXPECT_EQ(f.lastOutreach().sitterID, f.bea);
    // The stale first draft is sent now; the second sitter's ask is then answered.
    ASSERT_TRUE(f.drafts->markSent(first->id, kNow.addSecs(60), "iMessage"));
    f.drafts->reload();
    c.reconcileSentDrafts(f.drafts->drafts(), kNow.addSecs(61));
    // A day later, a deadline started by the stale draft would have passed long ago (sent 10:01,
    // due 12:01) and could push the request past Bea. Her own ask was never sent, so it has no
    // deadline and must stay staged.
    c.checkTimeouts(kNow.addDays(1));
    const BabysitterRequest request = *f.store.activeRequest();
    EXPECT_EQ(request.outreaches.first().status, BabysitterOutreachStatus::declined);
    EXPECT_EQ(request.currentIndex, 1) << "the second sitter is still the one being asked";
    EXPECT_EQ(request.outreaches.last().status, BabysitterOutreachStatus::staged);
}

TEST(BabysitterController, OutcomeLinesAndSuccessesClearAnEarlierRefusal)
{
    // A null status means that the outcome leaves no line at all, so even the earlier "Staged an
    // ask" text has to be gone afterwards.
    const struct {
        BabysitterOutcome outcome;
        const char *status;
    } cases[] = {
        { BabysitterOutcome::asked, nullptr },
        { BabysitterOutcome::accepted, "Confirmed. Babysitter stopped the waterfall." },
        { BabysitterOutcome::declined, "Recorded. The next babysitter is ready to stage." },
        { BabysitterOutcome::timedOut, "Recorded. The next babysitter is ready to stage." },
        { BabysitterOutcome::cancelled, "Request cancelled." },
        { BabysitterOutcome::needsUser, "Paused for review." },
    };
    for (const auto &c : cases) {
        ControllerFixture f;
        f.request();
        auto &controller = f.make();
        controller.stageNextAsk();
        // An unknown id is refused whatever the outcome, which puts an error in place for the
        // valid mark below to clear.
        controller.mark("no-such-ask", c.outcome);
        EXPECT_EQ(controller.errorMessageText(), "Outreach not found.");
        controller.mark(f.lastOutreach().id, c.outcome);
        EXPECT_FALSE(controller.errorMessage()) << toString(c.outcome).toStdString();
        EXPECT_EQ(controller.statusMessage(), c.status ? std::optional<QString>(c.status) : std::nullopt);
    }
    ControllerFixture f;
    f.request();
    auto &controller = f.make();
    controller.setError("That babysitter is already in your roster.");
    controller.setStatus("Saved Ana Lima.");
    EXPECT_FALSE(controller.errorMessage()) << "a success clears the refusal";
    controller.cancelActiveRequest();
    EXPECT_EQ(controller.statusMessageText(), "Request cancelled.");
    // The request is already cancelled, so there is no active one left and the second cancel is
    // refused.
    controller.cancelActiveRequest();
    EXPECT_EQ(controller.errorMessageText(), "Request not found.");
    EXPECT_EQ(controller.statusMessageText(), "Request cancelled.") << "the status stays on a refusal";
}

} // namespace
} // namespace zarvo
