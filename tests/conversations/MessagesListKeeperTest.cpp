// The kept Messages share of the list against whole reads by the statements: on random Messages
// databases, after random changes as Messages (or a stranger) makes them, every page the keeper
// gives is the page the statements give.
#include "conversations/ConversationPageLoader.h"
#include "conversations/MessagesListKeeper.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/SqliteFixtureDb.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>

using namespace zarvo;

namespace {

constexpr qint64 kKeeperBase = 790000000LL * 1000000000LL;
constexpr qint64 kKeeperSecond = 1000000000LL;

// Chats of both kinds with twins (the same handle in two chats, the same people in two groups),
// chats without messages, messages of every content shape, read and unread, from both sides;
// dates from a narrow range so that chats and messages share times.
void buildKeeperChatDb(const QString &path, quint32 seed)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ChatDbBuilder::Options options;
    options.seed = seed;
    ChatDbBuilder db(path, options);
    db.begin();
    QList<ChatDbBuilder::ChatRef> chats;
    for (int i = 0; i < pick(8, 20); ++i) {
        const QString handle = QStringLiteral("+1555000%1").arg(1000 + pick(0, 10));
        std::optional<QString> name;
        if (pick(0, 3) == 0)
            name = QStringLiteral(" Name %1 ").arg(i);
        chats.append(db.addDirectChat(handle, pick(0, 2) == 0 ? QStringLiteral("SMS") : QStringLiteral("iMessage"), name));
    }
    for (int i = 0; i < pick(3, 8); ++i) {
        ChatDbBuilder::ChatSpec chatRow;
        chatRow.identifier = QStringLiteral("chat%1").arg(seed * 100 + quint32(i));
        chatRow.style = 43;
        if (pick(0, 2) == 0)
            chatRow.displayName = QStringLiteral("Group %1").arg(i);
        QStringList members = { QStringLiteral("p%1@x.com").arg(pick(0, 3)), QStringLiteral("q%1@x.com").arg(pick(0, 3)) };
        if (pick(0, 1) == 0)
            members.append(QStringLiteral("r%1@x.com").arg(pick(0, 3)));
        for (const QString &member : members)
            chatRow.handleRowIds.append(db.addHandle(member));
        chats.append(db.addChat(chatRow));
    }
    for (const ChatDbBuilder::ChatRef &chat : chats) {
        const int count = pick(0, 4) == 0 ? 0 : pick(1, 20);
        for (int i = 0; i < count; ++i) {
            ChatDbBuilder::MessageSpec messageRow;
            messageRow.rawDate = kKeeperBase + qint64(pick(0, 60)) * kKeeperSecond + (pick(0, 3) == 0 ? pick(1, 999) : 0);
            messageRow.fromMe = pick(0, 2) == 0;
            messageRow.isRead = pick(0, 2) != 0;
            switch (pick(0, 3)) {
            case 0:
                messageRow.text = QStringLiteral("text %1").arg(i);
                break;
            case 1:
                messageRow.text = std::nullopt;
                messageRow.bodyText = QStringLiteral("body %1").arg(i);
                break;
            case 2:
                messageRow.text = std::nullopt;
                messageRow.withAttributedBody = false;
                messageRow.associatedMessageType = 2000 + pick(0, 5);
                break;
            default:
                messageRow.text = std::nullopt;
                messageRow.withAttributedBody = false; // no content at all
                break;
            }
            db.addMessage(chat, messageRow);
        }
    }
    db.commit();
    db.close();
}

// A page as the list uses it, every field side by side.
QString describeKeptPage(const ConversationPageRead &page)
{
    QString out = QStringLiteral("more %1 partial %2 cursor %3\n")
                      .arg(page.hasMore)
                      .arg(page.partial)
                      .arg(page.nextCursorRaw ? QString::number(*page.nextCursorRaw) : QStringLiteral("none"));
    for (const RecentComposeThread &row : page.threads) {
        out += QStringLiteral("%1 | %2 | %3 | %4 | %5 | unread %6 | me %7 | %8 | %9 | %10 | %11\n")
                   .arg(row.id, row.title, row.subtitle, row.handle)
                   .arg(row.lastMessageDate ? row.lastMessageDate->toMSecsSinceEpoch() : -1)
                   .arg(row.unreadCount)
                   .arg(row.lastMessageFromMe)
                   .arg(row.lastMessagePreview, row.participantHandles.join(QLatin1Char(',')),
                       row.chatGUID.value_or(QStringLiteral("-")), row.serviceName.value_or(QStringLiteral("-")));
    }
    return out;
}

