/*
 * Runs the scanner against test homes whose SQLite databases are written by builders, with a fake
 * service on a local socket standing in for WhatsApp. A test fills the databases, runs a load on
 * another thread and reads a result that carries either an error or a value. The Messages side is
 * checked for chat selection, naming, order and transcript decoding, the WhatsApp side also for
 * the requests it sends and the replies that fail. Other tests call the static helpers for
 * identity keys, labels and ids directly. Exact time checks need daysAgo to return the same
 * instant on each call.
 */
#include "labs/dontghost/DontGhostScanner.h"

#include "DontGhostFixture.h"
#include "core/SqliteDatabase.h"
#include "labs/dontghost/DontGhostDateText.h"
#include "support/ChatDbBuilder.h"
#include "support/FakeWhatsAppService.h"
#include "support/WhatsAppCacheBuilder.h"

#include <QSet>

namespace zarvo {
namespace {

using namespace dgtest;
using nlohmann::json;

// Keeps the list order, so one comparison checks both which suggestions came back and how they are
// sorted.
QStringList suggestionNames(const QList<DontGhostSuggestion> &suggestions)
{
    QStringList names;
    for (const DontGhostSuggestion &s : suggestions)
        names.append(s.displayName);
    return names;
}

// Alternating messages ending with the other person's `last` text, `lastDaysAgo` old.
void addScannedConversation(ChatDbBuilder &db, const ChatDbBuilder::ChatRef &chat, const QString &last,
    double lastDaysAgo, int pairs = 3)
{
    // Pair i lies lastDaysAgo + 20 - 2i and + 19 - 2i days back. With lastDaysAgo 2 and three
    // pairs that is 22, 21, 20, 19, 18 and 17 days, then the closing text at 2. Keep pairs at 10
    // or below: the reply of an eleventh pair would be a day newer than the closing text.
    for (int i = 0; i < pairs; ++i) {
        db.addText(chat, QStringLiteral("how are you %1").arg(i), daysAgo(lastDaysAgo + 20 - i * 2), false);
        db.addText(chat, QStringLiteral("pretty good %1").arg(i), daysAgo(lastDaysAgo + 19 - i * 2), true);
    }
    db.addText(chat, last, daysAgo(lastDaysAgo), false);
}

DontGhostResult<QList<DontGhostSuggestion>> loadIMessage(const Home &home, bool aiEnabled)
{
    return offMainThread([&] { return DontGhostScanner::loadIMessageCandidates(home.environment(), aiEnabled); });
}

// No builder runs here, so the home has no chat database. The load must report that as its own
// error kind and not as an empty list.
TEST(DontGhostScanner, MissingChatDatabaseFailsFirst)
{
    Home home;
    const auto result = loadIMessage(home, false);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, DontGhostError::Kind::ChatDbMissing);
    EXPECT_EQ(result.error->userFacingText(), "Messages database not found.");
}

TEST(DontGhostScanner, IMessageCandidatesNameGateAndOrderTheChats)
{
    Home home;
    // Contacts are stored as ten digits while the chats use +1 and ten digits, so a name is found
    // only if both sides are normalized alike.
    home.writeContacts({ { "5550100001", "Alice Smith" }, { "5550100004", "Dana" } });
    {
        ChatDbBuilder db(home.paths.chatDatabase());
        // The contact name must win over the chat's own name "Ali chat". Bobby below has no
        // contact and falls back to the chat name, and +15550100003 has neither and shows its
        // handle.
        addScannedConversation(db, db.addDirectChat("+15550100001", "iMessage", QStringLiteral("Ali chat")),
            "dinner this weekend?", 2);
        addScannedConversation(db, db.addDirectChat("bob@example.com", "iMessage", QStringLiteral("Bobby")),
            "can you send me the photos?", 3);
        addScannedConversation(db, db.addDirectChat("+15550100003"), "what time works?", 4);
        // Absent from both lists below although its text equals that of the chat above, so the
        // gate drops it, not the score.
        addScannedConversation(db, db.addDirectChat("12345"), "what time works?", 1.5);
        // Passes the gate but scores too low to surface: missing without the AI pass, last in the
        // list with it.
        addScannedConversation(db, db.addDirectChat("+15550100004"), "ok thanks", 5);
        const auto group = db.addGroupChat({ "+15550100001", "bob@example.com" });
        db.addText(group, "old group note", daysAgo(60), false);
        // Ends in a question like the others, but at half a day old it is left out even with the
        // AI pass.
        addScannedConversation(db, db.addDirectChat("+15550100009"), "too fresh?", 0.5);
    }
    const auto onDevice = loadIMessage(home, false);
    ASSERT_TRUE(onDevice) << onDevice.error->userFacingText().toStdString();
    // The three last messages are 2, 3 and 4 days old, so this order is also newest first.
    EXPECT_EQ(suggestionNames(*onDevice.value), QStringList({ "Alice Smith", "Bobby", "+15550100003" }));
    const DontGhostSuggestion &alice = onDevice.value->first();
    EXPECT_EQ(alice.platform, Platform::IMessage);
    EXPECT_EQ(alice.handle, "+15550100001");
    EXPECT_EQ(alice.kind, DontGhostKind::OwedReply);
    EXPECT_EQ(alice.reason, "They asked you something and it's still open.");
    // Three pairs make six messages, and the closing question is the seventh.
    EXPECT_EQ(alice.messages.size(), 7);
    EXPECT_EQ(alice.messages.last().body, "dinner this weekend?");
    EXPECT_EQ(alice.messages.last().senderName, QStringLiteral("Alice Smith"));
    EXPECT_EQ(alice.messages.first().fromMe, false);
    EXPECT_EQ(alice.messages[1].senderName, QStringLiteral("You"));
    EXPECT_EQ(alice.lastMessageAt, daysAgo(2));

    // With the AI pass every gated candidate comes back, also one the score would not surface.
    const auto withAI = loadIMessage(home, true);
    ASSERT_TRUE(withAI);
    EXPECT_EQ(
        suggestionNames(*withAI.value), QStringList({ "Alice Smith", "Bobby", "+15550100003", "Dana" }));
    EXPECT_DOUBLE_EQ(withAI.value->last().confidence, 0.15);
}

// Checks which rows the transcript query takes and what text each kind of row turns into. The row
// limit applies before unusable rows are dropped, so a row without readable text still uses up a
// place.
TEST(DontGhostScanner, TranscriptReadsBodiesAttributedBodiesAndReactionLines)
{
    Home home;
    qint64 chatID = 0;
    {
        ChatDbBuilder db(home.paths.chatDatabase());
        const auto chat = db.addDirectChat("+15550100001");
        // The row id outlives the builder, which is gone before the transcript is read.
        chatID = chat.rowId;
        for (int i = 0; i < 40; ++i)
            db.addText(chat, QStringLiteral("line %1").arg(i), daysAgo(100 - i), i % 2 == 0);
        ChatDbBuilder::MessageSpec attributed;
        attributed.bodyText = QStringLiteral("hello");
        // Five letters fit either length form, so writing one body each way makes the decoder read
        // both.
        attributed.lengthForm = AttributedBodyWriter::LengthForm::OneByte;
        attributed.date = daysAgo(50);
        db.addMessage(chat, attributed);
        attributed.lengthForm = AttributedBodyWriter::LengthForm::TwoBytes;
        attributed.bodyText = QStringLiteral("howdy");
        attributed.date = daysAgo(49);
        db.addMessage(chat, attributed);
        ChatDbBuilder::MessageSpec placeholder;
        placeholder.text = QString(QChar(0xFFFC));
        placeholder.date = daysAgo(48);
        db.addMessage(chat, placeholder);
        int offset = 0;
        // Each code becomes a sentence: 2001 gives "Liked a message", 3003 "Removed laughed at
        // reaction", and 2007, which has no verb of its own, "Reacted a message". The offset puts
        // them 47, 46 and 45 days back, so no two rows share a time.
        for (int type : { 2001, 3003, 2007 }) {
            ChatDbBuilder::MessageSpec reaction;
            reaction.withAttributedBody = false;
            reaction.associatedMessageType = type;
            reaction.date = daysAgo(47 - offset++);
            db.addMessage(chat, reaction);
        }
        ChatDbBuilder::MessageSpec truncated;
        // The body stops right after its five raw bytes, with no text behind them. The reader has
        // to give up on this row without failing the whole transcript.
        truncated.rawAttributedBody = QByteArray("streamtyped NSString \x01\x2B\x82\xFF\xFF", 26);
        truncated.date = daysAgo(44);
        db.addMessage(chat, truncated);
        db.addText(chat, "final", daysAgo(1), false);
    }
    const auto messages = offMainThread([&] {
        auto opened = SqliteDatabase::openReadOnly(home.paths.chatDatabase());
        // An empty resolver is enough, since only bodies and times are checked.
        return DontGhostScanner::loadMessages(*opened, chatID, DontGhostContactResolver());
    });
    ASSERT_TRUE(messages);
    // The 32 newest rows, of which the placeholder and the broken body read as nothing.
    ASSERT_EQ(messages.value->size(), 30);
    EXPECT_EQ(messages.value->first().body, "line 16");
    EXPECT_EQ(messages.value->last().body, "final");
    // The query picks the newest rows, but the transcript is handed out oldest first.
    EXPECT_LT(messages.value->first().sentAt, messages.value->last().sentAt);
    QStringList bodies;
    for (const DontGhostMessage &m : *messages.value)
        bodies.append(m.body);
    EXPECT_TRUE(bodies.contains("hello"));
    EXPECT_TRUE(bodies.contains("howdy"));
    EXPECT_TRUE(bodies.contains("Liked a message"));
    EXPECT_TRUE(bodies.contains("Removed laughed at reaction"));
    EXPECT_TRUE(bodies.contains("Reacted a message"));
    EXPECT_FALSE(bodies.contains(QString(QChar(0xFFFC))));
    for (const QString &body : bodies)
        EXPECT_FALSE(body.isEmpty());
}

TEST(DontGhostScanner, BusyDatabaseFailsTheReadInsteadOfEndingItShort)
{
    Home home;
    ChatDbBuilder::Options options;
    // With a write-ahead log a reader could go on beside the writer. The rollback journal makes
    // the exclusive lock below shut readers out.
    options.walJournal = false;
    ChatDbBuilder db(home.paths.chatDatabase(), options);
    addScannedConversation(db, db.addDirectChat("+15550100001"), "dinner?", 2);
    db.exec("BEGIN EXCLUSIVE");
    db.exec("UPDATE message SET text = text");
    // The builder's connection holds the lock while the load runs on its own connection, so the
    // transaction must stay open across this call.
    const auto result = loadIMessage(home, false);
    db.exec("COMMIT");
    ASSERT_TRUE(result.error);
    // SQLite reads the schema while preparing a statement and already needs a shared lock for
    // that, so the failure shows up there and not in a step.
    EXPECT_EQ(result.error->kind, DontGhostError::Kind::SqlitePrepare);
    EXPECT_TRUE(result.error->userFacingText().startsWith("Could not scan Messages. "));
}

TEST(DontGhostScanner, StaleIdentityFilterKeepsOnePerPersonWithinSixtySeconds)
{
    // The handle contains the id, so two threads never share one here. Whatever the filters match
    // must have been matched by name.
    auto suggestion = [](qint64 id, const QString &name, const QDateTime &last) {
        DontGhostSuggestion s;
        s.threadID = id;
        s.displayName = name;
        s.handle = QStringLiteral("+1555010000%1").arg(id);
        s.lastMessageAt = last;
        return s;
    };
    const QDateTime last = daysAgo(3);
    struct Case {
        qint64 laterBySeconds;
        bool kept;
    };
    // Activity of the same person may be up to 60 seconds newer than the card: 60 keeps it, 61
    // drops it. Equal or older activity, such as 500 seconds earlier, never makes a card stale.
    for (const Case c : { Case { 60, true }, Case { 61, false }, Case { 0, true }, Case { -500, true } }) {
        // The key has to be the form contactIdentityKey returns for "Mom", or the filter would
        // find no activity and keep each card.
        const DontGhostScanner::ActivityMap activity { { "name:mom", last.addSecs(c.laterBySeconds) } };
        const auto kept = DontGhostScanner::suggestionsExcludingStaleIdentityActivity({ suggestion(1, "Mom", last) }, activity);
        EXPECT_EQ(kept.size(), c.kept ? 1 : 0) << c.laterBySeconds;
    }
    // Two threads of one person 30 seconds apart: both pass, the newer one stays.
    const auto merged = DontGhostScanner::deduplicateCrossPlatform(
        { suggestion(1, "Zoë", last), suggestion(2, "ZOE", last.addSecs(30)), suggestion(3, "Sam", last) });
    // Case and accent are folded, so both spellings count as one person. The gap of 30 seconds is
    // within the limit, which leaves the choice to the later time.
    EXPECT_EQ(suggestionNames(merged), QStringList({ "ZOE", "Sam" }));
    // Ten days against three: only the newer platform's card.
    DontGhostSuggestion whatsapp = suggestion(-5, "Pat", daysAgo(3));
    whatsapp.platform = Platform::WhatsApp;
    // The cards are seven days apart, far beyond 60 seconds, so the older one is already stale.
    const auto crossed = DontGhostScanner::deduplicateCrossPlatform({ suggestion(4, "Pat", daysAgo(10)), whatsapp });
    ASSERT_EQ(crossed.size(), 1);
    EXPECT_EQ(crossed.first().platform, Platform::WhatsApp);
}

TEST(DontGhostScanner, CanonicalHandlesIdentityKeysAndLabels)
{
    struct Canonical {
        QString handle;
        QString canonical;
    };
    // Eleven digits with a leading 1 shrink to ten, while nine digits stay as they are. The
    // WhatsApp id also contains an @ but is cut down to its number, unlike the e-mail address,
    // which is trimmed and lowercased. A text with neither digits nor @ has no canonical form.
    for (const Canonical &c : { Canonical { " +1 (555) 010-2030 ", "5550102030" },
             Canonical { "  Ann.Lee@Example.COM ", "ann.lee@example.com" },
             Canonical { "15550102030@s.whatsapp.net", "5550102030" }, Canonical { "Mom", "" },
             Canonical { "123456789", "123456789" } })
        EXPECT_EQ(DontGhostContactResolver::canonical(c.handle), c.canonical) << c.handle.toStdString();

    EXPECT_EQ(contactIdentityKey("Mom", "+15550102030"), "name:mom");
    EXPECT_EQ(contactIdentityKey("", "+15550102030"), "handle:5550102030");
    // A name with digits does not identify a person, even one that passes as a label: "Room 1234"
    // below is not a raw handle, yet "Room 12" falls back to the handle here.
    EXPECT_EQ(contactIdentityKey("Room 12", "+15550102030"), "handle:5550102030");
    EXPECT_EQ(contactIdentityKey(QString::fromUtf8("Zo\u00EB"), "a"), contactIdentityKey("ZOE", "b"));
    // A handle without a canonical form still gets a key, from its lowercased text.
    EXPECT_EQ(contactIdentityKey("", "Some Name"), "handle:some name");

    struct Label {
        QString label;
        bool raw;
    };
    // A leading plus, an @ or blank text marks a raw handle, and so do five digits: "Flat 12345"
    // is raw, "Room 1234" with four is not.
    for (const Label &l : { Label { "+44 20", true }, Label { "a@b.c", true }, Label { "  ", true },
             Label { "Flat 12345", true }, Label { "Jo", false }, Label { "Room 1234", false } })
        EXPECT_EQ(DontGhostScanner::looksLikeRawHandleLabel(l.label), l.raw) << l.label.toStdString();
}

TEST(DontGhostScanner, StableIDsAndUndecodableText)
{
    EXPECT_EQ(DontGhostScanner::stablePositiveID(""), 69346085);
    // Fixed numbers catch a changed hash. Comparing two calls, as done below for thread ids, would
    // pass for any function that repeats itself within a run.
    EXPECT_EQ(DontGhostScanner::stablePositiveID("abc"), 88168267);
    // Negative ids keep WhatsApp threads apart from Messages threads, which use positive chat row
    // ids.
    EXPECT_LT(DontGhostScanner::whatsAppThreadID("15550102030@s.whatsapp.net"), 0);
    EXPECT_EQ(DontGhostScanner::whatsAppThreadID("x@s.whatsapp.net"), DontGhostScanner::whatsAppThreadID("x@s.whatsapp.net"));

    EXPECT_FALSE(DontGhostScanner::looksUndecodable(""));
    // Two replacement characters in ten are enough to reject a text. Below, tab, newline and
    // carriage return do not count against it, while two other control characters in four do.
    EXPECT_TRUE(DontGhostScanner::looksUndecodable(QString::fromUtf8("abcdefgh\uFFFD\uFFFD")));
    EXPECT_FALSE(DontGhostScanner::looksUndecodable("a\tb\nc\rd normal text"));
    EXPECT_TRUE(DontGhostScanner::looksUndecodable(QString::fromUtf8("ab\u0085\u0001")));
}

// Gives each test a home with one contact and a running fake service. A test writes the cache,
// sets the replies and then calls load, which hands the scanner the service's socket path.
class DontGhostWhatsAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its service.
        ASSERT_TRUE(service.listen(home.dir.filePath("wa.sock"))) << service.errorString().toStdString();
        home.writeContacts({ { "5550100001", "Alice Smith" } });
    }

    static WhatsAppCacheBuilder::ThreadSpec thread(const QString &jid, std::optional<QString> name, bool group, const QDateTime &last)
    {
        WhatsAppCacheBuilder::ThreadSpec spec;
        spec.jid = jid;
        spec.displayName = name;
        spec.isGroup = group;
        spec.lastMessageAt = last;
        return spec;
    }

    static json page(const QList<std::pair<bool, QString>> &oldestFirst, double lastDaysAgo)
    {
        json messages = json::array();
        // Walks backwards, since the reply lists the newest message first. The last entry gets
        // lastDaysAgo and each earlier one is a day older: five entries with lastDaysAgo 2 lie 2,
        // 3, 4, 5 and 6 days back.
        for (qsizetype i = oldestFirst.size(); i-- > 0;) {
            const qint64 ts = daysAgo(lastDaysAgo + double(oldestFirst.size() - 1 - i)).toMSecsSinceEpoch();
            messages.push_back({ { "message_id", QStringLiteral("M%1").arg(i).toStdString() },
                { "from_me", oldestFirst[i].first }, { "ts", ts }, { "body", oldestFirst[i].second.toStdString() } });
        }
        return { { "messages", messages } };
    }

    static json owedPage(double lastDaysAgo)
    {
        // Ends with their message and holds no question mark, so the suggestion gets the general
        // unanswered reason instead of the one for an open question.
        return page({ { false, "hey" }, { true, "hi" }, { false, "how's it going" }, { true, "good" },
                         { false, "long message from them" } },
            lastDaysAgo);
    }

    DontGhostResult<QList<DontGhostSuggestion>> load(bool aiEnabled = false)
    {
        return offMainThread(
            [&] { return DontGhostScanner::loadWhatsAppCandidates(home.environment(service.socketPath()), aiEnabled); });
    }

    // Declared before the service, so it is destroyed after it and the directory of the socket
    // outlives the listener.
    Home home;
    FakeWhatsAppService service;
};

