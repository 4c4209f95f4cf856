/*
 * Checks how TranscriptLoader turns stored messages into pages that read oldest first while the
 * cursors lead back in time. WhatsApp threads are served by a fake service with queued replies,
 * and iMessage and SMS chats by a chat.db built in a temporary home. Much of the code concerns
 * rows that stand for several chats: their pages have to be united, freed of duplicates and
 * continued from one common cursor. The last test goes through the loaders made by the factory,
 * where a failed load is reported as an empty optional instead of an error.
 */
#include "conversationdata/TranscriptLoader.h"
#include "conversationdata/ConversationDataLoadersFactory.h"
#include "core/AppStoragePaths.h"
#include "core/AppleDate.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/FakeWhatsAppService.h"
#include "support/TempHome.h"
#include "whatsapp/WhatsAppTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zarvo;
using nlohmann::json;

namespace {

constexpr qint64 kTranscriptBaseMs = 1'772'355'600'000; // 2026-03-01 09:00 UTC

json waMessage(
    const std::string &id, qint64 secondsAfter, std::optional<std::string> body, bool fromMe = false)
{
    json m = { { "message_id", id }, { "thread_jid", "15550000001@s.whatsapp.net" },
        { "sender_jid", "15550000001@s.whatsapp.net" }, { "from_me", fromMe },
        { "ts", kTranscriptBaseMs + secondsAfter * 1000 } };
    // Without a body the key is absent altogether, rather than present with a null value.
    if (body)
        m["body"] = *body;
    return m;
}

QStringList bodies(const QList<ContextMessage> &messages)
{
    QStringList out;
    for (const ContextMessage &m : messages)
        out.append(m.body.value_or(QStringLiteral("<none>")));
    return out;
}

RecentComposeThread waThread(const QString &jid)
{
    RecentComposeThread thread;
    thread.id = QStringLiteral("whatsapp-") + jid;
    thread.platform = Platform::WhatsApp;
    thread.handle = jid;
    thread.title = jid;
    return thread;
}

// An iMessage thread is found by threadID, the row id of its chat; the handle alone is not enough
// to load messages.
RecentComposeThread imThread(qint64 chatID, const QString &handle)
{
    RecentComposeThread thread;
    thread.id = QStringLiteral("imessage-") + QString::number(chatID);
    thread.platform = Platform::IMessage;
    thread.handle = handle;
    thread.title = handle;
    thread.threadID = chatID;
    return thread;
}

// Gives each test its own socket and reply queue. A failed assertion in SetUp keeps the test body
// from running, so the tests can rely on a listening service.
class WhatsAppTranscripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(service.listen(dir.filePath(QStringLiteral("daemon.sock"))));
        options.socketPath = service.socketPath();
    }

    // The lambda captures by reference, which works because offMainThread returns the outcome only
    // after the load has ended.
    TranscriptOutcome load(const RecentComposeThread &thread, int limit, std::optional<qint64> before)
    {
        return watest::offMainThread(
            [&] { return TranscriptLoader::loadConsolidatedContext(thread, limit, before, options); });
    }

    TempHome home;
    QTemporaryDir dir;
    // Declared after dir and therefore destroyed before it, so the directory holding the socket
    // outlives the service.
    FakeWhatsAppService service;
    WhatsAppRPCClient::CallOptions options;
};

} // namespace