QVariant anyRowOf(SqliteFixtureDb &db, const QString &sql)
{
    return db.scalar(sql + QStringLiteral(" ORDER BY random() LIMIT 1"));
}

// A message as Messages stores one: the row and its join row, the join row carrying its date.
void addJoinedMessage(SqliteFixtureDb &db, const QVariant &chat, qint64 date, bool fromMe, bool read,
    const QVariant &text, int &counter)
{
    db.run(QStringLiteral("INSERT INTO message (guid, text, handle_id, service, date, is_from_me, is_read, "
                          "is_finished) VALUES (?, ?, 0, 'iMessage', ?, ?, ?, 1)"),
        { QStringLiteral("K-%1").arg(++counter), text, date, fromMe ? 1 : 0, read ? 1 : 0 });
    db.run(QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id, message_date) "
                          "VALUES (?, last_insert_rowid(), ?)"),
        { chat, date });
}

// One random change: messages arriving (in known chats, in a new one), read and unread flips, a
// chat read at once, dates moved, retractions, single and run deletes (some leaving the join rows
// behind, a chat's newest among them), members added and removed (a one-to-one chat becomes a group and back), renames of
// chats and handles, chats removed, the log checkpointed and started over, or nothing.
void changeChatDbAtRandom(SqliteFixtureDb &db, std::mt19937 &rng, int &counter)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto date = [&] { return kKeeperBase + qint64(pick(0, 70)) * kKeeperSecond; };
    auto someChat = [&] { return anyRowOf(db, QStringLiteral("SELECT ROWID FROM chat")); };
    auto someMessage = [&] { return anyRowOf(db, QStringLiteral("SELECT ROWID FROM message")); };
    switch (pick(0, 16)) {
    case 0:
    case 1:
    case 2: {
        db.begin();
        for (int i = pick(1, 30); i > 0; --i) {
            const QVariant chat = someChat();
            // Some just below or at the chat's newest, where they may become its newest own message
            // or its newest with content without becoming its newest.
            const QVariant newest = db.scalar(
                QStringLiteral("SELECT MAX(message_date) FROM chat_message_join WHERE chat_id = ?"), { chat });
            const qint64 when = pick(0, 1) == 0 && newest.isValid() && !newest.isNull()
                ? newest.toLongLong() - qint64(pick(0, 2)) * kKeeperSecond
                : date() + (pick(0, 3) == 0 ? pick(1, 999) : 0);
            addJoinedMessage(db, chat, when, pick(0, 2) == 0, pick(0, 1) == 0,
                pick(0, 3) == 0 ? QVariant() : QVariant(QStringLiteral("new %1").arg(counter)), counter);
        }
        db.commit();
        break;
    }
    case 3:
        db.run(QStringLiteral("UPDATE message SET is_read = 1 - is_read WHERE ROWID = ?"), { someMessage() });
        break;
    case 4:
        db.run(QStringLiteral("UPDATE message SET is_read = 1, date_read = ? WHERE ROWID IN "
                              "(SELECT message_id FROM chat_message_join WHERE chat_id = ?)"),
            { date(), someChat() });
        break;
    case 5: {
        const QVariant message = someMessage();
        const qint64 when = date();
        db.begin();
        db.run(QStringLiteral("UPDATE message SET date = ? WHERE ROWID = ?"), { when, message });
        db.run(QStringLiteral("UPDATE chat_message_join SET message_date = ? WHERE message_id = ?"), { when, message });
        db.commit();
        break;
    }
    case 6:
        db.run(QStringLiteral("UPDATE message SET text = NULL, attributedBody = NULL, date_retracted = ? "
                              "WHERE ROWID = ?"),
            { date(), someMessage() });
        break;
    case 7: {
        const QVariant message = someMessage();
        db.begin();
        db.run(QStringLiteral("DELETE FROM message WHERE ROWID = ?"), { message });
        if (pick(0, 2) != 0)
            db.run(QStringLiteral("DELETE FROM chat_message_join WHERE message_id = ?"), { message });
        db.commit();
        break;
    }
    case 15: {
        // A chat's newest message gone, its join row (as a damaged database has it) often left.
        const QVariant chat = someChat();
        const QVariant message = db.scalar(QStringLiteral("SELECT message_id FROM chat_message_join "
                                                          "WHERE chat_id = ? ORDER BY message_date DESC LIMIT 1"),
            { chat });
        db.begin();
        db.run(QStringLiteral("DELETE FROM message WHERE ROWID = ?"), { message });
        if (pick(0, 2) == 0)
            db.run(QStringLiteral("DELETE FROM chat_message_join WHERE message_id = ?"), { message });
        db.commit();
        break;
    }
    case 8: {
        const qint64 from = someMessage().toLongLong();
        const qint64 to = from + pick(1, 400);
        db.begin();
        db.run(QStringLiteral("DELETE FROM message WHERE ROWID >= ? AND ROWID < ?"), { from, to });
        db.run(QStringLiteral("DELETE FROM chat_message_join WHERE message_id >= ? AND message_id < ?"), { from, to });
        db.commit();
        break;
    }
    case 9: {
        db.begin();
        const bool group = pick(0, 2) == 0;
        const QString identifier = QStringLiteral("new%1").arg(++counter);
        db.run(QStringLiteral("INSERT OR IGNORE INTO handle (id, service) VALUES (?, 'iMessage')"),
            { QStringLiteral("+1666000%1").arg(pick(0, 5)) });
        db.run(QStringLiteral("INSERT INTO chat (guid, style, chat_identifier, service_name, display_name) "
                              "VALUES (?, ?, ?, 'iMessage', ?)"),
            { QStringLiteral("iMessage;-;%1").arg(identifier), group ? 43 : 45, identifier,
                pick(0, 1) == 0 ? QVariant() : QVariant(QStringLiteral("New %1").arg(counter)) });
        const qint64 chat = db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        db.run(QStringLiteral("INSERT INTO chat_handle_join (chat_id, handle_id) "
                              "SELECT ?, ROWID FROM handle ORDER BY random() LIMIT ?"),
            { chat, group ? pick(2, 3) : 1 });
        for (int i = pick(0, 4); i > 0; --i)
            addJoinedMessage(db, chat, date(), pick(0, 1) == 0, pick(0, 1) == 0, QStringLiteral("hello"), counter);
        db.commit();
        break;
    }
    case 10:
        if (pick(0, 1) == 0)
            db.run(QStringLiteral("INSERT OR IGNORE INTO chat_handle_join (chat_id, handle_id) VALUES (?, ?)"),
                { someChat(), anyRowOf(db, QStringLiteral("SELECT ROWID FROM handle")) });
        else
            db.run(QStringLiteral("DELETE FROM chat_handle_join WHERE ROWID = ?"),
                { anyRowOf(db, QStringLiteral("SELECT ROWID FROM chat_handle_join")) });
        break;
    case 11:
        db.run(QStringLiteral("UPDATE chat SET display_name = ? WHERE ROWID = ?"),
            { pick(0, 1) == 0 ? QVariant() : QVariant(QStringLiteral("Renamed %1").arg(++counter)), someChat() });
        break;
    case 12:
        db.run(QStringLiteral("UPDATE handle SET id = ? WHERE ROWID = ?"),
            { QStringLiteral("+1777000%1").arg(++counter), anyRowOf(db, QStringLiteral("SELECT ROWID FROM handle")) });
        break;
    case 13: {
        const QVariant chat = someChat();
        db.begin();
        db.run(QStringLiteral("DELETE FROM chat WHERE ROWID = ?"), { chat });
        db.run(QStringLiteral("DELETE FROM chat_handle_join WHERE chat_id = ?"), { chat });
        db.commit();
        break;
    }
    case 14:
        db.exec(pick(0, 1) == 0 ? QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")
                                : QStringLiteral("PRAGMA wal_checkpoint(RESTART)"));
        break;
    default:
        break;
    }
}

