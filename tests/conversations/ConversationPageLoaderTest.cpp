/*
 * Loads conversations from a generated message database and checks the limits of paging. loadPage
 * returns a page of threads, a flag for more and a raw cursor, which the caller hands back to get
 * older chats. The flag depends on the raw rows read, not on the threads left after duplicates are
 * merged, so a short page can still have a successor. loadAll and searchAllTime take no cursor and
 * differ in their limits and in whether they fill in previews.
 */
#include "conversations/ConversationPageLoader.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/TempHome.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// `direct` one-to-one and `groups` group chats, one text message each, a second apart; with
// `sameTime` the chats come in pairs that share their newest message time.
QList<qint64> buildChats(int direct, int groups, bool sameTime = false)
{
    ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
    db.begin();
    const QDateTime base(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    QList<qint64> rows;
    for (int i = 0; i < direct + groups; ++i) {
        // One-to-one chats are numbered before the groups, so with distinct times the groups are
        // the newest.
        const ChatDbBuilder::ChatRef chat = i < direct
            ? db.addDirectChat(QStringLiteral("+1555%1").arg(1000000 + i))
            : db.addGroupChat({ QStringLiteral("a%1@x.com").arg(i), QStringLiteral("b%1@x.com").arg(i) });
        // Integer division gives chats 0 and 1 the base time, chats 2 and 3 one second later, and
        // so on.
        db.addText(chat, QStringLiteral("message %1").arg(i), base.addSecs(sameTime ? i / 2 : i), false);
        rows.append(chat.rowId);
    }
    db.commit();
    db.close();
    return rows;
}

} // namespace

TEST(ConversationPageLoader, PageSizesAndHasMore)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    // 50 + 10 chats leave a page of 120 half full, so nothing more is reported; 100 + 30 exceed it
    // and are cut at 120.
    struct Case {
        int direct;
        int groups;
        int pageSize;
        qsizetype expectedThreads;
        bool hasMore;
    } cases[] = {
        { 50, 10, 120, 60, false }, { 100, 30, 120, 120, true },
        { 3, 0, 3, 3, true }, // a full page may have more behind it
    };
    for (const Case &c : cases) {
        TempHome home;
        buildChats(c.direct, c.groups);
        const ConversationPageRead page = ConversationPageLoader::loadPage(std::nullopt, c.pageSize);
        EXPECT_EQ(page.threads.size(), c.expectedThreads) << c.direct << "+" << c.groups;
        EXPECT_EQ(page.hasMore, c.hasMore) << c.direct << "+" << c.groups;
        EXPECT_FALSE(page.partial);
        ASSERT_FALSE(page.threads.isEmpty());
        // The chat built last is the newest: with 50 + 10 chats the first row shows "message 59".
        EXPECT_EQ(page.threads.first().lastMessagePreview,
            QStringLiteral("message %1").arg(c.direct + c.groups - 1));
    }
}

TEST(ConversationPageLoader, PagingWithTheRawCursorVisitsEveryChatOnce)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    // With shared times a reader's limit can fall between chats of one instant; none may be
    // skipped by the next page's exclusive cursor.
    for (bool sameTime : { false, true }) {
        TempHome home;
        const QList<qint64> rows = buildChats(23, 9, sameTime);
        QSet<QString> seen;
        std::optional<qint64> cursor;
        int pages = 0;
        for (;;) {
            const ConversationPageRead page = ConversationPageLoader::loadPage(cursor, 5);
            for (const RecentComposeThread &thread : page.threads) {
                EXPECT_FALSE(seen.contains(thread.id)) << thread.id.toStdString();
                seen.insert(thread.id);
            }
            // A page that is empty yet promises more would leave the caller asking without getting
            // further.
            EXPECT_TRUE(!page.threads.isEmpty() || !page.hasMore);
            ++pages;
            // Besides the regular end, the loop stops after more than 40 pages: with 32 chats that
            // many mean the cursor no longer moves, and the test would not finish.
            if (!page.hasMore || !page.nextCursorRaw || pages > 40)
                break;
            cursor = page.nextCursorRaw;
        }
        EXPECT_EQ(seen.size(), rows.size()) << "sameTime " << sameTime;
    }
}

TEST(ConversationPageLoader, HasMoreCountsRawRowsBeforeDuplicatesAreDropped)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
    const QDateTime base(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    // An iMessage and an SMS chat of one number, then an older, distinct chat.
    for (int i = 0; i < 2; ++i) {
        const auto chat = db.addDirectChat(
            QStringLiteral("+15550000001"), i == 1 ? QStringLiteral("SMS") : QStringLiteral("iMessage"));
        db.addText(chat, QStringLiteral("dup"), base.addSecs(100 + i), false);
    }
    const auto older = db.addDirectChat(QStringLiteral("+15550000002"));
    db.addText(older, QStringLiteral("old"), base, false);
    db.close();

    // Two raw rows fill the page of two, but only one record survives.
    const ConversationPageRead page = ConversationPageLoader::loadPage(std::nullopt, 2);
    ASSERT_EQ(page.threads.size(), 1);
    EXPECT_TRUE(page.hasMore);
    const ConversationPageRead next = ConversationPageLoader::loadPage(page.nextCursorRaw, 2);
    // Only the last row is compared, as the older chat has the earliest time and must end the
    // page.
    ASSERT_FALSE(next.threads.isEmpty());
    EXPECT_EQ(next.threads.last().id, QStringLiteral("imessage-") + QString::number(older.rowId));
}

TEST(ConversationPageLoader, LoadAllAndSearch)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    buildChats(270, 90);
    const QList<RecentComposeThread> all = ConversationPageLoader::loadAll();
    ASSERT_EQ(all.size(), ConversationPageLoader::kAllOneToOneLimit + ConversationPageLoader::kAllGroupLimit);
    // The groups are the newest chats here, yet a one-to-one chat leads: the list is not one
    // ordering by date across both kinds.
    EXPECT_FALSE(all.first().isGroup);
    EXPECT_TRUE(all.last().isGroup);
    EXPECT_FALSE(all.first().lastMessagePreview.isEmpty());
    const QList<RecentComposeThread> search = ConversationPageLoader::searchAllTime(4000);
    // 270 + 90 chats are below the limit of 4000, so none is cut off. The first search thread
    // comes without a preview, so a list that shows one cannot count on this result for it.
    EXPECT_EQ(search.size(), 360);
    EXPECT_TRUE(search.first().lastMessagePreview.isEmpty());
}
