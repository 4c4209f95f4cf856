/*
 * Runs the scanner against real SQLite files laid out like the Messages database, together with
 * the contacts file that supplies names. Each database test writes its rows inside an inner block,
 * so the builder is gone before the scanner opens the same path. The tests go from the list of
 * people, through the messages of one chat and their dates, to the sample taken for a report and
 * the errors raised when the file is missing or unusable. The last test covers the contact
 * resolver on its own.
 */
#include "labs/eq/EQScanner.h"

#include "EQFixture.h"
#include "core/SqliteDatabase.h"
#include "labs/eq/EQContactResolver.h"
#include "support/ChatDbBuilder.h"
#include "support/SqliteFixtureDb.h"

#include <functional>

namespace zarvo {
namespace {

using namespace eqtest;
using Spec = ChatDbBuilder::MessageSpec;

// `count` alternating texts in the chat, the newest `lastDaysAgo` old, an hour apart.
void addTexts(ChatDbBuilder &db, const ChatDbBuilder::ChatRef &chat, int count, double lastDaysAgo,
    const QString &stem = QStringLiteral("msg"))
{
    // Text count - 1 is the newest; each lower number is an hour older. With 8 texts and
    // lastDaysAgo 1, "msg 7" is one day old and "msg 0" seven hours older. Odd numbers are the
    // user's own.
    for (int i = 0; i < count; ++i)
        db.addText(chat, QStringLiteral("%1 %2").arg(stem).arg(i),
            daysAgo(lastDaysAgo).addSecs(-3600 * (count - 1 - i)), i % 2 == 1);
}

// One message row: `text` in the text column, the rich body as `configure` sets it.
Spec message(std::optional<QString> text, const QDateTime &date, const std::function<void(Spec &)> &configure = {})
{
    Spec spec;
    spec.text = std::move(text);
    spec.date = date;
    // Runs last, so it can override the text and date set above as well as the body.
    if (configure)
        configure(spec);
    return spec;
}

QStringList namesOf(const QList<EQPerson> &people)
{
    QStringList names;
    for (const EQPerson &p : people)
        names.append(p.displayName);
    return names;
}

QStringList bodiesOf(const QList<EQMessage> &messages)
{
    QStringList bodies;
    for (const EQMessage &m : messages)
        bodies.append(m.body);
    return bodies;
}

// GoogleTest builds a new fixture object for each test, so each starts with its own Home. The
// allowance is declared first and therefore outlives home.
class EQScannerTest : public ::testing::Test {
protected:
    SqliteDatabase::GuiThreadOpenAllowance allowance; // these tests call the blocking reader directly
    Home home;
};

TEST_F(EQScannerTest, PeopleAreOneToOneThreadsWithEightReadableMessagesNamedAndDeduplicated)
{
    // Contact keys are in canonical form, the last ten digits of a phone number or a lowercase
    // address, and handles are reduced to the same form before the lookup.
    home.writeContacts({ { "5550100001", "Alice Smith" }, { "carol@example.com", "  " } });
    {
        ChatDbBuilder db(home.paths.chatDatabase);
        db.begin();
        // Eight readable messages is the least that gets a thread listed; the next chat, with
        // seven, shows the other side of the limit.
        addTexts(db, db.addDirectChat("+15550100001"), 8, 1); // named from the contacts file
        addTexts(db, db.addDirectChat("+15550100002"), 7, 0.5); // 7 readable: left out
        const auto bob = db.addDirectChat("bob@example.com", "iMessage", QStringLiteral("  Bobby "));
        addTexts(db, bob, 9, 2);
        // Two unreadable rows do not count: blank text without a rich body, and no text at all.
        db.addMessage(bob, message(QStringLiteral("   "), daysAgo(0.1), [](Spec &s) { s.withAttributedBody = false; }));
        db.addMessage(bob, message(std::nullopt, daysAgo(0.1), [](Spec &s) { s.withAttributedBody = false; }));
        addTexts(db, db.addGroupChat({ "+15550100003", "+15550100004" }), 12, 0.2); // a group never appears
        // The same handle on iMessage and SMS: the chat with the newer message wins.
        addTexts(db, db.addDirectChat("+15550100005", "SMS"), 10, 3, "sms");
        addTexts(db, db.addDirectChat("+15550100005", "iMessage"), 10, 4, "imessage");
        // An e-mail handle whose contact name is blank shows the trimmed handle.
        addTexts(db, db.addDirectChat("Carol@Example.com"), 8, 5);
        db.commit();
    }
    const EQResult<QList<EQPerson>> people = EQScanner::loadPeople(home.paths, 80);
    ASSERT_TRUE(people) << people.error->userFacingText().toStdString();
    // The order is newest message first: 1, 2, 3 and 5 days ago. Bobby's unreadable rows are only
    // 0.1 days old, so he would stand before Alice if they counted towards the date.
    EXPECT_EQ(namesOf(*people.value), QStringList({ "Alice Smith", "Bobby", "+15550100005", "Carol@Example.com" }));
    const EQPerson &alice = people.value->at(0);
    EXPECT_EQ(alice.handle, "+15550100001");
    EXPECT_EQ(alice.messageCount, 8);
    EXPECT_EQ(alice.lastMessageAt, daysAgo(1));
    // Nine, not eleven: the two unreadable rows are left out of the count too.
    EXPECT_EQ(people.value->at(1).messageCount, 9);

    // Rows skipped for a repeated handle still count against the limit.
    const EQResult<QList<EQPerson>> two = EQScanner::loadPeople(home.paths, 4);
    ASSERT_TRUE(two);
    // The four rows taken are Alice, Bobby and both chats of +15550100005, whose second is
    // skipped, so three people remain and Carol is not reached. The seven-message chat and the
    // group are newer than these yet use up none of the limit, so they are excluded before it
    // applies.
    EXPECT_EQ(namesOf(*two.value), QStringList({ "Alice Smith", "Bobby", "+15550100005" }));
}

TEST_F(EQScannerTest, MessagesAreReadableTextsOrRichBodiesOldestFirst)
{
    qint64 chatID = 0;
    {
        ChatDbBuilder db(home.paths.chatDatabase);
        const auto chat = db.addDirectChat("+15550100001");
        chatID = chat.rowId;
        // The surrounding spaces are expected to be trimmed from the body.
        db.addText(chat, "  first  ", daysAgo(10), false);
        // Text only in the rich body, in the one-byte and the 0x81 length forms.
        db.addMessage(chat, message(std::nullopt, daysAgo(9), [](Spec &s) { s.bodyText = QStringLiteral("hello"); }));
        db.addMessage(chat,
            message(std::nullopt, daysAgo(8), [](Spec &s) {
                s.bodyText = QStringLiteral("howdy");
                s.lengthForm = AttributedBodyWriter::LengthForm::TwoBytes;
            }));
        // Blank text beside a rich body: counted readable by the query, dropped by the reader.
        db.addMessage(chat, message(QStringLiteral(" \n "), daysAgo(7), [](Spec &s) { s.bodyText = QStringLiteral("hidden"); }));
        // An undecodable rich body: dropped.
        db.addMessage(chat, message(std::nullopt, daysAgo(6), [](Spec &s) { s.rawAttributedBody = QByteArray("garbage"); }));
        db.addText(chat, "mine", daysAgo(5), true);
        db.addText(chat, "last", daysAgo(4), false);
        db.addText(db.addDirectChat("+15550100002"), "other chat", daysAgo(1), false);
    }
    // With neither a maximum nor a start date, the whole chat is read. Seven rows were written to
    // it and five come back.
    const EQResult<QList<EQMessage>> all = EQScanner::loadMessages(home.paths, chatID, std::nullopt, std::nullopt);
    ASSERT_TRUE(all) << all.error->userFacingText().toStdString();
    EXPECT_EQ(bodiesOf(*all.value), QStringList({ "first", "hello", "howdy", "mine", "last" }));
    EXPECT_TRUE(all.value->at(3).fromMe);
    EXPECT_FALSE(all.value->at(4).fromMe);
    EXPECT_EQ(all.value->at(4).sentAt, daysAgo(4));

    // The limit picks from the newest end, but the result still runs oldest first.
    const auto newest = EQScanner::loadMessages(home.paths, chatID, 2, std::nullopt);
    ASSERT_TRUE(newest);
    EXPECT_EQ(bodiesOf(*newest.value), QStringList({ "mine", "last" }));
    // The start falls between "hello" at 9 days and "howdy" at 8, so the first two messages drop
    // out.
    const auto since = EQScanner::loadMessages(home.paths, chatID, std::nullopt, daysAgo(8.5));
    ASSERT_TRUE(since);
    EXPECT_EQ(bodiesOf(*since.value), QStringList({ "howdy", "mine", "last" }));
}

TEST_F(EQScannerTest, DatesOfEveryStoredUnitReadAsTheSameMoment)
{
    const QDateTime moment(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // 978307200 is the number of seconds from 1970 to the start of 2001 in UTC. For this moment
    // the sum is 1741064767 - 978307200 = 762757567.
    const qint64 seconds2001 = moment.toSecsSinceEpoch() - 978307200;
    struct Case {
        const char *name;
        qint64 raw;
        QDateTime expected;
    };
    // The unit is told from the size of the number. 762757567 counts as seconds since 2001, while
    // 99999999 is small enough to be taken as seconds since 1970 and lands in March 1973.
    const Case cases[] = {
        { "nanoseconds since 2001", seconds2001 * 1000000000LL, moment },
        { "seconds since 2001", seconds2001, moment },
        { "seconds since 1970 (small values)", 99999999, QDateTime::fromSecsSinceEpoch(99999999, Qt::UTC) },
    };
    qint64 chatID = 0;
    {
        ChatDbBuilder db(home.paths.chatDatabase);
        const auto chat = db.addDirectChat("+15550100001");
        chatID = chat.rowId;
        for (const Case &c : cases)
            db.addMessage(chat, message(QString::fromLatin1(c.name), kNow, [&c](Spec &s) { s.rawDate = c.raw; }));
    }
    const auto messages = EQScanner::loadMessages(home.paths, chatID, std::nullopt, std::nullopt);
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages.value->size(), 3);
    // The stored dates decide the order of the rows, so each is matched to its case by its body
    // instead of its position.
    for (const EQMessage &m : *messages.value) {
        for (const Case &c : cases) {
            if (m.body == QLatin1String(c.name)) {
                EXPECT_EQ(m.sentAt, c.expected) << c.name;
            }
        }
    }
}

TEST_F(EQScannerTest, ContextSamplesByDepth)
{
    qint64 busy = 0;
    qint64 silent = 0;
    {
        ChatDbBuilder db(home.paths.chatDatabase);
        db.begin();
        const auto a = db.addDirectChat("+15550100001");
        busy = a.rowId;
        addTexts(db, a, 100, 1);
        const auto b = db.addDirectChat("+15550100002");
        silent = b.rowId;
        addTexts(db, b, 30, 400);
        db.commit();
    }
    const auto recent = EQScanner::loadContextMessages(home.paths, busy, EQContextDepth::Recent, kNow);
    ASSERT_TRUE(recent);
    // The first message is still "msg 0", so the 80 are a sample across the 100; a plain cut to
    // the newest 80 would begin at "msg 20".
    ASSERT_EQ(recent.value->size(), 80);
    EXPECT_EQ(recent.value->first().body, "msg 0");
    EXPECT_EQ(recent.value->last().body, "msg 99");
    EXPECT_EQ(EQScanner::loadContextMessages(home.paths, busy, EQContextDepth::ThreadArc, kNow).value->size(), 100);

    // The newest message in this chat is 400 days old, so the past year holds none. An empty
    // result is a success with an empty list, not an error. The thread arc below finds all 30,
    // which shows that the date bound alone left them out.
    const auto pastYear = EQScanner::loadContextMessages(home.paths, silent, EQContextDepth::PastYear, kNow);
    ASSERT_TRUE(pastYear);
    EXPECT_TRUE(pastYear.value->isEmpty());
    EXPECT_EQ(EQScanner::loadContextMessages(home.paths, silent, EQContextDepth::ThreadArc, kNow).value->size(), 30);
    EXPECT_EQ(EQScanner::pastYearStart(kNow), QDateTime(QDate(2025, 5, 1), QTime(12, 0), Qt::UTC));
}

TEST_F(EQScannerTest, DatabaseFailuresRaiseTheirErrors)
{
    // Nothing has been written to the database path yet, so both calls report the missing file.
    EXPECT_EQ(EQScanner::loadPeople(home.paths, 80).error, EQError::chatDbMissing());
    EXPECT_EQ(EQScanner::loadMessages(home.paths, 1, 8, std::nullopt).error, EQError::chatDbMissing());

    // A database without the Messages tables cannot prepare the statements.
    {
        SqliteFixtureDb db(home.paths.chatDatabase);
        db.exec("CREATE TABLE unrelated (x INTEGER)");
    }
    const auto people = EQScanner::loadPeople(home.paths, 80);
    ASSERT_TRUE(people.error);
    EXPECT_EQ(people.error->kind, EQError::Kind::SqlitePrepare);
    // The user's text ends with SQLite's own message, which names the first table it could not
    // find.
    EXPECT_EQ(people.error->userFacingText(), "Could not scan Messages. no such table: message");
    EXPECT_EQ(EQScanner::loadMessages(home.paths, 1, 8, std::nullopt).error->kind, EQError::Kind::SqlitePrepare);

    // A file that is not a database at all.
    writeFile(home.paths.chatDatabase, QByteArray(4096, 'x'));
    // SQLite may put off reading the header until the first statement, so the failure can surface
    // at open or at prepare; either kind is accepted, and the message identifies the cause.
    const auto garbage = EQScanner::loadPeople(home.paths, 80);
    ASSERT_TRUE(garbage.error);
    EXPECT_TRUE(garbage.error->kind == EQError::Kind::SqlitePrepare || garbage.error->kind == EQError::Kind::SqliteOpen);
    EXPECT_TRUE(garbage.error->message.contains("not a database")) << garbage.error->message.toStdString();
}

TEST(EQContactResolver, CanonicalFormsAndOddFiles)
{
    // A phone number loses its punctuation and keeps its last ten digits: +44 20 7946 0958 has
    // twelve and becomes 2079460958. Shorter numbers stay whole. An address is trimmed and
    // lowercased, and blank input gives an empty string.
    const std::pair<QString, QString> forms[] = {
        { " +1 (555) 010-0001 ", "5550100001" },
        { "5550100001", "5550100001" },
        { "+44 20 7946 0958", "2079460958" },
        { "12345", "12345" },
        { " Bob@Example.COM\n", "bob@example.com" },
        { "   ", "" },
    };
    for (const auto &[handle, canonical] : forms)
        EXPECT_EQ(EQContactResolver::canonical(handle), canonical) << handle.toStdString();

    Home home;
    home.writeContacts({ { "5550100001", " Alice " }, { "bob@example.com", "Bob" } });
    const EQContactResolver resolver = EQContactResolver::load(home.paths.contactsCache);
    // The stored name " Alice " comes back trimmed. An unknown handle gives no value, which leaves
    // the caller to choose a fallback.
    EXPECT_EQ(resolver.resolve("+1 555 010 0001"), "Alice");
    EXPECT_EQ(resolver.resolve("BOB@example.com"), "Bob");
    EXPECT_EQ(resolver.resolve("+15550100009"), std::nullopt);

    // Each of these loads as an empty resolver instead of failing. In the last one a single value
    // that is not a string discards the whole file, including the valid entry for Alice.
    const QByteArray odd[] = {
        "not json",
        "[1, 2]",
        "{\"other\": {}}",
        "{\"handles\": [\"5550100001\"]}",
        "{\"handles\": {\"5550100001\": \"Alice\", \"5550100002\": 7}}",
    };
    for (const QByteArray &bytes : odd) {
        writeFile(home.paths.contactsCache, bytes);
        EXPECT_TRUE(EQContactResolver::load(home.paths.contactsCache).isEmpty()) << bytes.toStdString();
    }
    EXPECT_TRUE(EQContactResolver::load(home.dir.filePath("missing.json")).isEmpty());
}

} // namespace
} // namespace zarvo
