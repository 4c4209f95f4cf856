/*
 * Checks that ConversationListLoader joins Messages chats and WhatsApp threads into one list
 * without losing or repeating a thread. Build writes a chat.db and, on request, a WhatsApp cache
 * under a temporary home, with times chosen to collide. PageThrough then walks the list the way a
 * scrolling view would, feeding the cursor of what is loaded so far into the next call. One
 * CursorMemo has to accompany the whole walk, because a QDateTime cursor stops at milliseconds
 * while chat.db dates go down to nanoseconds.
 */
#include "conversationdata/ConversationListLoader.h"
#include "conversations/WhatsAppListReader.h"
#include "core/AppStoragePaths.h"
#include "core/AppleDate.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/TempHome.h"
#include "support/WhatsAppCacheBuilder.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

constexpr qint64 kBaseMs = 1'772'355'600'000;

QDateTime at(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(kBaseMs + ms, Qt::UTC);
}

// The chat.db date of a time given to the nanosecond.
qint64 rawAt(qint64 ms, qint64 extraNanos = 0)
{
    // chat.db counts nanoseconds from 2001-01-01 UTC, which is 978307200 seconds after the Unix
    // epoch. For ms = 0 this gives 794048400000 ms, or 794048400000000000 ns, well inside a
    // qint64.
    return (kBaseMs + ms - 978307200000LL) * 1000000LL + extraNanos;
}

struct Fixture {
    QStringList all; // every thread id, in no particular order
};

// Chats and WhatsApp threads whose times collide across and within sources, and Messages chats
// whose times differ only below the millisecond.
Fixture build(bool withWhatsApp)
{
    Fixture f;
    ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
    // Chats 0 to 2 land at 5000 ms plus 100, 300 and 500 ns. Integer division then puts chat 3 at
    // 1000 ms, 4 and 5 at 2000, 6 and 7 at 3000, and 8 at 4000.
    for (int i = 0; i < 9; ++i) {
        const auto chat = db.addDirectChat(QStringLiteral("+1555000%1").arg(1000 + i));
        ChatDbBuilder::MessageSpec spec;
        spec.text = QStringLiteral("hi %1").arg(i);
        // Three chats inside one millisecond (different nanoseconds), pairs on whole seconds.
        spec.rawDate = i < 3 ? rawAt(5000, 100 + i * 200) : rawAt((i / 2) * 1000);
        db.addMessage(chat, spec);
        f.all.append(QStringLiteral("imessage-") + QString::number(chat.rowId));
    }
    const auto group = db.addGroupChat({ QStringLiteral("a@x.com"), QStringLiteral("b@x.com") });
    ChatDbBuilder::MessageSpec g;
    g.text = QStringLiteral("group");
    // The same instant as chats 4 and 5 and WhatsApp threads 4 and 5, so five threads tie across
    // both sources.
    g.rawDate = rawAt(2000);
    db.addMessage(group, g);
    f.all.append(QStringLiteral("imessage-") + QString::number(group.rowId));
    db.close();
    if (withWhatsApp) {
        WhatsAppCacheBuilder cache(WhatsAppListReader::cachePath());
        for (int i = 0; i < 7; ++i) {
            WhatsAppCacheBuilder::MessageSpec m;
            m.threadJid = QStringLiteral("1555100%1@s.whatsapp.net").arg(1000 + i);
            // Threads 0 and 1 fall at 0 ms, 2 and 3 at 1000, 4 and 5 at 2000. Thread 6 gets 3000 +
            // 5000 = 8000 ms, which makes it the newest of all.
            m.at = at((i / 2) * 1000 + (i == 6 ? 5000 : 0));
            m.body = QStringLiteral("wa");
            cache.addMessage(m);
            f.all.append(QStringLiteral("whatsapp-") + m.threadJid);
        }
        cache.close();
    }
    return f;
}

QStringList pageThrough(qsizetype pageSize, bool includeWhatsApp, ConversationListLoader::CursorMemo *memo)
{
    QList<RecentComposeThread> loaded;
    std::optional<QDateTime> cursor;
    // The cap ends the walk if the cursor stops moving. Even 17 threads at one per page stay far
    // below 60.
    for (int pages = 0; pages < 60; ++pages) {
        const ConversationPage page
            = ConversationListLoader::loadPage(cursor, pageSize, includeWhatsApp, memo);
        loaded = ConversationPagingPolicy::appendingPage(page.page, loaded);
        if (!page.hasMore)
            break;
        // Taken from everything loaded, not just from the last page.
        cursor = ConversationPagingPolicy::nextCursor(loaded);
    }
    QStringList ids;
    for (const RecentComposeThread &t : loaded)
        ids.append(t.id);
    return ids;
}

} // namespace

