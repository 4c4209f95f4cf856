/*
 * Builds small chat databases in a temporary home and checks what the list reader and the page
 * loader make of them. A test lays down chats and messages through the builder, closes it, and
 * then calls the static read functions, which find the database by its storage path and not
 * through an argument. The temporary home therefore has to exist before the builder is made, and
 * the builder has to be closed before the first read. Expected rows are named by chat row id, so
 * comparing id lists checks which chats are returned and also their order.
 */
#include "conversations/IMessageListReader.h"
#include "conversations/ConversationPageLoader.h"
#include "conversations/IMessageListStatements.h"
#include "core/AppStoragePaths.h"
#include "core/AppleDate.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

using namespace zarvo;

namespace {

// An instant the given number of seconds after midnight UTC on 1 March 2026. The tests rely on the
// offsets alone: listAt(40) is newer than listAt(30), whatever the base day is.
QDateTime listAt(qint64 seconds)
{
    return QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC).addSecs(seconds);
}

// The defaults describe an incoming message that has been read, so it adds nothing to an unread
// count unless a test passes isRead as false. A text of std::nullopt means no text at all, which
// is a different case from an empty or blank string.
ChatDbBuilder::MessageSpec listMessage(const QDateTime &date,
    std::optional<QString> text = QStringLiteral("hi"), bool fromMe = false, bool isRead = true)
{
    ChatDbBuilder::MessageSpec spec;
    spec.date = date;
    spec.text = text;
    spec.fromMe = fromMe;
    spec.isRead = isRead;
    return spec;
}

// Keeps the order of the threads, so a comparison with an expected list also fails when the right
// chats come back in the wrong order.
QStringList threadIds(const QList<RecentComposeThread> &threads)
{
    QStringList out;
    for (const RecentComposeThread &t : threads)
        out.append(t.id);
    return out;
}

// Spells the thread id the way the reader does: the chat with row id 7 becomes "imessage-7".
QString chatId(const ChatDbBuilder::ChatRef &chat)
{
    return QStringLiteral("imessage-") + QString::number(chat.rowId);
}

// Writes the contact names into the temporary home, so it has to run after TempHome is made and
// before the first read that resolves a name. ASSERT_TRUE returns from this helper alone, which is
// why it is void; the calling test goes on after such a failure and is then marked as failed.
void writeListContacts(const TempHome &home, const QByteArray &json)
{
    QDir().mkpath(home.file(QStringLiteral(".orrin-mcp")));
    QFile file(home.file(QStringLiteral(".orrin-mcp/contacts-cache.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
}

} // namespace

// One instant is stored in three units, and the reader has to tell the unit from the size of the
// integer. 6 May 2024 is 736672089 as seconds since 2001, above the 10^8 limit, while 6 May 1972
// is 73984089 as seconds since 1970, below it. The nanosecond value is larger than both by many
// orders of magnitude.
TEST(IMessageListReader, ReadsEachDateMagnitudeToTheSameTime)
{
    // Lives to the end of the test and so spans the reads below, which are called from the test's
    // own thread.
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    // Seconds since 1970 are only told apart up to 10^8, that is early 1973.
    struct Case {
        ChatDbBuilder::DateUnit unit;
        QDateTime when;
        const char *name;
    } cases[] = {
        { ChatDbBuilder::DateUnit::NanosecondsSince2001,
            QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 250), Qt::UTC), "nanoseconds since 2001" },
        { ChatDbBuilder::DateUnit::SecondsSince2001, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC),
            "seconds since 2001" },
        { ChatDbBuilder::DateUnit::SecondsSince1970, QDateTime(QDate(1972, 5, 6), QTime(7, 8, 9), Qt::UTC),
            "seconds since 1970" },
    };
    // Each unit gets its own home and database, because the unit is an option of the whole builder
    // and not of a single message.
    for (const Case &c : cases) {
        const QDateTime &when = c.when;
        TempHome home;
        ChatDbBuilder::Options options;
        options.dateUnit = c.unit;
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath(), options);
        const auto chat = db.addDirectChat(QStringLiteral("+15550001111"));
        // The earlier message is incoming and the newest one is the user's own. A reader that took
        // the date or the direction from the wrong row would fail on one of the two checks below.
        db.addMessage(chat, listMessage(when.addSecs(-60)));
        db.addMessage(chat, listMessage(when, QStringLiteral("yo"), true));
        const auto group
            = db.addGroupChat({ QStringLiteral("a@example.com"), QStringLiteral("b@example.com") });
        db.addMessage(group, listMessage(when));
        db.close();

        const ChatDbListRead oneToOne = IMessageListReader::loadIMessage(10);
        // The size is asserted rather than expected because the next lines index rows[0], which
        // would be out of range on an empty result.
        ASSERT_EQ(oneToOne.rows.size(), 1) << c.name;
        EXPECT_EQ(oneToOne.rows[0].thread.lastMessageDate, when) << c.name;
        // The raw date stays in the unit of the database and is not normalised, so it can be
        // compared with the stored column again when it serves as a cursor.
        EXPECT_EQ(oneToOne.rows[0].rawLastDate, ChatDbBuilder::storedDate(when, c.unit)) << c.name;
        EXPECT_TRUE(oneToOne.rows[0].thread.lastMessageFromMe) << c.name;
        const ChatDbListRead groups = IMessageListReader::loadIMessageGroups(10);
        ASSERT_EQ(groups.rows.size(), 1) << c.name;
        EXPECT_EQ(groups.rows[0].thread.lastMessageDate, when) << c.name;
    }
}

