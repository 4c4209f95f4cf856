/*
 * Builds a small iMessage database and a WhatsApp cache in a temporary home, then loads them
 * together with three drafts through MessageConversation::load. Each row is reduced to a short
 * text, so one string list checks order, row ids and attached drafts at once.
 */
#include "DraftFixtures.h"
#include "conversations/MessageConversation.h"
#include "conversations/WhatsAppListReader.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/TempHome.h"
#include "support/WhatsAppCacheBuilder.h"

#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::testing;

// The one-call load reads both databases of the storage home, merges only unsent drafts, and
// lets WhatsApp drafts become rows of their own when WhatsApp conversations are not read.
TEST(ConversationLoad, MergesUnsentDraftsWithTheDatabases)
{
    // Stays alive for the whole test, because the loads below open the databases on the thread
    // that runs it.
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qint64 chatRow = 0;
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
        const ChatDbBuilder::ChatRef chat = db.addDirectChat(QStringLiteral("+15551230001"));
        db.addText(chat, QStringLiteral("see you"), now.addSecs(-60), false);
        chatRow = chat.rowId;
        db.close();
    }
    {
        WhatsAppCacheBuilder cache(WhatsAppListReader::cachePath());
        WhatsAppCacheBuilder::MessageSpec message;
        message.threadJid = QStringLiteral("4915112345678@s.whatsapp.net");
        // Thirty seconds newer than the iMessage text, which puts the WhatsApp row first when both
        // are read.
        message.at = now.addSecs(-30);
        message.body = QStringLiteral("hallo");
        cache.addMessage(message);
        cache.close();
    }

    // The chat's row id in the draft gives it the key "imessage|" plus that id, so it joins the
    // row by id.
    Draft reply = draft("reply", "+15551230001", 0, Platform::IMessage, chatRow);
    Draft sent = draft("sent", "+15559990000", 1);
    // A sent time takes this draft out of the merge; its number appears in no expected row.
    sent.sent_at = stamp(2);
    const Draft whatsapp = draft("wa", "4915112345678@s.whatsapp.net", 3, Platform::WhatsApp);
    const QList<Draft> drafts = { reply, sent, whatsapp };

    const auto summary = [](const QList<MessageConversation> &rows) {
        QStringList out;
        for (const MessageConversation &row : rows)
            out.append(row.id() + (row.draftThread ? " +" + row.draftThread->id : QString()));
        return out;
    };
    const QString imessageRow = QStringLiteral("imessage-%1 +imessage|%1").arg(chatRow);
    EXPECT_EQ(summary(MessageConversation::load(MessageLookback::AllTime, drafts, true)),
        (QStringList {
            "whatsapp-4915112345678@s.whatsapp.net +whatsapp|4915112345678@s.whatsapp.net", imessageRow }));
    // With the WhatsApp cache left out, the draft has no chat to join and becomes a row whose id
    // is "draft-" followed by its thread key.
    EXPECT_EQ(summary(MessageConversation::load(MessageLookback::AllTime, drafts, false)),
        (QStringList { imessageRow,
            "draft-whatsapp|4915112345678@s.whatsapp.net +whatsapp|4915112345678@s.whatsapp.net" }));
    EXPECT_EQ(summary(MessageConversation::load(MessageLookback::ThreeDays, {}, true)),
        (QStringList {
            "whatsapp-4915112345678@s.whatsapp.net", QStringLiteral("imessage-%1").arg(chatRow) }));
}
