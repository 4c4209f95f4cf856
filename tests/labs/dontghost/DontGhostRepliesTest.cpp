#include "labs/dontghost/DontGhostController.h"

#include "DontGhostFixture.h"
#include "analytics/AnalyticsClient.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/ComposerAutosavePolicy.h"
#include "drafts/DraftSender.h"
#include "drafts/DraftStore.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/DiagnosticsStore.h"
#include "priorities/ThreadPriorityStore.h"
#include "support/ChatDbBuilder.h"
#include "support/FakeExecutables.h"
#include "support/FakeOsascriptHarness.h"
#include "support/VirtualScheduler.h"

#include <QSignalSpy>
#include <atomic>
#include <QThreadPool>
#include <unistd.h>

namespace zarvo {
namespace {

using namespace dgtest;
using nlohmann::json;

// The reply road as the application runs it: the controller over a real draft store and the
// real sender, with the osascript stand-in answering for Messages.
class DontGhostRepliesTest : public ::testing::Test {
protected:
    // Fills the home before a controller scans it. Both people get three exchanges between 22 and
    // 17 days ago and then a question from them 2 days ago. That last message is inbound and more
    // than a day old, which makes the thread an owed reply, and the exchanges before it give the
    // relationship gate enough real messages.
    DontGhostRepliesTest()
    {
        processes.add(::getpid(), {});
        store.reload();
        // The contact keys have ten digits while the chat handles begin with +1, so finding a card
        // by name also shows that the two forms are matched.
        home.writeContacts({ { "5550100001", "Alice Smith" }, { "5550100002", "Bob Jones" } });
        ChatDbBuilder db(home.paths.chatDatabase());
        db.begin();
        for (const char *handle : { "+15550100001", "+15550100002" }) {
            const auto chat = db.addDirectChat(QString::fromLatin1(handle));
            for (int i = 0; i < 3; ++i) {
                db.addText(chat, QStringLiteral("how are you %1").arg(i), daysAgo(22 - i * 2), false);
                db.addText(chat, QStringLiteral("pretty good %1").arg(i), daysAgo(21 - i * 2), true);
            }
            db.addText(chat, QStringLiteral("dinner this weekend?"), daysAgo(2), false);
        }
        db.commit();
        QDir().mkpath(home.dir.filePath("Library/Messages"));
        QDir().mkpath(home.dir.filePath("fake"));
    }

    // Runs while the member sender is being built, so home, analytics and blocked have to be
    // declared above sender.
    DraftSender::Environment senderEnvironment()
    {
        DraftSender::Environment env;
        env.home = home.dir.path();
        env.localDeviceID = [] { return std::optional<QString>(QStringLiteral("mac-local-0001")); };
        env.appleScript = AppleScriptSender::Options { fakeOsascriptPath(), AppleScriptSender::kWatchdogMs };
        // The answer is iMessage whatever the handle, so the service used does not depend on the
        // machine running the test.
        env.reachability = [](const QString &) { return IDSVerdict::iMessage; };
        env.analytics = &analytics;
        // Reads the flag when asked instead of copying it, so a test can open or close sending
        // while the same sender lives on.
        env.isSendBlocked = [this](Platform) { return blocked.load(); };
        env.sendBlockedReason = [] { return std::optional<QString>(QStringLiteral("Sending is paused.")); };
        return env;
    }

    // Returns a controller with one scan finished, its cache written and both cards present.
    // Loading the cache on creation is off, so the cards come from the scan.
    std::unique_ptr<DontGhostController> controller()
    {
        DontGhostController::Dependencies deps;
        deps.paths = home.paths;
        deps.drafts = &store;
        deps.sender = &sender;
        deps.defaults = &defaults;
        deps.priorities = &priorities;
        deps.analytics = &analytics;
        deps.diagnostics = &diagnostics;
        deps.whatsApp.socketPath = home.dir.filePath("none.sock");
        deps.pool = &pool;
        deps.now = [] { return kNow; };
        deps.loadCacheOnCreate = false;
        auto c = std::make_unique<DontGhostController>(std::move(deps));
        // The spy has to listen before refresh starts, or an early signal would be missed and the
        // wait would run into its limit.
        QSignalSpy finished(c.get(), &DontGhostController::scanFinished);
        c->refresh();
        EXPECT_TRUE(eventually([&] { return finished.size() == 1; }, 30000));
        c->flushCacheWrites();
        EXPECT_EQ(c->suggestions().size(), 2);
        return c;
    }