// Chats with the same person are folded into one thread and the chat with the newest message
// stands for it. Phone twins differ by service; the mail twins differ by service and also by
// letter case.
TEST(IMessageListReader, OneToOneRecordsTwinsAndContactNames)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    // The contact key has no country prefix, yet it has to match the handle +15550001111.
    writeListContacts(home, R"({"handles":{"5550001111":"Sam Carter"}})");
    ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
    const auto imessage
        = db.addDirectChat(QStringLiteral("+15550001111"), QStringLiteral("iMessage"), QStringLiteral("Sam"));
    const auto sms = db.addDirectChat(QStringLiteral("+15550001111"), QStringLiteral("SMS"));
    const auto mail = db.addDirectChat(QStringLiteral("Pat@Example.com"));
    const auto mailLower = db.addDirectChat(QStringLiteral("pat@example.com"), QStringLiteral("SMS"));
    // This chat gets the newest message of all at second 60, so it would head the list if a blank
    // handle were not dropped.
    const auto blank = db.addDirectChat(QStringLiteral("   "));
    db.addMessage(imessage, listMessage(listAt(10), QStringLiteral("a"), false, false));
    db.addMessage(imessage, listMessage(listAt(20), QStringLiteral("b"), false, false));
    db.addMessage(imessage, listMessage(listAt(30), QStringLiteral("c"), true, false)); // own: never unread
    db.addMessage(sms, listMessage(listAt(40))); // the newer twin wins
    db.addMessage(mail, listMessage(listAt(50), QStringLiteral("x"), true));
    db.addMessage(mail, listMessage(listAt(55), QStringLiteral("y"), false));
    db.addMessage(mailLower, listMessage(listAt(5)));
    db.addMessage(blank, listMessage(listAt(60)));
    db.close();

    const ChatDbListRead read = IMessageListReader::loadIMessage(10);
    EXPECT_EQ(read.status, ChatDbReadStatus::Complete);
    // Counts the rows before dropping and folding: five chats are read, the blank one is dropped,
    // and the two pairs of twins become two threads.
    EXPECT_EQ(read.rawRowCount, 5);
    // Newest first: the mail chat was last active at second 55, the SMS chat at second 40.
    ASSERT_EQ(threadIds(read.threads()), QStringList({ chatId(mail), chatId(sms) }));
    const RecentComposeThread &pat = read.rows[0].thread;
    // The handle keeps the spelling of the winning chat. With no contact for it, the handle serves
    // as title and subtitle alike, whereas a resolved contact name below leaves the subtitle
    // empty.
    EXPECT_EQ(pat.handle, QStringLiteral("Pat@Example.com"));
    EXPECT_EQ(pat.title, QStringLiteral("Pat@Example.com"));
    EXPECT_EQ(pat.subtitle, QStringLiteral("Pat@Example.com"));
    EXPECT_FALSE(pat.lastMessageFromMe);
    const RecentComposeThread &sam = read.rows[1].thread;
    EXPECT_EQ(sam.title, QStringLiteral("Sam Carter"));
    EXPECT_EQ(sam.subtitle, QString());
    EXPECT_EQ(sam.serviceName, std::optional<QString>(QStringLiteral("SMS")));
    EXPECT_EQ(sam.chatGUID, std::optional<QString>(sms.guid));
    EXPECT_EQ(sam.threadID, std::optional<qint64>(sms.rowId));
    EXPECT_FALSE(sam.isGroup);

    // Without the SMS twin the iMessage chat shows its two unread messages from the other side.
    const ChatDbListRead given = IMessageListReader::loadIMessageThreads({ imessage.rowId, 999, mail.rowId });
    // The result is ordered by date and not by the order of the ids given, and 999, which names no
    // chat here, is passed over without an error. The iMessage chat appears now because its newer
    // twin was not asked for.
    ASSERT_EQ(threadIds(given.threads()), QStringList({ chatId(mail), chatId(imessage) }));
    // Messages "a" and "b" count as unread. Message "c" is stored as unread too, but it is the
    // user's own.
    EXPECT_EQ(given.rows[1].thread.unreadCount, 2);
    EXPECT_TRUE(given.rows[1].thread.lastMessageFromMe);
    EXPECT_TRUE(IMessageListReader::loadIMessageThreads({}).rows.isEmpty());
}