TEST(ConversationListLoader, PagesOverBothSourcesMeetEveryThreadOnce)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    const Fixture f = build(true);
    // Small sizes force page boundaries into the groups of equal times; 120 takes all 17 threads
    // at once.
    for (qsizetype pageSize : { 1, 2, 3, 5, 120 }) {
        SCOPED_TRACE(pageSize);
        // A fresh memo for each size, so no walk profits from cursors an earlier one remembered.
        ConversationListLoader::CursorMemo memo;
        const QStringList ids = pageThrough(pageSize, true, &memo);
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        QStringList sorted = ids, expected = f.all;
        sorted.sort();
        expected.sort();
        EXPECT_EQ(sorted, expected);
    }
    // The first page is the newest threads of both sources, newest first.
    const ConversationPage first = ConversationListLoader::loadPage(std::nullopt, 2, true);
    ASSERT_GE(first.page.size(), 2);
    // The WhatsApp thread at 8000 ms is three seconds newer than the newest Messages chats.
    EXPECT_TRUE(first.page[0].id.startsWith(QStringLiteral("whatsapp-"))) << first.page[0].id.toStdString();
    EXPECT_TRUE(first.hasMore);
}

TEST(ConversationListLoader, WithoutWhatsAppOnlyMessagesChatsAndNoCacheRead)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    const Fixture f = build(true);
    ConversationListLoader::CursorMemo memo;
    for (const QString &id : pageThrough(2, false, &memo))
        EXPECT_TRUE(id.startsWith(QStringLiteral("imessage-")));
    // An unreadable cache does not disturb a page that leaves WhatsApp out.
    QFile::remove(WhatsAppListReader::cachePath());
    QFile garbage(WhatsAppListReader::cachePath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    // Nine one-to-one chats and the group.
    EXPECT_EQ(ConversationListLoader::loadPage(std::nullopt, 120, false).page.size(), 10);
    // With WhatsApp asked for, the unreadable cache adds no threads, and the Messages chats still
    // arrive.
    EXPECT_EQ(ConversationListLoader::loadPage(std::nullopt, 120, true).page.size(), 10);
}

TEST(ConversationListLoader, ExactCursorsKeepChatsOfOneMillisecondApart)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    build(false);
    // Without the remembered exact cursors, the chats inside one millisecond would be cut off
    // at a page boundary that falls among them; with them, every chat is met once.
    ConversationListLoader::CursorMemo memo;
    // A page size of one puts a boundary between the chats at 100, 300 and 500 ns.
    const QStringList ids = pageThrough(1, false, &memo);
    EXPECT_EQ(ids.size(), 10);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 10);
}

TEST(ConversationListLoader, WholeListAndSearchJoinTheSourcesInReaderOrder)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    build(true);
    const QList<RecentComposeThread> all = ConversationListLoader::loadAll(true);
    ASSERT_EQ(all.size(), 17);
    // Messages come first although the newest thread is a WhatsApp one: the whole list is joined
    // source by source, not merged by time.
    EXPECT_TRUE(all.first().id.startsWith(QStringLiteral("imessage-")));
    EXPECT_TRUE(all.last().id.startsWith(QStringLiteral("whatsapp-")));
    EXPECT_EQ(ConversationListLoader::loadAll(false).size(), 10);
    // The limit of 2 applies to each kind separately, so the single group does not make room for a
    // third one-to-one chat.
    const QList<RecentComposeThread> search = ConversationListLoader::searchAllTime(true, 2);
    ASSERT_EQ(search.size(), 5) << "two one-to-one, one group, two WhatsApp";
    EXPECT_FALSE(search[0].isGroup);
    EXPECT_TRUE(search[2].isGroup);
    EXPECT_EQ(search[3].platform, Platform::WhatsApp);
    for (const RecentComposeThread &t : search)
        EXPECT_TRUE(t.lastMessagePreview.isEmpty());
}