TEST_F(WhatsAppTranscripts, PagesGoOldestFirstAndPageOnFromTheServicesRawList)
{
    const QString jid = QStringLiteral("15550000001@s.whatsapp.net");
    // The service lists newest first; one entry has neither text nor media and is left out, yet
    // it still counts towards the full page and the cursor.
    service.enqueueReply(QStringLiteral("getThread"),
        FakeRpcReply::ok({ { "messages",
            json::array({ waMessage("M4", 40, "four"), waMessage("M3", 30, "three", true),
                waMessage("M2", 20, std::nullopt) }) } }));
    service.enqueueReply(QStringLiteral("getThread"),
        FakeRpcReply::ok({ { "messages", json::array({ waMessage("M1", 10, "one") }) } }));

    // Replies are used up in the order they were queued: this load gets M4 to M2, the next one M1.
    const TranscriptOutcome first = load(waThread(jid), 3, std::nullopt);
    ASSERT_TRUE(first.value) << first.error->description().toStdString();
    EXPECT_EQ(bodies(first.value->messages), (QStringList { "three", "four" }));
    EXPECT_TRUE(first.value->hasMore) << "three entries listed for a limit of three";
    // The time of M2, the oldest entry listed, although M2 is not shown. Starting from M3 at 30 s
    // instead would list M2 a second time.
    EXPECT_EQ(first.value->nextCursor, kTranscriptBaseMs + 20'000);
    // One cursor for each message shown, in the same order: M3 at 30 s, then M4 at 40 s.
    EXPECT_EQ(
        first.value->cursors, (QList<qint64> { kTranscriptBaseMs + 30'000, kTranscriptBaseMs + 40'000 }));

    const TranscriptOutcome second = load(waThread(jid), 3, first.value->nextCursor);
    ASSERT_TRUE(second.value);
    EXPECT_EQ(bodies(second.value->messages), (QStringList { "one" }));
    // One entry for a limit of three means the service has nothing older.
    EXPECT_FALSE(second.value->hasMore);

    const QList<FakeRpcRequest> requests = service.requests(QStringLiteral("getThread"));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].params, json({ { "thread_jid", jid.toStdString() }, { "limit", 3 } }))
        << "no before_ts at all for the newest page";
    // The cursor goes back to the service unchanged, in milliseconds.
    EXPECT_EQ(requests[1].params,
        json({ { "thread_jid", jid.toStdString() }, { "before_ts", kTranscriptBaseMs + 20'000 },
            { "limit", 3 } }));
}

TEST_F(WhatsAppTranscripts, ServiceErrorsReachTheCallerAndOnlyTheOwnThreadFailsTheLoad)
{
    RecentComposeThread thread = waThread(QStringLiteral("15550000001@s.whatsapp.net"));
    // The siblings are asked after the own thread and in this order, which is what ties each
    // queued reply below to its thread.
    thread.consolidatedSiblings = { waThread(QStringLiteral("15550000001-2@s.whatsapp.net")),
        waThread(QStringLiteral("15550000001-3@s.whatsapp.net")) };

    // Own thread fine, first sibling fails, second sibling fine.
    service.enqueueReply(QStringLiteral("getThread"),
        FakeRpcReply::ok({ { "messages",
            json::array({ waMessage("A2", 20, "own new"), waMessage("A1", 5, "own old") }) } }));
    service.enqueueReply(QStringLiteral("getThread"), FakeRpcReply::error(-32000, "boom"));
    service.enqueueReply(QStringLiteral("getThread"),
        FakeRpcReply::ok({ { "messages",
            json::array({ waMessage("C1", 10, "sibling"), waMessage("A2", 20, "own new") }) } }));
    const TranscriptOutcome united = load(thread, 60, std::nullopt);
    ASSERT_TRUE(united.value);
    // Sorted by time across threads: A1 at 5 s, C1 at 10 s, A2 at 20 s. A2 comes from both the own
    // thread and the second sibling under the same message id. The first sibling's error costs
    // only its own messages.
    EXPECT_EQ(bodies(united.value->messages), (QStringList { "own old", "sibling", "own new" }))
        << "a message both threads hold appears once";

    // The own thread fails: the load fails and no sibling is asked.
    service.enqueueReply(QStringLiteral("getThread"), FakeRpcReply::error(-32000, "own failed"));
    // The service keeps earlier requests, so the check below compares with this count: one more
    // request means only the own thread was asked.
    const int before = int(service.requests(QStringLiteral("getThread")).size());
    const TranscriptOutcome failed = load(thread, 60, std::nullopt);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->kind, WhatsAppRPCClient::RPCError::Kind::RpcError);
    EXPECT_EQ(service.requests(QStringLiteral("getThread")).size(), before + 1);

    // A malformed result is an error, not an empty page.
    service.enqueueReply(QStringLiteral("getThread"), FakeRpcReply::ok({ { "messages", "nope" } }));
    EXPECT_TRUE(load(waThread(QStringLiteral("x@s.whatsapp.net")), 10, std::nullopt).error);

    // No service at all: its own error.
    service.close();
    // Points at a path where nothing listens, so the failure arises on connecting and not from a
    // reply.
    WhatsAppRPCClient::CallOptions gone;
    gone.socketPath = dir.filePath(QStringLiteral("missing.sock"));
    const TranscriptOutcome missing = TranscriptLoader::loadContext(
        waThread(QStringLiteral("x@s.whatsapp.net")).recipient(), 10, std::nullopt, gone);
    ASSERT_TRUE(missing.error);
    // Callers can tell an absent service from one that answered with an error, such as the
    // RpcError above.
    EXPECT_TRUE(missing.error->isServiceUnavailable());
}