// Paging hands back the raw date of the last row seen, and the next page holds what is strictly
// older. The dates here lie one nanosecond apart, so a comparison that went through a date object
// could not separate them.
TEST(IMessageListReader, CursorIsExclusiveOnTheRawInteger)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
    const auto older = db.addDirectChat(QStringLiteral("+15550000001"));
    const auto equal = db.addDirectChat(QStringLiteral("+15550000002"));
    const auto groupOlder = db.addGroupChat({ QStringLiteral("a@x.com"), QStringLiteral("b@x.com") });
    const auto groupEqual = db.addGroupChat({ QStringLiteral("c@x.com"), QStringLiteral("d@x.com") });
    const qint64 cursor = 780000000123456789; // below a millisecond: a rounded date would blur it
    // Sets the stored integer directly, since a QDateTime holds whole milliseconds and would lose
    // the last six digits.
    auto raw = [](qint64 value) {
        ChatDbBuilder::MessageSpec spec;
        spec.text = QStringLiteral("t");
        spec.rawDate = value;
        return spec;
    };
    db.addMessage(older, raw(cursor - 1));
    db.addMessage(equal, raw(cursor));
    db.addMessage(groupOlder, raw(cursor - 1));
    db.addMessage(groupEqual, raw(cursor));
    db.close();

    // Of the two direct chats only the one at cursor - 1 is returned; the one at the cursor itself
    // is left out. With cursor + 1, checked further down, both are older than the cursor and both
    // come back.
    EXPECT_EQ(
        threadIds(IMessageListReader::loadIMessage(10, cursor).threads()), QStringList({ chatId(older) }));
    EXPECT_EQ(threadIds(IMessageListReader::loadIMessageGroups(10, cursor).threads()),
        QStringList({ chatId(groupOlder) }));
    EXPECT_EQ(IMessageListReader::loadIMessage(10, cursor + 1).rows.size(), 2);
    // A cursor made from a date is only as fine as the date's milliseconds (and double precision).
    EXPECT_LT(qAbs(IMessageListReader::cursorFor(AppleDate::toDateTime(cursor)) - 780000000123000000), 1000);
}