// Every page of the list, walked down by each page's cursor as the list asks for the next.
QStringList walkPages(const std::function<ConversationPageRead(std::optional<qint64>, int)> &load, int pageSize)
{
    QStringList pages;
    std::optional<qint64> cursor;
    for (int i = 0; i < 40; ++i) {
        const ConversationPageRead page = load(cursor, pageSize);
        pages.append(describeKeptPage(page));
        if (!page.hasMore || !page.nextCursorRaw)
            break;
        cursor = page.nextCursorRaw;
    }
    return pages;
}


// A writer that stays, as Messages does, so the log is kept between commits, with enough rows
// that the tables span many pages.
void fill(SqliteFixtureDb &writer, int messages, int &counter)
{
    writer.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    writer.begin();
    for (int i = 0; i < messages; ++i) {
        addJoinedMessage(writer, anyRowOf(writer, QStringLiteral("SELECT ROWID FROM chat")),
            kKeeperBase + qint64(i % 50) * kKeeperSecond, i % 3 == 0, i % 4 != 0, QStringLiteral("filler %1").arg(i),
            counter);
    }
    writer.commit();
}

QString walkedAsText(const QStringList &pages)
{
    return pages.join(QStringLiteral("==\n"));
}

} // namespace

// The kept share, brought up to date after every random change, gives the pages a whole read
// gives, page after page, for small and large pages; most of those reads take only what changed.
// One random database per seed, each a test of its own, as a whole read of every page after
// every change is slow.
class MessagesListKeeperOracle : public ::testing::TestWithParam<quint32> { };

