/*
 * Runs the reader of sent messages against real SQLite files and checks its pure helpers on their
 * own. Fixture tests fill a chat database under a temporary home, close it, then load from the
 * default path and compare texts, names, handles and dates, newest first. Failure tests pass a
 * path of their own or hold a lock, and expect an error kind in place of a partial list. The plain
 * tests cover the SQL text, the decoding of archived rich text, the splitting of handle lists and
 * the conversion of raw dates.
 */
#include "textingstyle/VadivozArireMessageReader.h"

#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "support/AttributedBodyWriter.h"
#include "support/ChatDbBuilder.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace zarvo;
using namespace zarvo::VadivozArireBuilder;

namespace {

const QDateTime kBase = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

// The caller supplies the length prefix along with the text, so a test can give a wrong or unusual
// length. The bytes appended here follow the text and must not end up in the decoded string.
QByteArray archived(const QByteArray &lengthAndText)
{
    return AttributedBodyWriter::header() + lengthAndText + QByteArrayLiteral("\x86\x84\x02iI\x01");
}

class ReaderTest : public ::testing::Test {
protected:
    // Members are built in this order: the home has to exist before the path is asked for, and the
    // path before the builder that opens it. Destruction runs in reverse, so the builder goes
    // before the home.
    TempHome home;
    QString dbPath = AppStoragePaths::messagesDatabasePath();
    ChatDbBuilder db { dbPath };
    SqliteDatabase::GuiThreadOpenAllowance allowance;

    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
    // calling test. The file is flushed and closed when it goes out of scope, before the reader
    // looks for it.
    void writeContacts(const QByteArray &json)
    {
        QDir().mkpath(AppStoragePaths::orrinDataFolder());
        QFile file(AppStoragePaths::orrinDataFolder() + QStringLiteral("/contacts-cache.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // Closes the builder first, so all messages must be added before this call. A failed load is
    // reported with EXPECT, since ASSERT cannot be used in a function that returns a value, and
    // the caller then gets an empty list.
    QList<VoiceMessage> read(int limit = 10000)
    {
        db.close();
        auto result = loadRecentOutboundMessages(limit);
        EXPECT_TRUE(result.ok()) << (result.error ? result.error->payload.toStdString() : "");
        return result.value.value_or(QList<VoiceMessage>());
    }
};

} // namespace

TEST(VadivozArireStatementTest, IsTheFixedTwentyLineText)
{
    const QString text = QString::fromUtf8(kRecentOutboundStatement.data(), qsizetype(kRecentOutboundStatement.size()));
    // The exact size catches edits that the sampled lines below would miss. Indices are
    // zero-based, so lines[5] is the sixth line; its ', ' separator is what splitHandles later
    // takes apart.
    EXPECT_EQ(kRecentOutboundStatement.size(), 555u);
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[5], QStringLiteral("       GROUP_CONCAT(h.id, ', '),"));
    EXPECT_EQ(lines[14], QStringLiteral("    (m.text IS NOT NULL AND length(trim(m.text)) > 0)"));
    EXPECT_EQ(lines[19], QStringLiteral("LIMIT ?"));
    for (const QString &line : lines)
        EXPECT_FALSE(line.endsWith(QLatin1Char(' '))) << line.toStdString();
}

TEST_F(ReaderTest, ReadsSentMessagesNewestFirstWithTheirConversation)
{
    // The cache key is bare digits while the chat's handle has a country code and spaces, so the
    // name "Coach" is found only if both are brought to one form.
    writeContacts(R"({"handles": {"5550102000": "Coach"}})");
    const auto direct = db.addDirectChat(QStringLiteral("+1 555 010 2000"));
    const auto named = db.addGroupChat(
        { QStringLiteral("a@example.com"), QStringLiteral("b@example.com") }, QStringLiteral("  Book Club  "));
    db.addText(direct, QStringLiteral("  on my way \n"), kBase, true);
    db.addText(direct, QStringLiteral("from them"), kBase.addSecs(10), false);
    db.addText(named, QStringLiteral("see you all"), kBase.addSecs(20), true);

    const QList<VoiceMessage> messages = read();
    // The received message is dropped, leaving two of three. Outer white space is trimmed from
    // message texts and from the group's name.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].text, QStringLiteral("see you all"));
    EXPECT_EQ(messages[0].displayName, QStringLiteral("Book Club"));
    EXPECT_EQ(messages[0].participantCount, 2);
    EXPECT_EQ(messages[0].chatID, named.rowId);
    EXPECT_EQ(messages[1].text, QStringLiteral("on my way"));
    EXPECT_EQ(messages[1].displayName, QStringLiteral("Coach"));
    EXPECT_EQ(messages[1].participantHandles, QStringList { QStringLiteral("+1 555 010 2000") });
    EXPECT_EQ(messages[1].participantCount, 1);
    // The stored date has to come back as seconds since 1970, whatever unit the database column
    // uses.
    EXPECT_DOUBLE_EQ(messages[1].date, double(kBase.toSecsSinceEpoch()));
}

TEST_F(ReaderTest, FallsBackToTheRichTextOnlyWhenTheTextIsNullOrEmpty)
{
    const auto chat = db.addDirectChat(QStringLiteral("friend@example.com"));
    ChatDbBuilder::MessageSpec fromBody;
    fromBody.fromMe = true;
    fromBody.text = std::nullopt;
    fromBody.rawAttributedBody = archived(QByteArrayLiteral("\x05hello"));
    fromBody.date = kBase;
    db.addMessage(chat, fromBody);

    // Text of only spaces is neither null nor empty, so its body is not consulted and the row is
    // dropped, although "other" would decode.
    ChatDbBuilder::MessageSpec spacesWithBody = fromBody;
    spacesWithBody.text = QStringLiteral("   ");
    spacesWithBody.rawAttributedBody = archived(QByteArrayLiteral("\x05other"));
    spacesWithBody.date = kBase.addSecs(1);
    db.addMessage(chat, spacesWithBody);

    // The text is null here too, copied from the first spec, but the body lacks the byte pair the
    // decoder looks for. With nothing to show, the row is skipped without failing the load.
    ChatDbBuilder::MessageSpec noPair = fromBody;
    noPair.rawAttributedBody = QByteArrayLiteral("streamtyped NSString \x05hello");
    noPair.date = kBase.addSecs(2);
    db.addMessage(chat, noPair);

    const QList<VoiceMessage> messages = read();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("hello"));
}

TEST_F(ReaderTest, ConversationWithoutHandlesIsNamedByItsChatID)
{
    ChatDbBuilder::ChatSpec memberless;
    memberless.identifier = QStringLiteral("chat-without-members");
    const auto chat = db.addChat(memberless);
    db.addText(chat, QStringLiteral("note to self"), kBase, true);

    const QList<VoiceMessage> messages = read();
    ASSERT_EQ(messages.size(), 1);
    // The count has a floor of 1 even though the handle list is empty, so it can't be taken as the
    // size of that list.
    EXPECT_EQ(messages[0].participantCount, 1);
    EXPECT_TRUE(messages[0].participantHandles.isEmpty());
    EXPECT_EQ(messages[0].displayName, QStringLiteral("Conversation ") + QString::number(chat.rowId));
}

TEST_F(ReaderTest, LimitKeepsTheNewestRows)
{
    const auto chat = db.addDirectChat(QStringLiteral("friend@example.com"));
    db.begin();
    for (int i = 0; i < 12; ++i)
        db.addText(chat, QStringLiteral("message %1").arg(i), kBase.addSecs(i * 60), true);
    // The commit has to come before read(), which closes the builder. Of messages 0 to 11, a limit
    // of 5 keeps 11 down to 7.
    db.commit();
    const QList<VoiceMessage> messages = read(5);
    ASSERT_EQ(messages.size(), 5);
    EXPECT_EQ(messages.front().text, QStringLiteral("message 11"));
    EXPECT_EQ(messages.back().text, QStringLiteral("message 7"));
}

TEST_F(ReaderTest, MissingDatabaseAndForeignSchemaFail)
{
    db.close();
    const QString elsewhere = home.file(QStringLiteral("nowhere/chat.db"));
    auto missing = loadRecentOutboundMessages(elsewhere, 10);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->kind, VadivozArireError::Kind::ChatDbMissing);
    // For a missing file the payload is the path itself, not a message from SQLite.
    EXPECT_EQ(missing.error->payload, elsewhere);

