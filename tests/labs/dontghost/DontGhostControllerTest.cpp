/*
 * Runs the controller end to end against a chat database built for the test, a loopback server in
 * place of the model hosts, and in-memory secrets and defaults. A scan reads the chats, asks the
 * model in batches when a key is saved and the boost is on, then publishes suggestions and writes
 * them to a cache file. Replies go to the draft store, whose pending drafts in turn hide their
 * cards. Scans finish asynchronously, so tests wait for a signal and flush the cache writes before
 * they read the file. The last test checks the plain records without a controller.
 */
#include "labs/dontghost/DontGhostController.h"

#include "core/RelativeTimeTicker.h"

#include "DontGhostFixture.h"
#include "aiusage/AIUsageLedger.h"
#include "analytics/AnalyticsClient.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "labs/dontghost/DontGhostDateText.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/DiagnosticsStore.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/VadivozArireKeychain.h"
#include "support/ChatDbBuilder.h"
#include "support/LoopbackHttpServer.h"
#include "support/VirtualScheduler.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <functional>
#include <unistd.h>

namespace zarvo {
namespace {

using namespace dgtest;
using nlohmann::json;

// Keeps the published order, so comparing the names checks the sorting too.
QStringList namesOf(const QList<DontGhostSuggestion> &suggestions)
{
    QStringList names;
    for (const DontGhostSuggestion &s : suggestions)
        names.append(s.displayName);
    return names;
}

// Writes seven messages: three exchanges and then the last one, which comes from the other person
// and so leaves a reply owed. With lastDaysAgo 2 the exchanges fall 22 and 21, 20 and 19, 18 and
// 17 days ago. The draft test counts on these seven as its context.
void addConversation(ChatDbBuilder &db, const ChatDbBuilder::ChatRef &chat, const QString &last, double lastDaysAgo)
{
    for (int i = 0; i < 3; ++i) {
        db.addText(chat, QStringLiteral("how are you %1").arg(i), daysAgo(lastDaysAgo + 20 - i * 2), false);
        db.addText(chat, QStringLiteral("pretty good %1").arg(i), daysAgo(lastDaysAgo + 19 - i * 2), true);
    }
    db.addText(chat, last, daysAgo(lastDaysAgo), false);
}

// The thread ids of one request to the model.
QList<qint64> threadIDsOf(const HttpRequestRecord &request)
{
    const json body = json::parse(request.body.toStdString());
    const std::string prompt = body["messages"][0]["content"].get<std::string>();
    // The thread list is the JSON array after the marker, whose length is 9 with its line feed.
    // The parser takes the whole remainder, so a prompt with text after the list would make it
    // throw.
    const json threads = json::parse(prompt.substr(prompt.find("Threads:\n") + 9));
    QList<qint64> ids;
    for (const json &thread : threads)
        ids.append(thread["id"].get<qint64>());
    return ids;
}

// Builds a model answer that surfaces the given threads. The verdicts are JSON dumped into a
// string, which then sits in the text block of the outer JSON, so the receiver has to parse twice.
// No ids give an empty list, which is still a valid answer.
QByteArray replySurfacing(const QList<qint64> &ids, const std::string &reason)
{
    json threads = json::array();
    for (qint64 id : ids)
        threads.push_back({ { "id", id }, { "should_surface", true }, { "reason", reason }, { "confidence", 0.9 } });
    const std::string text = json({ { "threads", threads } }).dump();
    return QByteArray::fromStdString(
        json({ { "content", json::array({ { { "type", "text" }, { "text", text } } }) } }).dump());
}

// Owns everything the controller is given by pointer. A test sets up chats, key and ledger as it
// needs them and then calls controller(), which hands over the pointers as they are at that
// moment.
class DontGhostControllerTest : public ::testing::Test {
protected:
    DontGhostControllerTest()
    {
        processes.add(::getpid(), {});
        store.reload();
        // The fatal ASSERT macros return from the function and do not compile in a constructor, so
        // a server that fails to start is reported here without stopping the test.
        EXPECT_TRUE(server.start());
    }