TEST_P(MessagesListKeeperOracle, KeptPagesEqualAWholeReadAfterRandomChanges)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    const quint32 seed = GetParam();
    int changes = 0;
    int unchanged = 0;
    TempHome home;
    const QString path = AppStoragePaths::messagesDatabasePath();
    buildKeeperChatDb(path, seed);
    if (seed % 2 == 0) {
        SqliteFixtureDb analyzed(path);
        analyzed.exec(QStringLiteral("ANALYZE"));
        analyzed.close();
    }
    SqliteFixtureDb writer(path);
    int counter = 0;
    fill(writer, 1500, counter);
    std::mt19937 rng(seed);

    MessagesListKeeper keeper;
    for (int step = 0; step < 40; ++step) {
        if (step > 0)
            changeChatDbAtRandom(writer, rng, counter);
        for (const int pageSize : { 4, 50 }) {
            const QStringList kept = walkPages(
                [&](std::optional<qint64> cursor, int size) {
                    const ConversationPageRead page = keeper.loadPage(cursor, size);
                    changes += keeper.lastRead() == MessagesListKeeper::Read::Changes ? 1 : 0;
                    unchanged += keeper.lastRead() == MessagesListKeeper::Read::Unchanged ? 1 : 0;
                    return page;
                },
                pageSize);
            const QStringList whole = walkPages(
                [](std::optional<qint64> cursor, int size) { return ConversationPageLoader::loadPage(cursor, size); },
                pageSize);
            ASSERT_EQ(walkedAsText(kept).toStdString(), walkedAsText(whole).toStdString())
                << "seed " << seed << " step " << step << " page size " << pageSize;
        }
    }
    EXPECT_GT(changes, 20) << "the changes were read on their own";
    EXPECT_GT(unchanged, 100) << "an unchanged database was not read";
}

INSTANTIATE_TEST_SUITE_P(Seeds, MessagesListKeeperOracle, ::testing::Range(1U, 7U));