// Groups with the same people count as duplicates whatever the order or letter case of the
// participants, and the newest chat stands for them. Here that is the one at second 30, so the
// name "Old" of the other chat is lost with it.
TEST(IMessageListReader, GroupsTitlesParticipantsAndDuplicates)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    writeListContacts(home, R"({"handles":{"ann@x.com":"Ann Lee","5550000002":"Ben Ode"}})");
    ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
    // A display name of nothing but spaces counts as no name, which makes the title fall back to
    // the first names of the participants.
    const auto spaces = db.addGroupChat(
        { QStringLiteral("ann@x.com"), QStringLiteral("+15550000002") }, QStringLiteral("   "));
    const auto same = db.addGroupChat(
        { QStringLiteral("+15550000002"), QStringLiteral("ANN@x.com") }, QStringLiteral("Old"));
    const auto named
        = db.addGroupChat({ QStringLiteral("c@x.com"), QStringLiteral("d@x.com"), QStringLiteral("e@x.com") },
            QStringLiteral(" Climbing "));
    db.addMessage(spaces, listMessage(listAt(30), QStringLiteral("a"), false, false));
    db.addMessage(same, listMessage(listAt(20)));
    db.addMessage(named, listMessage(listAt(10)));
    db.close();

    const ChatDbListRead read = IMessageListReader::loadIMessageGroups(10);
    ASSERT_EQ(threadIds(read.threads()), QStringList({ chatId(spaces), chatId(named) }));
    const RecentComposeThread &first = read.rows[0].thread;
    EXPECT_TRUE(first.isGroup);
    EXPECT_EQ(first.handle, spaces.identifier);
    // The user is counted as well: two participants give "3 people", and the three of the named
    // group give "4 people".
    EXPECT_EQ(first.subtitle, QStringLiteral("3 people"));
    EXPECT_EQ(first.unreadCount, 1);
    EXPECT_FALSE(first.serviceName.has_value());
    // Both orders are accepted, because the test does not rely on the order in which the database
    // lists the participants.
    EXPECT_TRUE(first.title == QStringLiteral("Ann, Ben") || first.title == QStringLiteral("Ben, Ann"))
        << first.title.toStdString();
    // The stored name is " Climbing "; the spaces around it are trimmed for the title.
    EXPECT_EQ(read.rows[1].thread.title, QStringLiteral("Climbing"));
    EXPECT_EQ(read.rows[1].thread.subtitle, QStringLiteral("4 people"));
}

// Blank participants are removed before a group is judged and counted. The first chat keeps two
// people and becomes "3 people" with the user. The second keeps one, is no longer a group, and is
// left out although its message is newer.
TEST(IMessageListReader, GroupParticipantTextWithBlankPieces)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    // The participant text is what the database gives; blank handles leave empty pieces.
    TempHome home;
    ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
    const auto group
        = db.addGroupChat({ QStringLiteral("a@x.com"), QStringLiteral(" "), QStringLiteral("b@x.com") });
    const auto tooFew = db.addGroupChat({ QStringLiteral("c@x.com"), QStringLiteral("  ") });
    db.addMessage(group, listMessage(listAt(1)));
    db.addMessage(tooFew, listMessage(listAt(2)));
    db.close();
    const ChatDbListRead read = IMessageListReader::loadIMessageGroups(10);
    // Both chats were read; the one that is left out below is still part of the raw count.
    EXPECT_EQ(read.rawRowCount, 2);
    ASSERT_EQ(threadIds(read.threads()), QStringList({ chatId(group) }));
    EXPECT_EQ(read.rows[0].thread.subtitle, QStringLiteral("3 people"));
}