TEST(TranscriptLoader, RecipientsWithoutAChatOrPlatformGetAnEmptyPage)
{
    TempHome home;
    ComposeRecipient noChat;
    noChat.platform = Platform::IMessage;
    noChat.handle = QStringLiteral("+15550000001");
    ComposeRecipient noPlatform;
    noPlatform.handle = QStringLiteral("+15550000001");
    noPlatform.threadID = 1;
    // The first recipient has a platform but no chat id, the second a chat id but no platform.
    // Both yield a value with no messages, not an error.
    for (const ComposeRecipient &recipient : { noChat, noPlatform }) {
        const TranscriptOutcome outcome = TranscriptLoader::loadContext(recipient, 10, std::nullopt);
        ASSERT_TRUE(outcome.value);
        EXPECT_TRUE(outcome.value->messages.isEmpty());
        EXPECT_FALSE(outcome.value->hasMore);
    }
}

// The iMessage and SMS chats of one person folded into one row: the united pages, followed by
// their cursors, show every message of both chats exactly once and in time order, even when one
// chat fills its page far sooner than the other.
TEST(TranscriptLoader, FoldedChatsPageThroughEveryMessageOnce)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    RecentComposeThread row;
    QStringList expected;
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
        const auto blue = db.addDirectChat(QStringLiteral("+15550000001"), QStringLiteral("iMessage"));
        const auto green = db.addDirectChat(QStringLiteral("+15550000001"), QStringLiteral("SMS"));
        const QDateTime base = QDateTime::fromMSecsSinceEpoch(kTranscriptBaseMs, Qt::UTC);
        // Busy blue chat, sparse green chat with a message inside the blue run and some old ones.
        for (int i = 0; i < 12; ++i)
            db.addText(blue, QStringLiteral("blue %1").arg(i, 2, 10, QLatin1Char('0')),
                base.addSecs(100 + i * 10), i % 2);
        // Falls between "blue 05" at 150 s and "blue 06" at 160 s, so the two chats have to be
        // interleaved, not just put one after the other.
        db.addText(green, QStringLiteral("green mid"), base.addSecs(155), false);
        db.addText(green, QStringLiteral("green old 1"), base.addSecs(10), false);
        db.addText(green, QStringLiteral("green old 2"), base.addSecs(20), true);
        // A tapback in the blue chat counts against its limit.
        ChatDbBuilder::ReactionSpec tapback;
        tapback.targetGuid = QStringLiteral("NONE");
        tapback.date = base.addSecs(300);
        // At 300 s the tapback is the newest row of the blue chat. It takes up a place in the page
        // but never appears as a message, so a page may show fewer messages than its limit and
        // still have more behind it.
        db.addReaction(blue, tapback);
        db.close();
        row = imThread(blue.rowId, QStringLiteral("+15550000001"));
        // Both chats share a handle but have their own row ids; the blue one leads the row and the
        // green one is folded in.
        row.consolidatedSiblings = { imThread(green.rowId, QStringLiteral("+15550000001")) };
    }
    // A limit of 1 puts a page boundary at every row, while 60 holds all sixteen rows in one page.
    for (int limit : { 1, 3, 4, 7, 60 }) {
        SCOPED_TRACE(limit);
        QStringList seen;
        std::optional<qint64> cursor;
        for (int pages = 0;; ++pages) {
            // Stops a walk that would never end; sixteen rows taken one at a time stay well below
            // 40 pages.
            ASSERT_LT(pages, 40);
            const TranscriptOutcome outcome = TranscriptLoader::loadConsolidatedContext(row, limit, cursor);
            ASSERT_TRUE(outcome.value);
            // Each page is older than those before it but runs oldest first itself, so it goes in
            // front of what was seen.
            seen = bodies(outcome.value->messages) + seen;
            if (!outcome.value->hasMore)
                break;
            ASSERT_TRUE(outcome.value->nextCursor);
            // The cursor has to move strictly back. An equal one would fetch the same page again,
            // and a later one would repeat messages.
            ASSERT_TRUE(!cursor || *outcome.value->nextCursor < *cursor) << "pages move back in time";
            cursor = outcome.value->nextCursor;
        }
        EXPECT_EQ(seen,
            (QStringList { "green old 1", "green old 2", "blue 00", "blue 01", "blue 02", "blue 03",
                "blue 04", "blue 05", "green mid", "blue 06", "blue 07", "blue 08", "blue 09", "blue 10",
                "blue 11" }));
    }
    // The united page holds at most `limit` messages when no two share a time.
    const TranscriptOutcome newest = TranscriptLoader::loadConsolidatedContext(row, 4, std::nullopt);
    ASSERT_TRUE(newest.value);
    // At most four, not exactly four, since the tapback can use up one of the places.
    EXPECT_LE(newest.value->messages.size(), 4);
}

