/*
 * Checks what the Messages database says about the latest text sent to a person: its service,
 * error code and the sent and delivered flags. The tests write outbound rows at set seconds around
 * a fixed send time, then ask for the newest one to a handle from a given moment on. The lookup
 * covers a limited number of the newest outbound rows of all chats, so messages to other people
 * can push the wanted one out of reach.
 */
#include "imessage/IMessageDeliveryConfirmer.h"
#include "core/SqliteDatabase.h"

#include "support/ChatDbBuilder.h"
#include "support/TempHome.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

const QDateTime kSendTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

QString confirmerDbPath(const TempHome &home)
{
    return home.file(QStringLiteral("Library/Messages/chat.db"));
}

// Converts a moment to the unit in which the message dates are compared, nanoseconds since 2001,
// so that the limit passed to the confirmer and the stored dates are on one scale.
qint64 sinceNanos(const QDateTime &when)
{
    return ChatDbBuilder::storedDate(when, ChatDbBuilder::DateUnit::NanosecondsSince2001);
}

// Adds an outbound message dated the given seconds from kSendTime, where a negative value lies
// before it. The defaults describe a text that was sent and delivered without error.
ChatDbBuilder::MessageRef sent(ChatDbBuilder &db, const ChatDbBuilder::ChatRef &chat, int seconds,
    qint64 error = 0, bool delivered = true, bool isSent = true)
{
    ChatDbBuilder::MessageSpec spec;
    spec.text = QStringLiteral("on my way");
    spec.fromMe = true;
    spec.date = kSendTime.addSecs(seconds);
    spec.error = error;
    spec.isDelivered = delivered;
    spec.isSent = isSent;
    return db.addMessage(chat, spec);
}

} // namespace

TEST(IMessageDeliveryConfirmerTest, DefaultsToTheMessagesDatabaseOfTheStorageHome)
{
    TempHome home;
    EXPECT_EQ(QDir::cleanPath(IMessageDeliveryConfirmer().dbPath()), QDir::cleanPath(confirmerDbPath(home)));
}

TEST(IMessageDeliveryConfirmerTest, ReportsTheNewestOutboundMessageToThePerson)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    ChatDbBuilder db(confirmerDbPath(home));
    const auto ann = db.addDirectChat(QStringLiteral("+15551234567"));
    const auto bob = db.addDirectChat(QStringLiteral("bob@example.com"));
    sent(db, ann, -5, 0, true, true); // before the send time
    sent(db, ann, 1, 0, true, true);
    sent(db, ann, 2, 22, false, false); // the newest to Ann
    db.addText(ann, QStringLiteral("got it"), kSendTime.addSecs(3), false); // incoming
    sent(db, bob, 4, 0, true, true); // newer, another person

    const IMessageDeliveryConfirmer confirmer(db.path());
    // Of Ann's rows, -5 is too early, +1 is older than +2, and +3 is incoming. That leaves the
    // failed message at +2 with error 22; Bob's newer success at +4 must not hide it.
    const auto outcome = confirmer.latestOutbound(QStringLiteral("(555) 123-4567"), sinceNanos(kSendTime));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(
        *outcome, (IMessageDeliveryConfirmer::Outcome { QStringLiteral("iMessage"), 22, false, false }));

    const auto toBob = confirmer.latestOutbound(QStringLiteral("BOB@example.com"), sinceNanos(kSendTime));
    ASSERT_TRUE(toBob);
    EXPECT_EQ(*toBob, (IMessageDeliveryConfirmer::Outcome { QStringLiteral("iMessage"), 0, true, true }));

    // Nothing sent to Ann since a later time; a handle without a key; no database.
    EXPECT_FALSE(confirmer.latestOutbound(QStringLiteral("+15551234567"), sinceNanos(kSendTime.addSecs(3))));
    EXPECT_FALSE(confirmer.latestOutbound(QStringLiteral(" "), sinceNanos(kSendTime)));
    EXPECT_FALSE(IMessageDeliveryConfirmer(home.file(QStringLiteral("none.db")))
                     .latestOutbound(QStringLiteral("+15551234567"), sinceNanos(kSendTime)));
}

TEST(IMessageDeliveryConfirmerTest, ANullServiceReadsAsNone)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    ChatDbBuilder db(confirmerDbPath(home));
    const auto ann = db.addDirectChat(QStringLiteral("+15551234567"));
    const auto message = sent(db, ann, 1);
    // Clears the column directly, on the row just added. The lookup must then give no service at
    // all, which is different from an empty text, while the other fields are still read.
    db.db().run(QStringLiteral("UPDATE message SET service = NULL WHERE ROWID = ?"), { message.rowId });

    // A limit of 0 is the start of 2001, so the date excludes nothing here.
    const auto outcome
        = IMessageDeliveryConfirmer(db.path()).latestOutbound(QStringLiteral("+15551234567"), 0);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->service);
    EXPECT_TRUE(outcome->delivered);
}

TEST(IMessageDeliveryConfirmerTest, LooksAtTheNewestTwentyFiveOutboundRowsOnly)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    // Ann's message is older than all of Bob's. With 24 of his it is the 25th newest and still
    // found; with 25 it is the 26th and out of reach. This also shows that the limit counts rows
    // before they are narrowed to the person.
    for (const int others : { 24, 25 }) {
        TempHome home;
        ChatDbBuilder db(confirmerDbPath(home));
        const auto ann = db.addDirectChat(QStringLiteral("+15551234567"));
        const auto bob = db.addDirectChat(QStringLiteral("+15559876543"));
        // The rows go in as one transaction, which must be committed before the confirmer reads,
        // because uncommitted rows are not visible to another connection.
        db.begin();
        sent(db, ann, 1, 7);
        for (int i = 0; i < others; ++i)
            sent(db, bob, 10 + i);
        db.commit();
        const auto outcome = IMessageDeliveryConfirmer(db.path()).latestOutbound(
            QStringLiteral("+15551234567"), sinceNanos(kSendTime));
        if (others == 24) {
            ASSERT_TRUE(outcome) << "the 25th newest row";
            // The code 7 was given to Ann's message only, so it proves that the row found is hers
            // and not one of Bob's.
            EXPECT_EQ(outcome->errorCode, 7);
        } else {
            EXPECT_FALSE(outcome) << "the 26th newest row";
        }
    }
}