// Each case gets a chat of its own with the message "older" at second 50 and the special one at
// second 100. The preview then shows whether the newest message was used, was skipped in favour of
// the older one, or blocked it without giving any text.
TEST(IMessageListReader, PreviewsOfTheNewestMessageWithContent)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
    struct Case {
        const char *name;
        ChatDbBuilder::MessageSpec newest;
        std::optional<QString> preview;
    };
    // U+FFFC is the placeholder character that stands in the text where an attachment sits, so the
    // text is not empty but has nothing to show.
    ChatDbBuilder::MessageSpec attachmentOnly = listMessage(listAt(100), QString(QChar(0xFFFC)));
    attachmentOnly.withAttributedBody = false;
    ChatDbBuilder::MessageSpec removedLike = listMessage(listAt(100), std::nullopt);
    removedLike.withAttributedBody = false;
    removedLike.associatedMessageType = 3001;
    ChatDbBuilder::MessageSpec bodyOnly = listMessage(listAt(100), std::nullopt);
    // The line break inside becomes a space and the one at the end disappears, because a preview
    // is a single line.
    bodyOnly.bodyText = QStringLiteral("line one\nline two\n");
    ChatDbBuilder::MessageSpec truncatedBody = listMessage(listAt(100), std::nullopt);
    const QByteArray fullBody = AttributedBodyWriter::encode(QStringLiteral("cut short"));
    // Keeps the encoded body up to and including "cut s", so the text breaks off before its full
    // length. The body is still present, so the message counts as having content and the older one
    // is not used, yet no text can be decoded from it.
    truncatedBody.rawAttributedBody = fullBody.left(fullBody.indexOf("cut short") + 5);
    ChatDbBuilder::MessageSpec spacesOnly = listMessage(listAt(100), QStringLiteral("   "));
    // A body is set beside the blank text to show that it is not read once the text column holds
    // something.
    spacesOnly.bodyText = QStringLiteral("hidden");
    ChatDbBuilder::MessageSpec emptyNewest = listMessage(listAt(100), std::nullopt);
    emptyNewest.withAttributedBody = false;
    Case cases[] = {
        { "attachment only", attachmentOnly, QStringLiteral("Attachment") },
        { "removed tapback", removedLike, QStringLiteral("Removed liked reaction") },
        { "attributed body only", bodyOnly, QStringLiteral("line one line two") },
        { "truncated body", truncatedBody, std::nullopt },
        { "white space text does not consult the body", spacesOnly, QStringLiteral("older") },
        { "newest without content falls back to the older one", emptyNewest, QStringLiteral("older") },
    };
    // Filled in the order of the cases, so chats[i] and cases[i] belong together in the checks
    // below.
    QList<qint64> chats;
    int n = 0;
    for (Case &c : cases) {
        // The counter gives each case another number, from +15550001000 to +15550001005, so that
        // no two cases land in the same chat.
        const auto chat = db.addDirectChat(QStringLiteral("+1555000%1").arg(1000 + n++));
        db.addMessage(chat, listMessage(listAt(50), QStringLiteral("older")));
        ChatDbBuilder::MessageSpec newest = c.newest;
        const auto ref = db.addMessage(chat, newest);
        // An attachment is tied to the row id of its message, so it can be added only once the
        // message exists. The QByteArray makes this a comparison of characters and not of
        // pointers.
        if (QByteArray(c.name) == "attachment only") {
            ChatDbBuilder::AttachmentSpec attachment;
            attachment.filename = QStringLiteral("~/Library/Messages/Attachments/a.png");
            db.addAttachment(ref, attachment);
        }
        chats.append(chat.rowId);
    }
    db.close();

    const ChatDbPreviewsRead read = IMessageListReader::loadIMessagePreviews();
    EXPECT_EQ(read.status, ChatDbReadStatus::Complete);
    for (qsizetype i = 0; i < chats.size(); ++i) {
        // A chat without a preview is missing from the map, so a missing key is turned into
        // std::nullopt and not into an empty string.
        const auto found = read.previews.constFind(chats[i]);
        const std::optional<QString> preview
            = found == read.previews.constEnd() ? std::nullopt : std::optional<QString>(*found);
        // A message whose whole text is white space counts as having text: the older message
        // does not show through, and no preview is stored.
        const std::optional<QString> expected
            = QByteArray(cases[i].name).startsWith("white space") ? std::nullopt : cases[i].preview;
        EXPECT_EQ(preview, expected) << cases[i].name;
    }
}