TEST(TranscriptLoader, FactoryLoadersReadTheDatabases)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    qint64 chatID = 0;
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
        const auto chat = db.addDirectChat(QStringLiteral("+15550000001"));
        chatID = chat.rowId;
        db.addText(chat, QStringLiteral("hello"), QDateTime::fromMSecsSinceEpoch(kTranscriptBaseMs, Qt::UTC),
            false, false);
        db.close();
    }
    ConversationDataLoadersOptions options;
    options.whatsapp.socketPath = home.file(QStringLiteral("no.sock"));
    const ConversationDataLoaders loaders = makeConversationDataLoaders(options);
    // All three loaders are called below, so an unset one has to end the test here.
    ASSERT_TRUE(loaders.loadConsolidatedContext && loaders.loadPage && loaders.dataFingerprint);

    const std::optional<TranscriptContextPage> messages
        = loaders.loadConsolidatedContext(imThread(chatID, QStringLiteral("+15550000001")), 60, std::nullopt);
    ASSERT_TRUE(messages);
    EXPECT_EQ(bodies(messages->messages), (QStringList { "hello" }));
    EXPECT_FALSE(messages->hasMore);
    // Nothing listens on the socket path set above, so the load fails, and the factory's loader
    // turns that error into an empty optional.
    EXPECT_FALSE(
        loaders.loadConsolidatedContext(waThread(QStringLiteral("1@s.whatsapp.net")), 60, std::nullopt))
        << "a failed WhatsApp load reads as none";

    const ConversationPage page = loaders.loadPage(std::nullopt, 120, true);
    // Asking for WhatsApp without any cache in this home simply adds no threads; the one chat
    // remains.
    ASSERT_EQ(page.page.size(), 1);
    EXPECT_EQ(page.page[0].lastMessagePreview, QStringLiteral("hello"));
    EXPECT_FALSE(page.hasMore);
    // One part for each source, divided by a bar. The WhatsApp part reads "none" because no cache
    // was built here.
    EXPECT_EQ(loaders.dataFingerprint(true), QStringLiteral("im:1:1|wa:none"));
}