    // A missing card is recorded as a failure and an empty suggestion is returned, so the caller
    // still has something valid to read. Tests copy the card at once, which keeps its values
    // usable after the controller has dropped it.
    const DontGhostSuggestion &named(const DontGhostController &c, const QString &name)
    {
        for (const DontGhostSuggestion &s : c.suggestions())
            if (s.displayName == name)
                return s;
        ADD_FAILURE() << "no card for " << name.toStdString();
        static const DontGhostSuggestion none;
        return none;
    }

    // Later matches replace earlier ones, so after two sends the second is seen. Lines that cannot
    // be decoded are skipped, and a missing log reads as empty.
    std::optional<DiagnosticsEvent> lastEvent(const QString &name) const
    {
        std::optional<DiagnosticsEvent> found;
        for (const QByteArray &line : readFile(diagnostics.eventLogPath()).split('\n'))
            if (auto event = DiagnosticsStore::decodeLine(line); event && event->name == name)
                found = event;
        return found;
    }

    // Puts the string arguments of the recorded calls into one list. It is not limited to message
    // bodies, so a test counts exact matches.
    QStringList sentBodies() const
    {
        QStringList bodies;
        for (const json &call : fake.calls())
            for (const json &arg : call.value("args", json::array()))
                if (arg.is_string())
                    bodies.append(QString::fromStdString(arg.get<std::string>()));
        return bodies;
    }

    // Looks at the directory itself, so a reply staged twice would show up as two files.
    QStringList draftFiles() const
    {
        return QDir(store.imessageDir()).entryList({ QStringLiteral("*.json") }, QDir::Files);
    }

    // Reads the store's own list, and leaves out drafts that were sent or that come from another
    // source.
    QList<Draft> composerDrafts() const
    {
        QList<Draft> found;
        for (const Draft &d : store.drafts())
            if (d.source == QLatin1String(ComposerAutosavePolicy::kSource) && !d.sent_at)
                found.append(d);
        return found;
    }

    // Holds the card fields handed to autosaveComposer, as a map that a test can alter to stand
    // for another platform.
    static QVariantMap cardOf(const DontGhostSuggestion &s)
    {
        return { { "platform", toString(s.platform) }, { "handle", s.handle }, { "displayName", s.displayName },
            { "threadID", s.threadID } };
    }

    // The order of the members matters, since they are built from the top down and destroyed in
    // reverse. The home comes first because others take paths below it, store needs scheduler,
    // approvals and processes, and sender needs analytics and blocked. The pool is last and so
    // goes first; its destructor waits for running tasks while the objects above still exist.
    Home home;
    FakeOsascriptHarness fake { home.dir.filePath("fake") };
    VirtualScheduler scheduler { kNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    DraftStore store { scheduler, approvals, processes, home.dir.path() };
    InMemoryDefaults defaults;
    AnalyticsClient analytics { home.dir.filePath("analytics") };
    // Atomic, so that a test can change it even if the sender asks from another thread.
    std::atomic<bool> blocked { false };
    DraftSender sender { senderEnvironment() };
    DiagnosticsStore diagnostics { [this] {
        DiagnosticsStore::Options options;
        options.rootDirectory = home.dir.filePath(".orrin-mcp");
        options.diagnosticReportsDirectories = QStringList {};
        return options;
    }() };
    // The options hold the address of diagnostics, so that member has to come earlier. File
    // watching is off, which leaves changes to the calls a test makes.
    ThreadPriorityStore priorities { scheduler, [this] {
        ThreadPriorityStoreOptions options;
        options.startWatching = false;
        options.imessageFilePath = home.dir.filePath(".orrin-mcp/thread-priorities.json");
        options.whatsappFilePath = home.dir.filePath(".pelta-mcp/thread-priorities.json");
        options.diagnostics = &diagnostics;
        return options;
    }() };
    QThreadPool pool;
};

// Send Now stages the typed reply, hands it to the send road, records it as sent and clears
// the card and its composer; the reply reaches Messages once, trimmed.
TEST_F(DontGhostRepliesTest, SendNowSendsThroughTheSendRoadAndRecordsTheReply)
{
    fake.setScenario(json::object());
    auto c = controller();
    const DontGhostSuggestion alice = named(*c, "Alice Smith");
    const QString id = alice.id();
    QSignalSpy cleared(c.get(), &DontGhostController::composerCleared);

    c->updateDraftText(alice.threadID, "  see you friday \n");
    c->sendNow(id);
    // The mark is set before sendNow returns, and that is how the second press can be told apart
    // from a new send.
    EXPECT_TRUE(c->isSending(id));
    c->sendNow(id); // a second press while the first is in flight does nothing
    ASSERT_TRUE(eventually([&] { return !c->isSending(id); }, 30000));

    // Two presses must give one entry, without the blanks and the line break that were typed
    // around the text.
    EXPECT_EQ(sentBodies().count(QStringLiteral("see you friday")), 1) << sentBodies().join(" | ").toStdString();
    const QStringList files = draftFiles();
    ASSERT_EQ(files.size(), 1);
    // A draft file is named after the draft's id, so its base name is enough to read the draft
    // back.
    const std::optional<Draft> onDisk = store.readDraft(QFileInfo(files.first()).completeBaseName());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->body, QStringLiteral("see you friday"));
    EXPECT_EQ(onDisk->in_reply_to_thread_id, alice.threadID);
    EXPECT_TRUE(onDisk->sent_at.has_value());
    EXPECT_EQ(onDisk->send_service, QStringLiteral("iMessage"));