// No file and a file that is no database are separate outcomes, both for the status and for the
// fingerprint.
TEST(IMessageListReader, MissingAndUnreadableDatabases)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    EXPECT_EQ(IMessageListReader::loadIMessage(10).status, ChatDbReadStatus::NoDatabase);
    EXPECT_EQ(IMessageListReader::imessageFingerprint(), QStringLiteral("none"));
    // The reads above must not leave an empty database behind, which opening a missing path in
    // SQLite's create mode would do.
    EXPECT_FALSE(QFile::exists(AppStoragePaths::messagesDatabasePath()));
    // QFile does not create missing directories, so without this the open below would fail.
    QDir().mkpath(QFileInfo(AppStoragePaths::messagesDatabasePath()).path());
    QFile garbage(AppStoragePaths::messagesDatabasePath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    // Closing flushes the buffered bytes; before that the reader could find an empty file, which
    // SQLite takes for a valid empty database.
    garbage.close();
    EXPECT_EQ(IMessageListReader::loadIMessage(10).status, ChatDbReadStatus::Unreadable);
    EXPECT_TRUE(IMessageListReader::loadIMessagePreviews().previews.isEmpty());
    EXPECT_EQ(IMessageListReader::imessageFingerprint(), QStringLiteral("err"));
    EXPECT_EQ(ConversationPageLoader::dataFingerprint(), QStringLiteral("im:err"));
    const ConversationPageRead page = ConversationPageLoader::loadPage(std::nullopt, 120);
    EXPECT_TRUE(page.threads.isEmpty());
    // An unreadable database ends the list. A busy one, tested further down, reports that there is
    // more, so that the caller can ask again.
    EXPECT_FALSE(page.hasMore);
}

// The fingerprint has to change when a message arrives and also when one is merely marked as read,
// since both alter the list.
TEST(IMessageListReader, FingerprintNoticesNewAndReadMessages)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
        db.close();
    }
    EXPECT_EQ(ConversationPageLoader::dataFingerprint(), QStringLiteral("im:0:0"));
    SqliteFixtureDb writer(AppStoragePaths::messagesDatabasePath());
    // Of the three rows only g1 is both incoming and unread: g2 is the user's own and g3 has been
    // read. That gives "3:1", and marking g1 as read turns it into "3:0" while the first number
    // stays.
    writer.exec(QStringLiteral(
        "INSERT INTO message (guid, is_read, is_from_me) VALUES ('g1', 0, 0), ('g2', 0, 1), ('g3', 1, 0)"));
    EXPECT_EQ(IMessageListReader::imessageFingerprint(), QStringLiteral("3:1"));
    writer.exec(QStringLiteral("UPDATE message SET is_read = 1 WHERE guid = 'g1'"));
    EXPECT_EQ(IMessageListReader::imessageFingerprint(), QStringLiteral("3:0"));
}

