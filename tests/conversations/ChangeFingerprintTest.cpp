/*
 * Tests the short strings that tell whether the message data has changed since the last look. The
 * WhatsApp part is the newest message time and the latest seen time, joined by a colon;
 * dataFingerprint puts it behind the chat.db part when asked to. Each test builds real files under
 * a TempHome, at the paths the readers themselves report, and then compares the exact strings. A
 * missing file, an unreadable one and an empty one must all look different.
 */
#include "conversations/ConversationPageLoader.h"
#include "conversations/WhatsAppListReader.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/SqliteFixtureDb.h"
#include "support/TempHome.h"
#include "support/WhatsAppCacheBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Times are small offsets from one fixed instant, so the tests can compare 500 with 900 and never
// depend on the clock.
QDateTime at(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + ms, Qt::UTC);
}

// The file exists but lacks the SQLite header, so reading it fails instead of finding nothing.
// ASSERT_TRUE leaves only this helper, not the calling test.
void writeGarbage(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
}

} // namespace

TEST(ChangeFingerprint, WhatsAppPartFollowsNewestMessageAndLatestSeenTime)
{
    // Needs a name: an unnamed temporary would be gone at the end of this statement, before the
    // first read.
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    EXPECT_EQ(WhatsAppListReader::whatsappFingerprint(), QStringLiteral("none"));
    EXPECT_FALSE(QFile::exists(WhatsAppListReader::cachePath())) << "the cache is never created";

    WhatsAppCacheBuilder cache(WhatsAppListReader::cachePath());
    EXPECT_EQ(WhatsAppListReader::whatsappFingerprint(), QStringLiteral("0:0")) << "no threads yet";

    WhatsAppCacheBuilder::ThreadSpec a { QStringLiteral("15550000001@s.whatsapp.net"), {}, {}, at(500), {},
        false };
    WhatsAppCacheBuilder::ThreadSpec b { QStringLiteral("15550000002@s.whatsapp.net"), {}, {}, at(900),
        at(200), false };
    cache.addThread(a);
    cache.addThread(b);
    // A negative seen time means that none is known and is written as "0". expect(900, 700) gives
    // "1700000000900:1700000000700".
    auto expect = [](qint64 newest, qint64 seen) {
        return QString::number(at(newest).toMSecsSinceEpoch()) + QLatin1Char(':')
            + (seen < 0 ? QStringLiteral("0") : QString::number(at(seen).toMSecsSinceEpoch()));
    };
    EXPECT_EQ(WhatsAppListReader::whatsappFingerprint(), expect(900, 200));
    // The two maxima are taken separately: now 900 comes from thread b and 700 from thread a.
    cache.setLastSeen(a.jid, at(700));
    EXPECT_EQ(WhatsAppListReader::whatsappFingerprint(), expect(900, 700));
    // Seen earlier than the recorded maximum: not noticed.
    cache.setLastSeen(b.jid, at(300));
    EXPECT_EQ(WhatsAppListReader::whatsappFingerprint(), expect(900, 700));
    // Without the column the seen half drops to "0", but the message half must still be read.
    cache.exec(QStringLiteral("ALTER TABLE threads DROP COLUMN last_seen_at"));
    EXPECT_EQ(WhatsAppListReader::whatsappFingerprint(), expect(900, -1))
        << "an older cache without seen times";
    cache.close();
}

TEST(ChangeFingerprint, DataFingerprintJoinsBothPartsAndTellsMissingFromUnreadable)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    struct Case {
        const char *name;
        bool chatDb; // true: a real database; false: none
        bool chatDbGarbage;
        bool cache;
        bool cacheGarbage;
        const char *withoutWhatsApp;
        const char *withWhatsApp;
    } cases[] = {
        { "neither", false, false, false, false, "im:none", "im:none|wa:none" },
        { "chat.db only", true, false, false, false, "im:1:1", "im:1:1|wa:none" },
        { "both unreadable", false, true, false, true, "im:err", "im:err|wa:err" },
        { "cache only", false, false, true, false, "im:none", "im:none|wa:0:0" },
    };
    // Each case gets its own home, so files of one case cannot reach the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        if (c.chatDb) {
            ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
            const auto chat = db.addDirectChat(QStringLiteral("+15550000001"));
            db.addText(chat, QStringLiteral("hi"), at(0), false, false);
            db.close();
        }
        // Runs after the real database is written and opens the file for writing from scratch, so
        // a case that set both flags would test only the garbage.
        if (c.chatDbGarbage)
            writeGarbage(AppStoragePaths::messagesDatabasePath());
        if (c.cache) {
            // Opening and closing the builder leaves a valid cache without threads, hence "wa:0:0"
            // and not "wa:none".
            WhatsAppCacheBuilder cache(WhatsAppListReader::cachePath());
            cache.close();
        }
        if (c.cacheGarbage)
            writeGarbage(WhatsAppListReader::cachePath());
        EXPECT_EQ(ConversationPageLoader::dataFingerprint(false), QString::fromLatin1(c.withoutWhatsApp));
        EXPECT_EQ(ConversationPageLoader::dataFingerprint(true), QString::fromLatin1(c.withWhatsApp));
    }
}