// Unlike a missing Messages database, a missing cache is a success with no candidates, and the
// service is not contacted.
TEST_F(DontGhostWhatsAppTest, NoCacheDatabaseMeansNoWhatsAppCandidates)
{
    const auto result = load();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result.value->isEmpty());
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(DontGhostWhatsAppTest, ThreadsNamesBusinessesAndTheOwedReason)
{
    {
        WhatsAppCacheBuilder cache(home.paths.whatsAppDatabase());
        cache.addThread(thread("15550100001@s.whatsapp.net", QStringLiteral("Thread name"), false, daysAgo(2)));
        // Neither a contact nor a thread name exists, so the full id becomes the display name.
        cache.addThread(thread("15550100002@s.whatsapp.net", std::nullopt, false, daysAgo(3)));
        cache.addThread(thread("15550100003@s.whatsapp.net", QStringLiteral("Shop"), false, daysAgo(1)));
        cache.addContact({ "15550100003@s.whatsapp.net", QStringLiteral("Corner Shop"), std::nullopt, true });
        cache.addThread(thread("group@g.us", QStringLiteral("Group"), true, daysAgo(1)));
    }
    service.setReply("getThread", FakeRpcReply::ok(owedPage(2)));
    const auto result = load();
    ASSERT_TRUE(result) << result.error->userFacingText().toStdString();
    ASSERT_EQ(result.value->size(), 2);
    const DontGhostSuggestion &alice = result.value->first();
    EXPECT_EQ(alice.displayName, "Alice Smith");
    EXPECT_EQ(alice.platform, Platform::WhatsApp);
    // The thread id is the negated hash of the id with "whatsapp:" in front.
    EXPECT_EQ(alice.threadID, -DontGhostScanner::stablePositiveID("whatsapp:15550100001@s.whatsapp.net"));
    EXPECT_EQ(alice.reason, "Latest WhatsApp message is from them and hasn't been answered.");
    EXPECT_EQ(alice.messages.size(), 5);
    EXPECT_EQ(alice.messages.last().body, "long message from them");
    EXPECT_EQ(result.value->at(1).displayName, "15550100002@s.whatsapp.net");
    // The business and the group cost no request.
    EXPECT_EQ(service.requests("getThread").size(), 2);
}

