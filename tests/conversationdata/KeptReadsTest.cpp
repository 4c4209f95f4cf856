// The reads the loaders keep for the run: the Messages pages and the change fingerprint, each
// read again only when its own database changed, and then equal to a fresh read.
#include "conversationdata/DataFingerprintCache.h"
#include "conversationdata/MessagesPageCache.h"
#include "conversations/ConversationPageLoader.h"
#include "conversations/WhatsAppListReader.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/TempHome.h"
#include "support/WhatsAppCacheBuilder.h"

#include <gtest/gtest.h>
#include <memory>

using namespace zarvo;

namespace {

const QDateTime kBase = QDateTime::fromSecsSinceEpoch(1'772'355'600, Qt::UTC);

QStringList ids(const ConversationPageRead &page)
{
    QStringList out;
    for (const RecentComposeThread &thread : page.threads)
        out.append(thread.id + QLatin1Char(':') + QString::number(thread.unreadCount));
    return out;
}

// A Messages database and a WhatsApp cache, each with a writer that stays open (as Messages and
// the service keep theirs), so that the logs live between commits.
struct Home {
    TempHome home;
    std::unique_ptr<ChatDbBuilder> messages;
    std::unique_ptr<WhatsAppCacheBuilder> whatsapp;
    ChatDbBuilder::ChatRef chat;

    Home()
    {
        messages = std::make_unique<ChatDbBuilder>(AppStoragePaths::messagesDatabasePath());
        for (int i = 0; i < 5; ++i) {
            const auto direct = messages->addDirectChat(QStringLiteral("+1555000%1").arg(1000 + i));
            messages->addText(direct, QStringLiteral("hi %1").arg(i), kBase.addSecs(i), false, i % 2 == 0);
            if (i == 0)
                chat = direct;
        }
        whatsapp = std::make_unique<WhatsAppCacheBuilder>(WhatsAppListReader::cachePath());
        WhatsAppCacheBuilder::MessageSpec m;
        m.threadJid = QStringLiteral("15551001000@s.whatsapp.net");
        m.at = kBase;
        m.body = QStringLiteral("wa");
        whatsapp->addMessage(m);
    }
};

} // namespace

TEST(KeptReads, AMessagesPageIsKeptUntilTheDatabaseChangesAndThenReadAnew)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    Home home;
    MessagesPageCache cache;
    const ConversationPageRead first = cache.load(std::nullopt, 3);
    EXPECT_FALSE(cache.lastWasKept());
    EXPECT_EQ(ids(first), ids(ConversationPageLoader::loadPage(std::nullopt, 3)));
    EXPECT_EQ(ids(cache.load(std::nullopt, 3)), ids(first));
    EXPECT_TRUE(cache.lastWasKept());
    (void)cache.load(std::nullopt, 4);
    EXPECT_FALSE(cache.lastWasKept()) << "another page size is another page";

    // The WhatsApp cache changing leaves the Messages page as it was.
    WhatsAppCacheBuilder::MessageSpec m;
    m.threadJid = QStringLiteral("15551001001@s.whatsapp.net");
    m.at = kBase.addSecs(30);
    home.whatsapp->addMessage(m);
    (void)cache.load(std::nullopt, 3);
    EXPECT_TRUE(cache.lastWasKept());

    // A new message in chat.db: read anew, as a fresh read gives it.
    home.messages->addText(home.chat, QStringLiteral("new"), kBase.addSecs(60), false, false);
    const ConversationPageRead after = cache.load(std::nullopt, 3);
    EXPECT_FALSE(cache.lastWasKept());
    EXPECT_EQ(ids(after), ids(ConversationPageLoader::loadPage(std::nullopt, 3)));
    EXPECT_NE(ids(after), ids(first));
    EXPECT_EQ(ids(cache.load(std::nullopt, 3)), ids(after));
    EXPECT_TRUE(cache.lastWasKept());
}

TEST(KeptReads, TheFingerprintFollowsEachDatabaseAsAFreshReadDoes)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    Home home;
    DataFingerprintCache cache;
    const QString first = cache.fingerprint(true);
    EXPECT_EQ(first, ConversationPageLoader::dataFingerprint(true));
    EXPECT_EQ(cache.fingerprint(true), first);
    EXPECT_EQ(cache.fingerprint(false), ConversationPageLoader::dataFingerprint(false));

    WhatsAppCacheBuilder::MessageSpec m;
    m.threadJid = QStringLiteral("15551001001@s.whatsapp.net");
    m.at = kBase.addSecs(30);
    home.whatsapp->addMessage(m);
    const QString afterWhatsApp = cache.fingerprint(true);
    EXPECT_NE(afterWhatsApp, first);
    EXPECT_EQ(afterWhatsApp, ConversationPageLoader::dataFingerprint(true));

    home.messages->addText(home.chat, QStringLiteral("new"), kBase.addSecs(60), false, false);
    const QString afterMessages = cache.fingerprint(true);
    EXPECT_NE(afterMessages, afterWhatsApp);
    EXPECT_EQ(afterMessages, ConversationPageLoader::dataFingerprint(true));
}