    // Alice gets her name from the contacts, where the number has no country code, and Bobby from
    // the chat itself. Each extra chat gets its own number, padded to four digits (7 gives
    // +15550300007), and is a tenth of a day older than the one before. With 117 extras there are
    // 120 chats, enough for two full batches and a part of a third.
    void writeChats(int extra = 0)
    {
        home.writeContacts({ { "5550100001", "Alice Smith" } });
        ChatDbBuilder db(home.paths.chatDatabase());
        db.begin();
        addConversation(db, db.addDirectChat("+15550100001"), "dinner this weekend?", 2);
        addConversation(db, db.addDirectChat("bob@example.com", "iMessage", QStringLiteral("Bobby")), "can you call me?", 3);
        addConversation(db, db.addDirectChat("+15550100004"), "ok thanks", 5);
        for (int i = 0; i < extra; ++i)
            addConversation(db, db.addDirectChat(QStringLiteral("+1555030%1").arg(i, 4, 10, QLatin1Char('0'))),
                QStringLiteral("what about %1?").arg(i), 6 + i / 10.0);
        db.commit();
    }

    // The call returns something that tests false on success. A failed ASSERT leaves this helper
    // only, and the test that called it runs on.
    void saveKey() { ASSERT_FALSE(keychain.saveAPIKey("sk-test", VadivozArireProvider::Anthropic)); }

    // With a ticker, the controller reads the time from the scheduler the ticker beats by.
    std::unique_ptr<DontGhostController> controller(bool loadCache = false, RelativeTimeTicker *ticker = nullptr)
    {
        DontGhostController::Dependencies deps;
        deps.paths = home.paths;
        deps.drafts = &store;
        deps.preferences = &preferences;
        deps.defaults = &defaults;
        // Null unless the test has already created the ledger, so a test about the budget must do
        // that before it calls controller().
        deps.ledger = ledger.get();
        deps.analytics = &analytics;
        deps.diagnostics = &diagnostics;
        // Both hosts lead to the loopback server, so its request list shows whether a scan asked a
        // model at all.
        deps.hosts.anthropic = server.baseUrl();
        deps.hosts.openAI = server.baseUrl();
        deps.whatsApp.socketPath = home.dir.filePath("none.sock");
        deps.pool = &pool;
        // The clock stands still at kNow unless a ticker is passed, which keeps ages and "ready"
        // times exact.
        deps.now = [] { return kNow; };
        if (ticker)
            deps.now = [this] { return scheduler.now(); };
        deps.ticker = ticker;
        deps.loadCacheOnCreate = loadCache;
        return std::make_unique<DontGhostController>(std::move(deps));
    }

    // Runs one scan and returns the success flag carried by scanFinished. The spy exists before
    // refresh() so that the signal cannot be missed, and the cache is flushed so that callers can
    // read the file straight away. A timeout also gives false, so a test that expects a failure
    // has to check the status as well.
    bool scan(DontGhostController &c)
    {
        QSignalSpy finished(&c, &DontGhostController::scanFinished);
        c.refresh();
        if (!eventually([&] { return finished.size() == 1; }, 30000))
            return false;
        c.flushCacheWrites();
        return finished.first().first().toBool();
    }

    // The log holds one event a line. Lines that do not decode, such as the empty piece after a
    // final line feed, are skipped.
    QStringList eventNames() const
    {
        QStringList names;
        for (const QByteArray &line : readFile(diagnostics.eventLogPath()).split('\n'))
            if (const auto event = DiagnosticsStore::decodeLine(line))
                names.append(event->name);
        return names;
    }

    // Reads the whole log and lets later matches overwrite earlier ones, so the newest event of
    // that name wins. Without a match the result is empty.
    std::optional<DiagnosticsEvent> lastEvent(const QString &name) const
    {
        std::optional<DiagnosticsEvent> found;
        for (const QByteArray &line : readFile(diagnostics.eventLogPath()).split('\n'))
            if (auto event = DiagnosticsStore::decodeLine(line); event && event->name == name)
                found = event;
        return found;
    }