TEST_F(DontGhostWhatsAppTest, TranscriptKeepsTheNewest32UsableMessages)
{
    QList<std::pair<bool, QString>> many;
    for (int i = 0; i < 64; ++i)
        many.append({ i % 2 == 0, i == 63 ? QStringLiteral("newest") : QStringLiteral("msg %1").arg(i) });
    // Three of these five characters are replacement characters, so the second newest message is
    // unusable.
    many[62].second = QString::fromUtf8("\uFFFD\uFFFD\uFFFDxx");
    service.setReply("getThread", FakeRpcReply::ok(page(many, 2)));
    const auto messages = offMainThread([&] {
        return DontGhostScanner::loadWhatsAppMessages(
            home.environment(service.socketPath()), "t@s.whatsapp.net", "Thread", DontGhostContactResolver());
    });
    ASSERT_TRUE(messages);
    // Here unusable messages are dropped before the limit applies, unlike in the Messages
    // transcript. Of the 63 left, the newest 32 are msg 31 to msg 61 and "newest", which puts msg
    // 61 at index 30.
    ASSERT_EQ(messages.value->size(), 32);
    EXPECT_EQ(messages.value->last().body, "newest");
    EXPECT_EQ(messages.value->at(30).body, "msg 61");
    EXPECT_EQ(messages.value->last().senderName, QStringLiteral("Thread"));
    // Asking for 64, twice what is kept, leaves room for messages that get dropped.
    EXPECT_EQ(service.requests("getThread").first().params, json({ { "thread_jid", "t@s.whatsapp.net" }, { "limit", 64 } }));
}