    EXPECT_EQ(cleared.size(), 1);
    EXPECT_TRUE(c->inlineDraftId(id).isEmpty());
    EXPECT_TRUE(c->suggestion(id).isEmpty());
    // Pending cache writes are finished first; otherwise the file could still hold the old card.
    c->flushCacheWrites();
    EXPECT_FALSE(readFile(home.paths.cacheFile()).contains("Alice"));
    ASSERT_TRUE(lastEvent("dont_ghost.send_now_completed"));
    EXPECT_EQ(lastEvent("dont_ghost.send_now_completed")->metadata.value("platform"), "imessage");
    EXPECT_EQ(lastEvent("dont_ghost.send_now_started")->metadata.value("used_existing_draft"), "false");
}

// A refused send keeps the staged draft unsent and hands it back; the next Send Now reuses it
// instead of staging a second one.
TEST_F(DontGhostRepliesTest, AFailedSendKeepsItsDraftForTheNextTry)
{
    fake.setScenario(json::object());
    // The refusal comes from the sender, after the reply has been staged, so there is a draft to
    // hand back.
    blocked = true;
    auto c = controller();
    DontGhostSuggestion bob = named(*c, "Bob Jones");
    bob.draftText = "running late";

    // The outer optional tells whether the callback has come, the inner one holds the draft that
    // was kept. An empty inner value is therefore an answer, not a sign that the send is still
    // running.
    std::optional<std::optional<Draft>> first;
    c->sendNow(bob, std::nullopt, [&](std::optional<Draft> kept) { first = kept; });
    ASSERT_TRUE(eventually([&] { return first.has_value(); }, 30000));
    ASSERT_TRUE(first->has_value()) << "the unsent draft comes back";
    const QString draftId = (*first)->id;
    EXPECT_FALSE(store.readDraft(draftId)->sent_at.has_value());
    ASSERT_TRUE(lastEvent("dont_ghost.send_now_failed"));
    EXPECT_EQ(lastEvent("dont_ghost.send_now_failed")->metadata.value("has_error"), "true");

    // The refusal came before osascript was called, so the retry cannot repeat a message that
    // already went out.
    EXPECT_TRUE(fake.calls().empty());
    blocked = false;
    std::optional<std::optional<Draft>> second;
    // Passing the kept draft is what makes this a retry: the same id ends up marked as sent, and
    // the callback then brings back no draft.
    c->sendNow(bob, *first, [&](std::optional<Draft> kept) { second = kept; });
    ASSERT_TRUE(eventually([&] { return second.has_value(); }, 30000));
    EXPECT_FALSE(second->has_value());
    ASSERT_EQ(draftFiles().size(), 1) << "no second draft was staged";
    EXPECT_TRUE(store.readDraft(draftId)->sent_at.has_value());
    EXPECT_EQ(lastEvent("dont_ghost.send_now_started")->metadata.value("used_existing_draft"), "true");
}

// An empty reply stages nothing and keeps the card; a refused staging keeps the typed text.
TEST_F(DontGhostRepliesTest, SendNowWithoutTextStagesNothing)
{
    auto c = controller();
    const DontGhostSuggestion alice = named(*c, "Alice Smith");
    QSignalSpy cleared(c.get(), &DontGhostController::composerCleared);
    c->updateDraftText(alice.threadID, " \n ");
    c->sendNow(alice.id());
    // No wait is needed, because the refusal is complete when sendNow returns.
    EXPECT_FALSE(c->isSending(alice.id()));
    EXPECT_TRUE(store.drafts().isEmpty());
    EXPECT_TRUE(fake.calls().empty());
    EXPECT_EQ(c->suggestion(alice.id()).value("status"), QStringLiteral("Write a reply first."));
    EXPECT_EQ(c->suggestion(alice.id()).value("draftText"), QStringLiteral(" \n "));
    EXPECT_EQ(cleared.size(), 0);
}

// Leaving a card keeps its text as a composer draft on its own platform: created, left alone
// when unchanged, updated, and discarded once the text is emptied; the other platform's
// composer draft for the same person is never touched.
TEST_F(DontGhostRepliesTest, LeavingACardKeepsItsTextAsAComposerDraft)
{
    auto c = controller();
    const DontGhostSuggestion alice = named(*c, "Alice Smith");
    // The same person on the other platform: the display name stays, while platform, handle and
    // thread id change.
    QVariantMap whatsapp = cardOf(alice);
    whatsapp["platform"] = "whatsapp";
    whatsapp["handle"] = "15550100001@s.whatsapp.net";
    whatsapp["threadID"] = -7;

    struct Step {
        const char *name;
        QVariantMap card;
        QString text;
        QStringList imessageBodies; // composer drafts after the step
        QStringList whatsappBodies;
    };
    // The steps build on one another, so their order is part of the test. "  hello there " is
    // stored trimmed, which is why the bare "hello there" after it counts as unchanged. An update
    // has to leave one body in the list; a second draft would show as two.
    const Step steps[] = {
        { "blank text without a draft", cardOf(alice), "   ", {}, {} },
        { "new text creates", cardOf(alice), "  hello there ", { "hello there" }, {} },
        { "unchanged text", cardOf(alice), "hello there", { "hello there" }, {} },
        { "changed text updates", cardOf(alice), "hello again", { "hello again" }, {} },
        { "the other platform has its own", whatsapp, "hola", { "hello again" }, { "hola" } },
        { "emptied text discards", cardOf(alice), "", {}, { "hola" } },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        c->autosaveComposer(step.card, step.text);
        QStringList imessage, wa;
        for (const Draft &d : composerDrafts())
            (d.effectivePlatform() == Platform::WhatsApp ? wa : imessage).append(d.body);
        EXPECT_EQ(imessage, step.imessageBodies);
        EXPECT_EQ(wa, step.whatsappBodies);
    }
    const auto kept = std::find_if(store.drafts().begin(), store.drafts().end(),
        [](const Draft &d) { return d.effectivePlatform() == Platform::WhatsApp; });
    ASSERT_NE(kept, store.drafts().end());
    EXPECT_EQ(kept->to_handle_name, QStringLiteral("Alice Smith"));
    // Kept text is not a scheduled message, so the draft must carry no send time.
    EXPECT_FALSE(kept->scheduled_send_at.has_value());
    // A composer draft is pending work: the card is hidden while it stays.
    EXPECT_TRUE(c->suggestion(alice.id()).isEmpty());
}

// The priority toggle flags the thread high with the reason of its kind and clears it again.
TEST_F(DontGhostRepliesTest, ThePriorityToggleFlagsAndClearsTheThread)
{
    auto c = controller();
    const DontGhostSuggestion alice = named(*c, "Alice Smith");
    QSignalSpy changed(c.get(), &DontGhostController::cardStateChanged);
    EXPECT_FALSE(c->isPriority(alice.id()));

    c->togglePriority(alice.id());
    EXPECT_TRUE(c->isPriority(alice.id()));
    const auto entry = priorities.priority(Platform::IMessage, alice.threadID, alice.handle);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->level, 2);
    // The reason follows the kind of the card, which is an owed reply because the seeded thread
    // ends with their question.
    EXPECT_EQ(entry->reason, QStringLiteral("Don't Ghost: they're waiting on a reply"));
    EXPECT_EQ(entry->setBy, QStringLiteral("dont_ghost"));
    // Entries are keyed by the thread id written as text.
    EXPECT_TRUE(priorities.imessage().contains(QString::number(alice.threadID)));
    // The exact number of signals is left open; the toggle has to announce itself at least once.
    EXPECT_GE(changed.size(), 1);

    c->togglePriority(alice.id());
    EXPECT_FALSE(c->isPriority(alice.id()));
    // Clearing removes the entry altogether instead of leaving one with a lower level.
    EXPECT_TRUE(priorities.imessage().isEmpty());
}

} // namespace
} // namespace zarvo