    // Members are built from the top down and destroyed from the bottom up. The home directory
    // comes first because later members take paths in it, and the scheduler, approvals and process
    // inspector precede the store that is given them.
    Home home;
    VirtualScheduler scheduler { kNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    DraftStore store { scheduler, approvals, processes, home.dir.path() };
    InMemoryDefaults defaults;
    VadivozArireKeychain keychain { secrets };
    LabModelPreferences preferences { defaults, keychain };
    // Empty by default, so most scans run without a budget.
    std::unique_ptr<AIUsageLedger> ledger;
    AnalyticsClient analytics { home.dir.filePath("analytics") };
    DiagnosticsStore diagnostics { [this] {
        DiagnosticsStore::Options options;
        options.rootDirectory = home.dir.filePath(".orrin-mcp");
        // Set to an empty list so that the store is given no report directory outside the
        // temporary home.
        options.diagnosticReportsDirectories = QStringList {};
        return options;
    }() };
    LoopbackHttpServer server;
    QThreadPool pool;
};

TEST_F(DontGhostControllerTest, OnDeviceScanPublishesSavesAndIsRestoredByTheNextController)
{
    writeChats();
    auto c = controller();
    EXPECT_EQ(c->status().kind, DontGhostStatus::Kind::Idle);
    ASSERT_TRUE(scan(*c)) << c->status().text.toStdString();
    // The newest chat comes first, and the third one, which ends in "ok thanks", does not surface
    // on the device.
    EXPECT_EQ(namesOf(c->suggestions()), QStringList({ "Alice Smith", "Bobby" }));
    EXPECT_EQ(c->status(), DontGhostStatus::ready(kNow));
    EXPECT_FALSE(c->isBusy());
    EXPECT_TRUE(server.requests().isEmpty());

    const QByteArray file = readFile(home.paths.cacheFile());
    EXPECT_FALSE(file.contains('\n'));
    const json rows = json::parse(file.toStdString());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["displayName"], "Alice Smith");
    EXPECT_EQ(rows[0]["platform"], "imessage");
    EXPECT_EQ(rows[0]["kind"], "owedReply");
    // The cache holds the time of the last message as formatted text, in the same format the
    // dismissals use.
    EXPECT_EQ(rows[0]["lastMessageKey"], DontGhostDateText::format(daysAgo(2)).toStdString());
    const auto started = lastEvent("dont_ghost.scan_started");
    ASSERT_TRUE(started);
    EXPECT_EQ(started->metadata.value("ai_enabled"), "false");