    const QString other = home.file(QStringLiteral("other.db"));
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &raw), SQLITE_OK);
    // A valid database whose message table lacks the queried columns: opening works, and the
    // failure comes when the statement is prepared.
    sqlite3_exec(raw, "CREATE TABLE message (ROWID INTEGER PRIMARY KEY)", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    auto foreign = loadRecentOutboundMessages(other, 10);
    ASSERT_TRUE(foreign.error);
    EXPECT_EQ(foreign.error->kind, VadivozArireError::Kind::SqlitePrepare);
    EXPECT_FALSE(foreign.error->payload.isEmpty());

    const QString notADatabase = home.file(QStringLiteral("garbage.db"));
    QFile garbage(notADatabase);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // These bytes are no SQLite header. The test leaves the exact kind open and asks only that an
    // existing file is not reported as missing.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    auto unreadable = loadRecentOutboundMessages(notADatabase, 10);
    ASSERT_TRUE(unreadable.error);
    EXPECT_NE(unreadable.error->kind, VadivozArireError::Kind::ChatDbMissing);
}

TEST_F(ReaderTest, DatabaseLockedThroughTheRetryFailsInsteadOfReturningPart)
{
    const auto chat = db.addDirectChat(QStringLiteral("friend@example.com"));
    db.addText(chat, QStringLiteral("hello there"), kBase, true);
    // Leaving WAL mode needs the database to itself, so the builder's connection must be gone
    // before the writer changes the journal mode. In WAL mode a writer would not block readers.
    db.close();

    // A writer holding an exclusive lock in rollback-journal mode keeps every reader out.
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.toUtf8().constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE; UPDATE message SET text = text", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Called directly because read() would record the expected error as a test failure. Preparing
    // the statement has to read the schema, which the lock prevents, hence the SqlitePrepare kind.
    auto locked = loadRecentOutboundMessages(10);
    // The lock is released before the assertions, so a failing one can't leave the connection
    // open. The second load then shows that the error came from the lock alone.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    ASSERT_TRUE(locked.error);
    EXPECT_EQ(locked.error->kind, VadivozArireError::Kind::SqlitePrepare);

    auto after = loadRecentOutboundMessages(10);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.value->size(), 1);
}