TEST_F(DontGhostWhatsAppTest, AServiceThatStopsEndsTheHalfQuietlyAndABadReplySkipsOneThread)
{
    {
        WhatsAppCacheBuilder cache(home.paths.whatsAppDatabase());
        for (int i = 1; i <= 3; ++i)
            cache.addThread(thread(QStringLiteral("1555010001%1@s.whatsapp.net").arg(i), QStringLiteral("Person %1").arg(i),
                false, daysAgo(i)));
    }
    struct Case {
        const char *name;
        FakeRpcReply second;
        int found;
    };
    // A reply of the wrong shape costs only its own thread, so the first and third remain. A
    // closed or silent connection ends the loop, and only the first remains. In each case the load
    // still succeeds.
    const Case cases[] = {
        { "malformed reply", FakeRpcReply::raw("{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"messages\":7}}\n"), 2 },
        { "closes at once", FakeRpcReply::closeAtOnce(), 1 },
        { "stays silent", FakeRpcReply::neverAnswer(), 1 },
    };
    for (const Case &c : cases) {
        // The first two requests use up the queued replies and a third falls to the standing one.
        // Since each case makes at least two requests, nothing queued carries over to the next.
        service.enqueueReply("getThread", FakeRpcReply::ok(owedPage(2)));
        service.enqueueReply("getThread", c.second);
        service.setReply("getThread", FakeRpcReply::ok(owedPage(2)));
        const auto result = load();
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result.value->size(), c.found) << c.name;
    }
}