// A run of deletes long enough to free whole branches of the tables' page trees: the log then
// holds the pages above the deleted rows but none of theirs. Among the rows gone are the newest
// messages of many chats, and unread ones.
TEST(MessagesListKeeper, KeptPagesFollowDeletesThatFreeWholeBranches)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    const QString path = AppStoragePaths::messagesDatabasePath();
    buildKeeperChatDb(path, 21);
    SqliteFixtureDb writer(path);
    writer.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    int counter = 0;
    const qint64 first = writer.scalar(QStringLiteral("SELECT MAX(ROWID) FROM message")).toLongLong() + 1;
    writer.begin();
    for (int i = 0; i < 24000; ++i) {
        // The middle run holds the newest messages of every chat; the tail is old and in one chat.
        const bool middle = i >= 4000 && i < 20000;
        addJoinedMessage(writer,
            middle ? anyRowOf(writer, QStringLiteral("SELECT ROWID FROM chat"))
                   : writer.scalar(QStringLiteral("SELECT MIN(ROWID) FROM chat")),
            middle ? kKeeperBase + 100 * kKeeperSecond + i : kKeeperBase - 100 * kKeeperSecond, false, i % 5 != 0,
            QStringLiteral("m"), counter);
    }
    writer.commit();
    MessagesListKeeper keeper;
    const QStringList before = walkPages(
        [&](std::optional<qint64> cursor, int size) { return keeper.loadPage(cursor, size); }, 6);
    ASSERT_EQ(walkedAsText(before).toStdString(),
        walkedAsText(walkPages([](std::optional<qint64> cursor, int size) {
            return ConversationPageLoader::loadPage(cursor, size);
        }, 6)).toStdString());

    writer.begin();
    writer.run(QStringLiteral("DELETE FROM message WHERE ROWID >= ? AND ROWID < ?"), { first + 4000, first + 20000 });
    writer.run(QStringLiteral("DELETE FROM chat_message_join WHERE message_id >= ? AND message_id < ?"),
        { first + 4000, first + 20000 });
    writer.commit();
    std::optional<MessagesListKeeper::Read> firstRead;
    const QStringList kept = walkPages(
        [&](std::optional<qint64> cursor, int size) {
            const ConversationPageRead page = keeper.loadPage(cursor, size);
            if (!firstRead)
                firstRead = keeper.lastRead();
            return page;
        },
        6);
    EXPECT_EQ(firstRead, MessagesListKeeper::Read::Changes);
    const QStringList whole = walkPages(
        [](std::optional<qint64> cursor, int size) { return ConversationPageLoader::loadPage(cursor, size); }, 6);
    EXPECT_EQ(walkedAsText(kept).toStdString(), walkedAsText(whole).toStdString());
}

// A database replaced by another file is read whole again; one that is gone gives no rows.
TEST(MessagesListKeeper, KeptPagesFollowAReplacedDatabase)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    const QString path = AppStoragePaths::messagesDatabasePath();
    buildKeeperChatDb(path, 11);
    MessagesListKeeper keeper;
    (void)keeper.loadPage(std::nullopt, 50);
    EXPECT_EQ(keeper.lastRead(), MessagesListKeeper::Read::Whole);
    (void)keeper.loadPage(std::nullopt, 50);
    EXPECT_EQ(keeper.lastRead(), MessagesListKeeper::Read::Unchanged);

    const QString other = path + QStringLiteral(".next");
    buildKeeperChatDb(other, 12);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    const ConversationPageRead replaced = keeper.loadPage(std::nullopt, 50);
    EXPECT_EQ(keeper.lastRead(), MessagesListKeeper::Read::Whole);
    EXPECT_EQ(describeKeptPage(replaced), describeKeptPage(ConversationPageLoader::loadPage(std::nullopt, 50)));

    ASSERT_TRUE(QFile::remove(path));
    const ConversationPageRead gone = keeper.loadPage(std::nullopt, 50);
    EXPECT_EQ(keeper.lastRead(), MessagesListKeeper::Read::Statement);
    EXPECT_TRUE(gone.threads.isEmpty());
}

// An older database without the join table's dates is not kept: its pages are the statements'.
TEST(MessagesListKeeper, ADatabaseWithoutJoinDatesIsReadByTheStatements)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    const QString path = AppStoragePaths::messagesDatabasePath();
    buildKeeperChatDb(path, 13);
    {
        SqliteFixtureDb db(path);
        db.exec(QStringLiteral("DROP INDEX chat_message_join_idx_message_date_id_chat_id"));
        db.close();
    }
    MessagesListKeeper keeper;
    const ConversationPageRead page = keeper.loadPage(std::nullopt, 50);
    EXPECT_EQ(keeper.lastRead(), MessagesListKeeper::Read::Statement);
    EXPECT_EQ(describeKeptPage(page), describeKeptPage(ConversationPageLoader::loadPage(std::nullopt, 50)));
}