TEST(VadivozArireAttributedBodyTest, DecodesTheLengthForms)
{
    const QByteArray long300(300, 'a');
    struct Case {
        const char *name;
        QByteArray blob;
        std::optional<QString> expected;
    };
    // Lengths are little-endian: 0x2c 0x01 is 44 + 256 = 300. "abc" is a separate literal because
    // its letters are hex digits and would be read into the escape before it. The two cut-off rows
    // omit the bytes archived() appends, as those could stand in for the missing ones. Text of
    // only controls decodes to an empty string, which differs from no result.
    const std::vector<Case> cases = {
        { "one-byte length", archived(QByteArrayLiteral("\x05hello")), QStringLiteral("hello") },
        { "16-bit length", archived(QByteArrayLiteral("\x81\x2c\x01") + long300), QString::fromLatin1(long300) },
        { "32-bit length", archived(QByteArrayLiteral("\x82\x03\x00\x00\x00") + "abc"), QStringLiteral("abc") },
        { "marker 0x00", archived(QByteArrayLiteral("\x00hello")), std::nullopt },
        { "marker 0x80", archived(QByteArrayLiteral("\x80hello")), std::nullopt },
        { "marker 0x83", archived(QByteArrayLiteral("\x83hello")), std::nullopt },
        { "length past the end", AttributedBodyWriter::header() + QByteArrayLiteral("\x09hi"), std::nullopt },
        { "16-bit length cut", AttributedBodyWriter::header() + QByteArrayLiteral("\x81\x2c"), std::nullopt },
        { "invalid UTF-8", archived(QByteArrayLiteral("\x02\xc3\x28")), std::nullopt },
        { "no class name", QByteArrayLiteral("streamtyped\x01\x2b\x05hello"), std::nullopt },
        { "no pair after the class name", QByteArrayLiteral("\x01\x2bNSString\x05hello"), std::nullopt },
        { "controls trimmed, tab and line feed kept", archived(QByteArrayLiteral("\x07\x01 hi\t\n\x1f")),
            QStringLiteral(" hi\t\n") },
        { "only controls", archived(QByteArrayLiteral("\x02\x01\x1f")), QString() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeAttributedBody(c.blob), c.expected) << c.name;
    EXPECT_EQ(decodeAttributedBody(std::nullopt), std::nullopt);
    EXPECT_EQ(decodeAttributedBody(QByteArray()), std::nullopt);
}

TEST(VadivozArireReaderRulesTest, SplitsHandleLists)
{
    EXPECT_EQ(splitHandles(QStringLiteral(" +15550100 , ,, +15550101 ")),
        (QStringList { QStringLiteral("+15550100"), QStringLiteral("+15550101") }));
    EXPECT_TRUE(splitHandles(std::nullopt).isEmpty());
    EXPECT_TRUE(splitHandles(QStringLiteral("   ")).isEmpty());
    EXPECT_EQ(splitHandles(QStringLiteral("a,a")).size(), 2);
}

TEST(VadivozArireReaderRulesTest, DatesByMagnitude)
{
    // Magnitude picks the unit. Up to 100000000 either side of zero the value is returned as it
    // is; above that, up to 10000000000000, it counts as seconds and gets the offset 978307200.
    EXPECT_DOUBLE_EQ(messageDate(100000000), 100000000.0);
    EXPECT_DOUBLE_EQ(messageDate(-100000000), -100000000.0);
    EXPECT_DOUBLE_EQ(messageDate(100000001), 100000001.0 + 978307200.0);
    EXPECT_DOUBLE_EQ(messageDate(10000000000000), 10000000000000.0 + 978307200.0);
    // One past the upper bound the value is taken as nanoseconds and divided by 1e9 before the
    // offset is added, so 10000000000001 becomes 10000.000000001 seconds.
    EXPECT_DOUBLE_EQ(messageDate(10000000000001), 10000.000000001 + 978307200.0);
    EXPECT_DOUBLE_EQ(messageDate(794000000000000000), 794000000.0 + 978307200.0);
}