TEST(DontGhostHydration, UnchangedRowsComeBackAndMovedThreadsAreDropped)
{
    Home home;
    home.writeContacts({ { "5550100001", "Alice Smith" }, { "5550100002", "Bea" } });
    {
        ChatDbBuilder db(home.paths.chatDatabase());
        addScannedConversation(db, db.addDirectChat("+15550100001"), "dinner?", 2);
        const auto bea = db.addDirectChat("+15550100002");
        addScannedConversation(db, bea, "lunch?", 4);
        // Your reply moves the thread's last message from 4 days to 1 day back, while the last
        // inbound message stays the same. The stored last message key no longer fits, so the row
        // is dropped.
        db.addText(bea, "sure, noon", daysAgo(1), true);
    }
    auto row = [](qint64 id, const QString &name, const QString &handle, const QDateTime &last) {
        DontGhostCachedSuggestion r;
        r.threadID = id;
        r.displayName = name;
        r.handle = handle;
        r.lastInboundKey = DontGhostDateText::format(last);
        r.lastMessageKey = DontGhostDateText::format(last);
        r.reason = "stored reason";
        r.confidence = 0.9;
        r.draftText = "half typed";
        return r;
    };
    // The ids 1 and 2 rely on the builder numbering chats in the order they were added.
    const QList<DontGhostCachedSuggestion> rows
        = { row(1, "Alice Smith", "+15550100001", daysAgo(2)), row(2, "Bea", "+15550100002", daysAgo(4)) };
    const auto restored = offMainThread([&] { return DontGhostScanner::hydrate(home.environment(), rows); });
    ASSERT_TRUE(restored);
    ASSERT_EQ(restored.value->size(), 1);
    // Reason, confidence and draft come from the stored row. The messages are not part of it and
    // are read again from the database.
    const DontGhostSuggestion &alice = restored.value->first();
    EXPECT_EQ(alice.reason, "stored reason");
    EXPECT_DOUBLE_EQ(alice.confidence, 0.9);
    EXPECT_EQ(alice.draftText, "half typed");
    EXPECT_EQ(alice.status, QStringLiteral("Cached from last scan."));
    EXPECT_EQ(alice.messages.size(), 7);
}

} // namespace
} // namespace zarvo