// A locked database must not look like an empty or finished one. The lists come back empty of rows
// but marked as partial, and the page still reports more to load.
TEST(IMessageListReader, BusyDatabaseIsMarkedPartialNotTruncatedSilently)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    ChatDbBuilder::Options options;
    // In WAL mode readers carry on beside a writer, so the lock below would block nothing. The
    // rollback journal makes an exclusive transaction shut readers out.
    options.walJournal = false;
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath(), options);
        const auto chat = db.addDirectChat(QStringLiteral("+15550000001"));
        db.addMessage(chat, listMessage(listAt(1)));
        db.close();
    }
    SqliteFixtureDb writer(AppStoragePaths::messagesDatabasePath());
    writer.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    // Changes the data inside the open transaction. The unread count of 1 at the end shows that
    // the later read sees the committed state.
    writer.exec(QStringLiteral("UPDATE message SET is_read = 0"));

    const ChatDbListRead read = IMessageListReader::loadIMessage(10);
    EXPECT_EQ(read.status, ChatDbReadStatus::Partial);
    EXPECT_EQ(IMessageListReader::loadIMessagePreviews().status, ChatDbReadStatus::Partial);
    const ConversationPageRead page = ConversationPageLoader::loadPage(std::nullopt, 10);
    EXPECT_TRUE(page.threads.isEmpty());
    EXPECT_TRUE(page.partial);
    EXPECT_TRUE(page.hasMore);
    // The fingerprint has no partial state; a lock gives the same "err" as an unreadable file.
    EXPECT_EQ(IMessageListReader::imessageFingerprint(), QStringLiteral("err"));

    writer.exec(QStringLiteral("COMMIT"));
    const ChatDbListRead after = IMessageListReader::loadIMessage(10);
    EXPECT_EQ(after.status, ChatDbReadStatus::Complete);
    EXPECT_EQ(after.rows.size(), 1);
    EXPECT_EQ(after.rows[0].thread.unreadCount, 1);
}

// Each case removes one optional column, and the lists, the previews and the page must still work
// without it.
TEST(IMessageListReader, OlderSchemasWithoutOptionalColumns)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    // An index that uses a column has to be dropped first, because SQLite refuses to drop a column
    // that is still indexed.
    struct Case {
        const char *name;
        QStringList statements;
    } cases[] = {
        { "no join date",
            { QStringLiteral("DROP INDEX chat_message_join_idx_message_date_id_chat_id"),
                QStringLiteral("ALTER TABLE chat_message_join DROP COLUMN message_date") } },
        { "no attributed body", { QStringLiteral("ALTER TABLE message DROP COLUMN attributedBody") } },
        { "no tapback type",
            { QStringLiteral("DROP INDEX IF EXISTS message_idx_associated_message"),
                QStringLiteral("ALTER TABLE message DROP COLUMN associated_message_type") } },
        { "no attachment flag",
            { QStringLiteral("DROP INDEX message_idx_cache_has_attachments"),
                QStringLiteral("ALTER TABLE message DROP COLUMN cache_has_attachments") } },
    };
    for (const Case &c : cases) {
        TempHome home;
        qint64 chatRow = 0;
        {
            ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
            const auto chat = db.addDirectChat(QStringLiteral("+15550000001"));
            const auto group = db.addGroupChat({ QStringLiteral("a@x.com"), QStringLiteral("b@x.com") });
            db.addMessage(chat, listMessage(listAt(1), QStringLiteral("text")));
            db.addMessage(group, listMessage(listAt(2), QStringLiteral("group text")));
            chatRow = chat.rowId;
            // Runs after the messages are in, so the rows are written while the schema is still
            // whole.
            for (const QString &sql : c.statements)
                db.exec(sql);
            db.close();
        }
        EXPECT_EQ(IMessageListReader::loadIMessage(10).rows.size(), 1) << c.name;
        EXPECT_EQ(IMessageListReader::loadIMessageGroups(10).rows.size(), 1) << c.name;
        EXPECT_EQ(IMessageListReader::loadIMessagePreviews().previews.value(chatRow), QStringLiteral("text"))
            << c.name;
        const ConversationPageRead page = ConversationPageLoader::loadPage(std::nullopt, 10);
        // The page joins both lists: one direct chat and one group make two threads.
        EXPECT_EQ(page.threads.size(), 2) << c.name;
    }
}