    auto restored = controller(true);
    // The spy is attached after the controller has been created with its cache load under way.
    // This works because the load finishes later, through the event loop, and for the same reason
    // the loading text can still be seen on the next line.
    QSignalSpy loaded(restored.get(), &DontGhostController::cacheLoadFinished);
    EXPECT_EQ(restored->status().text, "Loading cached threads...");
    ASSERT_TRUE(eventually([&] { return loaded.size() == 1; }, 30000));
    EXPECT_EQ(namesOf(restored->suggestions()), QStringList({ "Alice Smith", "Bobby" }));
    EXPECT_EQ(restored->suggestions().first().status, QStringLiteral("Cached from last scan."));
    EXPECT_EQ(restored->status().kind, DontGhostStatus::Kind::Ready);
}

TEST_F(DontGhostControllerTest, AITriageSendsBatchesOfFiftyOneAfterAnother)
{
    writeChats(117);
    saveKey();
    // Surfaces just the first thread of a batch, so three batches must add up to three
    // suggestions.
    server.setHandler([](const HttpRequestRecord &request) {
        const QList<qint64> ids = threadIDsOf(request);
        return HttpResponse::json(replySurfacing(ids.mid(0, 1), "worth it"));
    });
    auto c = controller();
    ASSERT_TRUE(scan(*c)) << c->status().text.toStdString();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(threadIDsOf(requests[0]).size(), 50);
    EXPECT_EQ(threadIDsOf(requests[1]).size(), 50);
    // 117 extra chats and the three fixed ones make 120, split as 50, 50 and 20. The "ok thanks"
    // chat is among those sent, although a scan on the device leaves it out.
    EXPECT_EQ(threadIDsOf(requests[2]).size(), 20);
    ASSERT_EQ(c->suggestions().size(), 3);
    for (const DontGhostSuggestion &s : c->suggestions())
        EXPECT_EQ(s.reason, "worth it");
    // Counts the threads the model surfaced, not the 120 it was shown.
    EXPECT_EQ(lastEvent("dont_ghost.ai_classified")->metadata.value("candidate_count"), "3");
    EXPECT_EQ(lastEvent("dont_ghost.scan_started")->metadata.value("ai_enabled"), "true");
}

TEST_F(DontGhostControllerTest, AFailingSecondBatchPublishesNothingAndKeepsTheCache)
{
    writeChats(117);
    saveKey();
    auto c = controller();
    // The switch is written after the controller exists, so the scan has to read it afresh. With
    // it off, the first scan fills the list and the cache without a request, even though a key is
    // saved.
    defaults.setValue(LabModelPreferences::kDontGhostBoostKey, false);
    ASSERT_TRUE(scan(*c));
    const QList<DontGhostSuggestion> before = c->suggestions();
    const QByteArray cacheBefore = readFile(home.paths.cacheFile());
    ASSERT_FALSE(before.isEmpty());

    defaults.setValue(LabModelPreferences::kDontGhostBoostKey, true);
    // The answers are used in order: the first batch succeeds and the second fails with status
    // 529. The verdicts already received must then be thrown away, and the message in the error
    // body becomes the status text.
    server.enqueue("POST", "/v1/messages", HttpResponse::json(replySurfacing({ 1 }, "first")));
    server.enqueue("POST", "/v1/messages", HttpResponse::json("{\"error\":{\"message\":\"Overloaded\"}}", 529));
    EXPECT_FALSE(scan(*c));
    EXPECT_EQ(c->status(), DontGhostStatus::failed("Overloaded"));
    EXPECT_FALSE(c->isBusy());
    EXPECT_EQ(c->suggestions(), before);
    EXPECT_EQ(readFile(home.paths.cacheFile()), cacheBefore);
    // Two requests in all: the failed batch ends the scan, so the third is not sent.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(lastEvent("dont_ghost.scan_failed")->metadata.value("error_type"), "DontGhostLLMClient.APIError");
}

TEST_F(DontGhostControllerTest, ARefusedBudgetScansOnTheDevice)
{
    writeChats();
    saveKey();
    AIUsageLedger::Options options;
    options.filePath = home.dir.filePath(".orrin-mcp/ai-usage.json");
    // Created before the controller, which copies the pointer. With the cap enforced at 0.001,
    // even the three chats of this test are over budget.
    ledger = std::make_unique<AIUsageLedger>(options);
    ledger->setMonthlyCap(0.001);
    ledger->setEnforce(true);
    auto c = controller();
    QStringList statuses;
    QObject::connect(c.get(), &DontGhostController::statusChanged, [&] { statuses.append(c->status().text); });
    ASSERT_TRUE(scan(*c));
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_FALSE(statuses.isEmpty());
    // The refusal comes before the first status, so no AI status is shown on the way.
    EXPECT_EQ(statuses.first(), "Scanning on-device...");
    // Tells that a key and the switch asked for AI, not that a model was used: this scan sent no
    // request.
    EXPECT_EQ(lastEvent("dont_ghost.scan_started")->metadata.value("ai_enabled"), "true");
    EXPECT_EQ(namesOf(c->suggestions()), QStringList({ "Alice Smith", "Bobby" }));
}

TEST_F(DontGhostControllerTest, OverlappingScansEndWithTheNewest)
{
    writeChats();
    saveKey();
    HttpResponse slow = HttpResponse::json(replySurfacing({}, ""));
    server.setHandler([&](const HttpRequestRecord &request) {
        const QList<qint64> ids = threadIDsOf(request);
        // The first request is held back for 1.5 seconds, so the second scan starts and ends while
        // the older one is still waiting for its answer.
        const bool first = server.requests().size() <= 1;
        HttpResponse response = HttpResponse::json(replySurfacing(ids, first ? "older scan" : "newer scan"));
        if (first)
            response.delayMs = 1500;
        return response;
    });
    auto c = controller();
    QSignalSpy finished(c.get(), &DontGhostController::scanFinished);
    c->refresh();
    ASSERT_TRUE(eventually([&] { return server.requests().size() == 1; }, 30000));
    c->refresh();
    ASSERT_TRUE(eventually([&] { return finished.size() == 1; }, 30000));
    // Let the older scan come back too: it must publish nothing.
    ASSERT_TRUE(eventually([&] { return eventNames().count("dont_ghost.ai_classified") == 2; }, 30000));
    // The older scan may have left a result queued for this thread. Waiting for the pool and then
    // running the event loop delivers it, so that a wrongly published result would show in the
    // checks below.
    pool.waitForDone();
    QCoreApplication::processEvents();
    c->flushCacheWrites();
    // The overtaken scan sends no scanFinished of its own, although it did log its classification.
    EXPECT_EQ(finished.size(), 1);
    ASSERT_FALSE(c->suggestions().isEmpty());
    for (const DontGhostSuggestion &s : c->suggestions())
        EXPECT_EQ(s.reason, "newer scan");
    EXPECT_FALSE(readFile(home.paths.cacheFile()).contains("older scan"));
    EXPECT_FALSE(c->isBusy());
}

TEST_F(DontGhostControllerTest, PendingDraftsOfEitherPlatformHideTheirThreads)
{
    auto suggestion = [](qint64 id, Platform platform, const QString &handle) {
        DontGhostSuggestion s;
        s.threadID = id;
        s.platform = platform;
        s.handle = handle;
        return s;
    };
    // A draft without a platform counts as iMessage, and one with sent_at set is no longer
    // pending.
    auto draft = [](const QString &to, std::optional<qint64> thread, std::optional<Platform> platform,
                     bool sent = false) {
        Draft d;
        d.id = "d";
        d.to_handle = to;
        d.in_reply_to_thread_id = thread;
        d.platform = platform;
        if (sent)
            d.sent_at = QStringLiteral("2026-04-30T10:00:00Z");
        return d;
    };
    // The ids 42 and -42 differ only in sign, so a match that ignored the platform or the sign
    // would hide the wrong card.
    const QList<DontGhostSuggestion> all = { suggestion(42, Platform::IMessage, "+15550100001"),
        suggestion(-42, Platform::WhatsApp, "15550100002@s.whatsapp.net"),
        suggestion(7, Platform::IMessage, "ann@example.com") };
    struct Case {
        const char *name;
        QList<Draft> drafts;
        QList<qint64> kept;
    };
    const Case cases[] = {
        { "only sent drafts", { draft("+15550100001", 42, std::nullopt, true) }, { 42, -42, 7 } },
        { "reply to thread 42", { draft("someone-else", 42, std::nullopt) }, { -42, 7 } },
        { "whatsapp draft with thread 42 hides nothing by thread", { draft("x", 42, Platform::WhatsApp) },
            { 42, -42, 7 } },
        { "whatsapp draft to the iMessage person's number", { draft("15550100001@s.whatsapp.net", {}, Platform::WhatsApp) },
            { -42, 7 } },
        { "imessage draft to the whatsapp person", { draft("+1 555 010 0002", {}, std::nullopt) }, { 42, 7 } },
        { "empty canonical recipient", { draft("Mom", {}, std::nullopt) }, { 42, -42, 7 } },
        { "mail recipient in other case", { draft(" ANN@example.com ", {}, std::nullopt) }, { 42, -42 } },
    };
    for (const Case &c : cases) {
        QList<qint64> kept;
        for (const DontGhostSuggestion &s : DontGhostController::suggestionsExcludingPendingWork(all, c.drafts))
            kept.append(s.threadID);
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

TEST_F(DontGhostControllerTest, RepliesAreStagedAsOrdinaryDraftsAndHideTheirCard)
{
    writeChats();
    auto c = controller();
    ASSERT_TRUE(scan(*c));
    // Every status line any card shows, in order.
    QStringList statuses;
    QObject::connect(c.get(), &DontGhostController::suggestionsChanged, [&] {
        for (const DontGhostSuggestion &s : c->suggestions())
            if (s.status && (statuses.isEmpty() || statuses.last() != *s.status))
                statuses.append(*s.status);
    });
    DontGhostSuggestion alice = c->suggestions().first();
    // The padding checks that the handle is trimmed before it is stored in the draft.
    alice.handle = "  " + alice.handle + " ";

    // Text of white space alone is refused: no draft is stored, and the reason appears as the
    // card's status.
    EXPECT_FALSE(c->queueDraft(alice, " \n ", std::nullopt, false));
    EXPECT_EQ(c->suggestions().first().status, QStringLiteral("Write a reply first."));
    EXPECT_TRUE(store.drafts().isEmpty());

    const std::optional<Draft> staged = c->queueDraft(alice, "  sounds great \n", std::nullopt, false);
    ASSERT_TRUE(staged);
    EXPECT_EQ(lastEvent("dont_ghost.draft_queued")->metadata.value("approve_scheduled"), "false");
    const std::optional<Draft> onDisk = store.readDraft(staged->id);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->to_handle, "+15550100001");
    EXPECT_EQ(onDisk->to_handle_name, QStringLiteral("Alice Smith"));
    EXPECT_EQ(onDisk->body, "sounds great");
    EXPECT_EQ(onDisk->in_reply_to_thread_id, alice.threadID);
    EXPECT_EQ(onDisk->source, QStringLiteral("Zarvo UI"));
    EXPECT_EQ(onDisk->send_service, QStringLiteral("iMessage"));
    EXPECT_FALSE(onDisk->platform.has_value());
    EXPECT_FALSE(onDisk->sent_at.has_value());
    ASSERT_TRUE(onDisk->context_messages);
    // The three exchanges and the last message written by addConversation.
    EXPECT_EQ(onDisk->context_messages->size(), 7);
    EXPECT_EQ(onDisk->context_messages->last().body, QStringLiteral("dinner this weekend?"));
    ASSERT_TRUE(onDisk->context_diagnostic);
    EXPECT_EQ(onDisk->context_diagnostic->chat_id, alice.threadID);
    EXPECT_EQ(onDisk->context_diagnostic->message_count, 7);
    EXPECT_EQ(onDisk->context_diagnostic->status, "ok");
    EXPECT_EQ(lastEvent("dont_ghost.draft_queued")->metadata.value("schedule"), "false");

    // The staged reply is pending work: the card goes as soon as the store publishes it.
    c->flushCacheWrites();
    // No scan has run since. The store's own change is what removed the card.
    EXPECT_EQ(namesOf(c->suggestions()), QStringList({ "Bobby" }));
    EXPECT_FALSE(readFile(home.paths.cacheFile()).contains("Alice"));

    // A schedule always asks for approval, on either platform.
    DontGhostSuggestion bobby = c->suggestions().first();
    c->updateDraftText(bobby.threadID, "call you at six");
    // The text to send comes from the suggestion that is passed in. The list is read again because
    // the copy in bobby was taken before the text was typed.
    c->scheduleDraft(c->suggestions().first(), kNow.addDays(1));
    EXPECT_EQ(lastEvent("dont_ghost.draft_queued")->metadata.value("approve_scheduled"), "true");
    // One day ahead is 24 * 60 = 1440 minutes.
    EXPECT_EQ(lastEvent("dont_ghost.schedule_queued")->metadata.value("scheduled_in_minutes"), "1440");
    const auto scheduled = std::find_if(store.drafts().begin(), store.drafts().end(),
        [](const Draft &d) { return d.body == QStringLiteral("call you at six"); });
    ASSERT_NE(scheduled, store.drafts().end());
    EXPECT_EQ(scheduled->schedule_approved, true);
    EXPECT_TRUE(scheduled->schedule_approval_tag.has_value());

    DontGhostSuggestion whatsapp = bobby;
    whatsapp.platform = Platform::WhatsApp;
    whatsapp.threadID = -9;
    whatsapp.handle = "15550100009@s.whatsapp.net";
    const std::optional<Draft> wa = c->queueDraft(whatsapp, "hey", std::nullopt, false);
    ASSERT_TRUE(wa);
    EXPECT_EQ(wa->platform, Platform::WhatsApp);
    // The negative id of a WhatsApp thread stays out of the draft, where a thread id stands for an
    // iMessage chat.
    EXPECT_FALSE(wa->in_reply_to_thread_id.has_value());
    EXPECT_EQ(wa->source, QStringLiteral("Zarvo UI"));

    EXPECT_TRUE(c->suggestions().isEmpty()) << "both cards have pending work now";
    EXPECT_EQ(lastEvent("dont_ghost.draft_queue_failed"), std::nullopt);
}

TEST_F(DontGhostControllerTest, DismissHidesUntilANewerMessageAndTypingRewritesTheCache)
{
    writeChats();
    auto c = controller();
    ASSERT_TRUE(scan(*c));
    const DontGhostSuggestion alice = c->suggestions().first();

    c->updateDraftText(alice.threadID, "   ");
    c->flushCacheWrites();
    // Typed text is cached as it stands, spaces included. Trimming happens when a reply is queued.
    EXPECT_EQ(json::parse(readFile(home.paths.cacheFile()).toStdString())[0]["draftText"], "   ");

    c->dismiss(alice);
    EXPECT_EQ(namesOf(c->suggestions()), QStringList({ "Bobby" }));
    // Neither file is flushed first, so dismiss() has to have written both by the time it returns.
    const json dismissals = json::parse(readFile(home.paths.dismissalsFile()).toStdString());
    EXPECT_EQ(dismissals[std::to_string(alice.threadID)], DontGhostDateText::format(alice.lastMessageAt).toStdString());
    EXPECT_FALSE(readFile(home.paths.cacheFile()).contains("Alice"));
    // A new scan finds the same last message for Alice, so the stored dismissal still hides her.
    ASSERT_TRUE(scan(*c));
    EXPECT_EQ(namesOf(c->suggestions()), QStringList({ "Bobby" }));

    // One second off no longer hides the thread.
    DontGhostSuggestion shifted = alice;
    // A dismissal is tied to the exact time of the last message, so a thread with another time
    // shows again.
    shifted.lastMessageAt = alice.lastMessageAt.addSecs(1);
    EXPECT_FALSE(c->dismissals().isDismissed(shifted));
    EXPECT_TRUE(c->dismissals().isDismissed(alice));
    DontGhostSuggestion whatsapp = alice;
    // The signed id is the key, so a WhatsApp thread with the same digits is not hidden along with
    // it.
    whatsapp.threadID = -alice.threadID;
    EXPECT_FALSE(c->dismissals().isDismissed(whatsapp));

    c->markReplied(c->suggestions().first());
    EXPECT_TRUE(c->suggestions().isEmpty());
    EXPECT_EQ(lastEvent("dont_ghost.replied")->metadata.value("kind"), "owedReply");
}

// A pane left open keeps "Updated … ago" and the cards' activity lines current: each beat tells
// them again, and only a change of their words is announced.
TEST_F(DontGhostControllerTest, TheStatusAgeAndActivityLinesAgeWhileThePaneStaysOpen)
{
    writeChats();
    // Declared before the controller so that it is destroyed after it, since the controller keeps
    // a pointer to it.
    RelativeTimeTicker ticker(scheduler);
    auto c = controller(false, &ticker);
    ASSERT_TRUE(scan(*c));
    ASSERT_FALSE(c->suggestions().isEmpty());
    QString alice;
    for (const DontGhostSuggestion &s : c->suggestions()) {
        if (s.displayName == "Alice Smith")
            alice = s.id();
    }
    ASSERT_EQ(c->suggestion(alice).value("activityLabel").toString(), "Last from them 2 days ago");
    EXPECT_EQ(c->statusLabel(), "Updated 0 sec. ago");
    QSignalSpy status(c.get(), &DontGhostController::statusChanged);
    QSignalSpy cards(c.get(), &DontGhostController::suggestionsChanged);

    // The words change at 30 seconds and then at 1, 2, 3, 4 and 5 minutes, which makes six
    // announcements.
    scheduler.advance(5 * 60 * 1000);
    EXPECT_EQ(c->statusLabel(), "Updated 5 min. ago");
    EXPECT_EQ(status.size(), 6) << "at 30 seconds, then once a minute while it counts minutes";
    status.clear();
    // This brings the age to 5 minutes 50 seconds, which still reads as 5 minutes.
    scheduler.advance(50 * 1000);
    EXPECT_TRUE(status.isEmpty()) << "the same words are not announced again";
    EXPECT_TRUE(cards.isEmpty());

    const int revision = c->revision();
    // One more day turns both lines over: the status passes from minutes to a day, and Alice's
    // message from two days old to three.
    scheduler.advance(24 * 3600 * 1000);
    EXPECT_EQ(c->statusLabel(), "Updated 1 day ago");
    EXPECT_EQ(c->suggestion(alice).value("activityLabel").toString(), "Last from them 3 days ago");
    EXPECT_FALSE(cards.isEmpty());
    EXPECT_GT(c->revision(), revision) << "the cards read their fields again";
    EXPECT_EQ(c->suggestionIds().size(), c->suggestions().size());
}

TEST_F(DontGhostControllerTest, TheKeyCheckSubtitleAndCostLineFollowTheSavedKeysAndTheSwitch)
{
    RelativeTimeTicker ticker(scheduler);
    auto c = controller(false, &ticker);
    const QString onDevice = "Ranking on-device \u2014 no API key needed. Add a Claude or ChatGPT key in Settings to enable AI boost.";
    EXPECT_FALSE(c->hasKey());
    EXPECT_EQ(c->statusSubtitle(), onDevice);
    EXPECT_TRUE(c->costLine().isEmpty());
    QSignalSpy lines(c.get(), &DontGhostController::aiLinesChanged);

    struct Step {
        const char *what;
        std::function<void()> act;
        bool told;
        bool hasKey;
        QString subtitle;
        bool costLine;
    };
    // The steps run in order, and each starts from the state the one before it left. The key and
    // the switch are separate: with the switch off hasKey stays true, but the cost line needs
    // both. aiLinesChanged is expected only where one of the lines really changes.
    const std::vector<Step> steps {
        { "nothing changed", [&] { c->appear(); }, false, false, onDevice, false },
        { "a key saved in Settings, seen when the pane shows", [&] { saveKey(); c->appear(); }, true, true,
            "AI boost on \u2014 the LLM refines which threads surface. The score is a priority signal, not a certainty.", true },
        { "the switch turned off", [&] { c->setBoostEnabled(false); }, true, true,
            "AI boost off \u2014 ranking is fully on-device. Toggle it on to let the LLM refine the picks.", false },
        { "the switch turned on", [&] { c->setBoostEnabled(true); }, true, true,
            "AI boost on \u2014 the LLM refines which threads surface. The score is a priority signal, not a certainty.", true },
        { "the key removed, seen at the next beat",
            [&] {
                // The key is removed without telling the controller, so the beat that follows is
                // what makes it look again.
                keychain.deleteAPIKey(VadivozArireProvider::Anthropic);
                scheduler.advance(ticker.intervalMs());
            },
            true, false, onDevice, false },
        { "a beat with nothing new", [&] { scheduler.advance(ticker.intervalMs()); }, false, false, onDevice, false },
    };
    for (const Step &step : steps) {
        // Cleared before each step so that told covers this step's signals alone.
        lines.clear();
        step.act();
        EXPECT_EQ(!lines.isEmpty(), step.told) << step.what;
        EXPECT_EQ(c->hasKey(), step.hasKey) << step.what;
        EXPECT_EQ(c->statusSubtitle(), step.subtitle) << step.what;
        EXPECT_EQ(!c->costLine().isEmpty(), step.costLine) << step.what << ": " << c->costLine().toStdString();
    }
}

TEST(DontGhostRecords, OrderIdentityErrorsAndStatusLabels)
{
    DontGhostSuggestion a;
    a.threadID = 5;
    a.lastMessageAt = kNow;
    a.kind = DontGhostKind::FollowUp;
    DontGhostSuggestion b = a;
    b.kind = DontGhostKind::OwedReply;
    b.threadID = 9;
    DontGhostSuggestion c = a;
    c.threadID = 3;
    DontGhostSuggestion d = a;
    d.lastMessageAt = kNow.addSecs(1);
    // d is one second newer and comes first. The other three share a time: b is owed a reply and
    // leads, then c with thread 3 comes before a with thread 5.
    QList<DontGhostSuggestion> list { a, b, c, d };
    sortByRecency(list);
    QList<qint64> order;
    for (const auto &s : list)
        order.append(s.threadID);
    EXPECT_EQ(order, QList<qint64>({ 5, 9, 3, 5 })) << "newest first, then owed before follow-up, then the smaller number";

    DontGhostSuggestion w = a;
    w.platform = Platform::WhatsApp;
    w.threadID = -1234567;
    // The platform is part of the id, so equal numbers on two platforms stay apart.
    EXPECT_EQ(a.id(), "imessage:5");
    EXPECT_EQ(w.id(), "whatsapp:-1234567");

    struct ErrorCase {
        DontGhostError error;
        QString text;
    };
    // The SQLite errors put their detail after a fixed sentence, while the text of an API error is
    // shown as it came.
    for (const ErrorCase &e : { ErrorCase { DontGhostError::sqliteOpen("disk I/O error"),
                                    "Could not read Messages. Check that this account can read the Messages "
                                    "database. disk I/O error" },
             ErrorCase { DontGhostError::sqlitePrepare("no such table: chat"),
                 "Could not scan Messages. no such table: chat" },
             ErrorCase { DontGhostError::chatDbMissing(), "Messages database not found." },
             ErrorCase { { DontGhostError::Kind::NoAPIKey, {} },
                 "Add a Claude or ChatGPT API key in Settings first." },
             ErrorCase { { DontGhostError::Kind::NoStyleGuide, {} }, "Build Texting Style first." },
             ErrorCase { DontGhostError::invalidResponse(), "The model returned an unreadable response." },
             ErrorCase { DontGhostError::apiError("Invalid key"), "Invalid key" } })
        EXPECT_EQ(e.error.userFacingText(), e.text);

    EXPECT_EQ(DontGhostStatus::idle().label(kNow), "Ready");
    EXPECT_EQ(DontGhostStatus::loading("Scanning on-device...").label(kNow), "Scanning on-device...");
    const DontGhostStatus ready = DontGhostStatus::ready(kNow);
    // The label is worked out from the time passed in, so one status reads differently an hour
    // later than a minute later.
    EXPECT_NE(ready.label(kNow.addSecs(3600)), ready.label(kNow.addSecs(60)));
    EXPECT_TRUE(ready.label(kNow.addSecs(3600)).startsWith("Updated "));

    // The time carries 678 milliseconds, which the context message drops: its text ends at whole
    // seconds.
    DontGhostMessage m { 1, true, QStringLiteral("You"), "hi", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678), Qt::UTC) };
    const ContextMessage context = m.contextMessage();
    EXPECT_EQ(context.sent_at, QStringLiteral("2026-01-02T03:04:05Z"));
    EXPECT_TRUE(context.from_me);
    EXPECT_FALSE(context.guid.has_value());
}

} // namespace
} // namespace zarvo
