/*
 * Checks how typed handles lead to an existing chat in the Messages database, for one person and
 * for a pair. Apart from the tests of guids, of default paths and of bad files, a test builds its
 * own chat.db under a temporary home, adds chats and dated messages, and points a resolver at that
 * same path. The messages matter only for their dates, which rank the chats that match. Both
 * resolvers are held to the same order of rules: contact keys select the candidates, two full
 * international numbers must also agree in every digit, then the newest chat wins and a higher
 * ROWID breaks a tie.
 */
#include "core/SqliteDatabase.h"
#include "imessage/IMessageDirectChatResolver.h"
#include "imessage/IMessageGroupResolver.h"

#include "services/ContactAvatarStore.h"
#include "support/ChatDbBuilder.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Zero point of the message dates, fixed in UTC so that the result does not depend on the time
// zone of the machine.
const QDateTime kBase(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

// The builder writes to this path and the resolvers' default path must equal it, so a change of
// the layout has to be made on both sides.
QString chatDbPath(const TempHome &home)
{
    return home.file(QStringLiteral("Library/Messages/chat.db"));
}

// A one-to-one chat under an explicit guid, for a handle row shared with other chats.
ChatDbBuilder::ChatRef directChat(ChatDbBuilder &db, const QString &guid, const QString &handleId,
    const QString &service = QStringLiteral("iMessage"))
{
    ChatDbBuilder::ChatSpec spec;
    spec.guid = guid;
    spec.identifier = handleId;
    spec.service = service;
    spec.handleRowIds = { db.addHandle(handleId, service) };
    return db.addChat(spec);
}

// Adds an incoming text, as the final false says, dated the given minutes after kBase: 30 gives
// 09:30. Its only effect on the lookups here is to date the chat.
void message(ChatDbBuilder &db, const ChatDbBuilder::ChatRef &chat, int minutes)
{
    db.addText(chat, QStringLiteral("hello"), kBase.addSecs(minutes * 60), false);
}

} // namespace

// The service is the text before the first ";" and is compared as a whole and without regard to
// case. So "IMESSAGE" passes, while "iMessageLite" does not pass as a prefix match and an empty
// service is refused.
TEST(IMessageDirectChatResolverTest, AddressableGuidsAreTheThreeMessageServices)
{
    const struct {
        const char *guid;
        bool addressable;
    } cases[] = {
        { "iMessage;-;+15551234567", true },
        { "IMESSAGE;-;a@example.com", true },
        { "SMS;-;+15551234567", true },
        { "rcs;-;+15551234567", true },
        { "iMessage", true }, // no ";": the whole text is the service
        { "any;-;+15551234567", false },
        { "iMessageLite;-;+15551234567", false },
        { ";-;+15551234567", false },
        { "", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(IMessageDirectChatResolver::isAddressableChatGUID(QString::fromUtf8(c.guid)), c.addressable)
            << c.guid;
}

// The resolvers take their default path from the storage home, so the TempHome must exist before
// they are constructed. cleanPath on both sides keeps a doubled slash or a "." from failing the
// comparison.
TEST(IMessageDirectChatResolverTest, DefaultsToTheMessagesDatabaseOfTheStorageHome)
{
    TempHome home;
    EXPECT_EQ(QDir::cleanPath(IMessageDirectChatResolver().dbPath()), QDir::cleanPath(chatDbPath(home)));
    EXPECT_EQ(QDir::cleanPath(IMessageGroupResolver().dbPath()), QDir::cleanPath(chatDbPath(home)));
}

TEST(IMessageDirectChatResolverTest, FindsTheAddressableChatOfThePersonWhateverTheWrittenForm)
{
    // A named local and not a temporary, so that it lives until the test ends and covers the
    // lookups made on this thread.
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    ChatDbBuilder db(chatDbPath(home));
    const auto addressable
        = directChat(db, QStringLiteral("iMessage;-;+15551234567"), QStringLiteral("+15551234567"));
    // Newer, but its service part is none a send can address.
    const auto other = directChat(db, QStringLiteral("any;-;+15551234567"), QStringLiteral("+15551234567"));
    // Stored in mixed case and left without messages: the lookup further down must find it in yet
    // another casing, and must not require a dated chat.
    const auto mail = db.addDirectChat(QStringLiteral("Ann@Example.com"));
    // These two handles occur in this group only, which is what lets the refusals at the end show
    // that a group is not taken for a one-to-one chat.
    const auto group = db.addGroupChat({ QStringLiteral("+15559876543"), QStringLiteral("bob@example.com") });
    message(db, addressable, 1);
    message(db, other, 50);
    message(db, group, 60);

    const IMessageDirectChatResolver resolver(db.path());
    // One number with its country code, without it, and with other punctuation plus surrounding
    // blanks. All three must reduce to the contact key of the stored +15551234567.
    for (const char *written : { "+15551234567", "(555) 123-4567", " 555.123.4567\n" }) {
        const auto chat = resolver.resolveDirectChat(QString::fromUtf8(written));
        ASSERT_TRUE(chat) << written;
        // Compares the row id and the guid together, so a result that mixes the two chats of this
        // person would fail as well.
        EXPECT_EQ(*chat, (IMessageResolvedChat { addressable.rowId, addressable.guid })) << written;
    }
    const auto byMail = resolver.resolveDirectChat(QStringLiteral("ann@example.COM"));
    ASSERT_TRUE(byMail);
    EXPECT_EQ(byMail->chatID, mail.rowId);

    // A member of a group chat has no one-to-one chat; a handle without a key matches nothing.
    EXPECT_FALSE(resolver.resolveDirectChat(QStringLiteral("+15559876543")));
    EXPECT_FALSE(resolver.resolveDirectChat(QStringLiteral("bob@example.com")));
    EXPECT_FALSE(resolver.resolveDirectChat(QStringLiteral("   ")));
    EXPECT_FALSE(resolver.resolveDirectChat(QStringLiteral("no digits")));
}

// The newest message ranks a chat, a chat without messages ranks below a dated one, and the higher
// ROWID settles what is left. In the last case SMS at 09:10 beats the undated iMessage chat even
// though that chat has the higher ROWID.
TEST(IMessageDirectChatResolverTest, SeveralChatsOfOnePersonGoToTheMostRecentlyUsed)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    const struct {
        const char *name;
        std::optional<int> smsMinutes; // newest message of each chat, none for no messages
        std::optional<int> iMessageMinutes;
        bool smsWins;
    } cases[] = {
        { "newer SMS chat", 30, 10, true },
        { "newer iMessage chat", 10, 30, false },
        { "equal dates: higher ROWID", 10, 10, false },
        { "no dates: higher ROWID", std::nullopt, std::nullopt, false },
        { "dated beats undated", 10, std::nullopt, true },
    };
    for (const auto &c : cases) {
        // A fresh home and database for each case, so that chats and dates of the case before
        // cannot take part in the ranking.
        TempHome home;
        ChatDbBuilder db(chatDbPath(home));
        // The number is registered under the SMS service here and under iMessage below, so the
        // lookup has to gather the person's chats across both services.
        const auto sms = directChat(
            db, QStringLiteral("SMS;-;+15551234567"), QStringLiteral("+15551234567"), QStringLiteral("SMS"));
        const auto imessage
            = directChat(db, QStringLiteral("iMessage;-;+15551234567"), QStringLiteral("+15551234567"));
        // The two tie cases expect the iMessage chat only because it was added second. If the
        // builder gave out row ids in another order, those expectations would mean nothing, so the
        // test stops here.
        ASSERT_LT(sms.rowId, imessage.rowId);
        if (c.smsMinutes)
            message(db, sms, *c.smsMinutes);
        if (c.iMessageMinutes)
            message(db, imessage, *c.iMessageMinutes);

        // Asked without a country code, so the contact key alone admits both chats and the ranking
        // has to choose.
        const auto chat
            = IMessageDirectChatResolver(db.path()).resolveDirectChat(QStringLiteral("5551234567"));
        ASSERT_TRUE(chat) << c.name;
        EXPECT_EQ(chat->chatGUID, c.smsWins ? sms.guid : imessage.guid) << c.name;
    }
}

TEST(IMessageDirectChatResolverTest, FullInternationalNumbersMustAgreeInEveryDigit)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    // A London mobile and a Georgia number end in the same ten digits, so they share a contact
    // key; a send to one must never be routed into the other's chat.
    EXPECT_EQ(ContactAvatarStore::canonicalKey(QStringLiteral("+447700900123")),
        ContactAvatarStore::canonicalKey(QStringLiteral("+17700900123")));

    // Both sides are compared digit by digit only when both are written with a country code;
    // punctuation does not count, so "+44 7700 900123" reads as 447700900123. If one side lacks
    // the code, the key decides, here 7700900123 for either country. Mail addresses are compared
    // without regard to case.
    const struct {
        const char *given;
        const char *stored;
        bool same;
    } cases[] = {
        { "+447700900123", "+17700900123", false },
        { "+44 7700 900123", "+447700900123", true },
        { "+1 (770) 090-0123", "+17700900123", true },
        { "7700900123", "+17700900123", true }, // one side without country code: the key decides
        { "+447700900123", "(770) 090-0123", true },
        { "+447700900124", "+447700900123", false },
        { "ann@example.com", "ANN@example.com", true },
    };
    for (const auto &c : cases)
        EXPECT_EQ(IMessageDirectChatResolver::isSameRecipient(
                      QString::fromUtf8(c.given), QString::fromUtf8(c.stored)),
            c.same)
            << c.given << " / " << c.stored;

    TempHome home;
    ChatDbBuilder db(chatDbPath(home));
    const auto london = db.addDirectChat(QStringLiteral("+447700900123"));
    const auto georgia = db.addDirectChat(QStringLiteral("+17700900123"));
    message(db, london, 1);
    message(db, georgia, 30); // newer, and would win on the key alone

    const IMessageDirectChatResolver resolver(db.path());
    // Both chats share the key 7700900123 and Georgia is newer, 09:30 against 09:01. Getting
    // London shows that candidates with other digits are dropped before the newest is picked, not
    // after.
    const auto toLondon = resolver.resolveDirectChat(QStringLiteral("+44 7700 900123"));
    ASSERT_TRUE(toLondon);
    EXPECT_EQ(toLondon->chatID, london.rowId);
    const auto toGeorgia = resolver.resolveDirectChat(QStringLiteral("+17700900123"));
    ASSERT_TRUE(toGeorgia);
    EXPECT_EQ(toGeorgia->chatID, georgia.rowId);
    // Same last ten digits as both stored chats but a different country code. The answer must be
    // none; falling back to the key would send the text to a stranger.
    EXPECT_FALSE(resolver.resolveDirectChat(QStringLiteral("+337700900123")));
}

// The mail address is the same in both groups, so the phone number alone tells them apart. One
// participant who disagrees in the full digits must rule out the whole group.
TEST(IMessageGroupResolverTest, AGroupWithAnotherCountrysNumberIsNotTheTarget)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    ChatDbBuilder db(chatDbPath(home));
    const auto withLondon
        = db.addGroupChat({ QStringLiteral("+447700900123"), QStringLiteral("sam@example.com") });
    const auto withGeorgia
        = db.addGroupChat({ QStringLiteral("+17700900123"), QStringLiteral("sam@example.com") });
    message(db, withLondon, 1);
    message(db, withGeorgia, 30); // newer, and would win on the keys alone

    const IMessageGroupResolver resolver(db.path());
    const auto toLondon = resolver.resolveExactGroup(
        { QStringLiteral("+44 7700 900123"), QStringLiteral("sam@example.com") });
    ASSERT_TRUE(toLondon);
    EXPECT_EQ(toLondon->chatID, withLondon.rowId);
    EXPECT_FALSE(
        resolver.resolveExactGroup({ QStringLiteral("+337700900123"), QStringLiteral("sam@example.com") }));
    // Without a country code the contact key still decides, newest first.
    const auto byKey
        = resolver.resolveExactGroup({ QStringLiteral("7700900123"), QStringLiteral("sam@example.com") });
    ASSERT_TRUE(byKey);
    EXPECT_EQ(byKey->chatID, withGeorgia.rowId);
}

// A database that cannot be read gives the same empty answer as a person without a chat, so
// callers need no separate error path.
TEST(IMessageDirectChatResolverTest, MissingOrUnreadableDatabaseAnswersNothing)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    // No builder has run in this home, so there is no file at the path and both resolvers meet a
    // missing database.
    EXPECT_FALSE(
        IMessageDirectChatResolver(chatDbPath(home)).resolveDirectChat(QStringLiteral("+15551234567")));
    EXPECT_FALSE(IMessageGroupResolver(chatDbPath(home))
                     .resolveExactGroup({ QStringLiteral("+15551234567"), QStringLiteral("a@example.com") }));

    const QString garbage = home.file(QStringLiteral("garbage.db"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes lack the header of an SQLite file. SQLite reads the header lazily, so the open
    // itself may succeed and the failure appear only at the first statement; both stages must end
    // in an empty answer.
    file.write(QByteArray(4096, 'x'));
    // Closed before the lookups so that the buffered bytes are on disk; otherwise the resolvers
    // could meet an empty file, which SQLite accepts as an empty database.
    file.close();
    EXPECT_FALSE(IMessageDirectChatResolver(garbage).resolveDirectChat(QStringLiteral("+15551234567")));
    EXPECT_FALSE(IMessageGroupResolver(garbage).resolveExactGroup(
        { QStringLiteral("+15551234567"), QStringLiteral("a@example.com") }));
}

// A group matches when its participants are exactly the two asked for, compared by contact key and
// not by spelling.
TEST(IMessageGroupResolverTest, MatchesTheTwoPersonGroupByContactKeys)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    ChatDbBuilder db(chatDbPath(home));
    const auto pair = db.addGroupChat({ QStringLiteral("+15551234567"), QStringLiteral("Sam@Example.com") });
    const auto withThird = db.addGroupChat({ QStringLiteral("+15551234567"),
        QStringLiteral("sam@example.com"), QStringLiteral("+15550001111") });
    // A one-to-one chat with a member of the pair, present so that it could be picked up by
    // mistake.
    db.addDirectChat(QStringLiteral("+15551234567"));
    message(db, pair, 1);
    message(db, withThird, 40); // newer, but it has three participants

    const IMessageGroupResolver resolver(db.path());
    const auto group
        = resolver.resolveExactGroup({ QStringLiteral("(555) 123-4567"), QStringLiteral("SAM@example.com") });
    ASSERT_TRUE(group);
    EXPECT_EQ(*group, (IMessageResolvedGroup { pair.rowId, pair.guid }));

    // Each list must be refused for its own reason. The list of three fits withThird exactly and
    // is still refused, because the resolver answers for two people only. In the last list both
    // numbers are members of withThird, but no group consists of just those two.
    const QList<QStringList> refused = {
        { QStringLiteral("+15551234567") },
        { QStringLiteral("+15551234567"), QStringLiteral("sam@example.com"), QStringLiteral("+15550001111") },
        { QStringLiteral("+15551234567"), QStringLiteral("555-123-4567") }, // one person twice
        { QStringLiteral("+15551234567"), QStringLiteral("  ") }, // a handle without a key
        { QStringLiteral("+15551234567"), QStringLiteral("+15550001111") }, // no such chat
    };
    for (const QStringList &handles : refused)
        EXPECT_FALSE(resolver.resolveExactGroup(handles)) << handles.join(QLatin1Char(',')).toStdString();
}

TEST(IMessageGroupResolverTest, SeveralMatchingGroupsGoToTheMostRecentlyUsed)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    const struct {
        const char *name;
        std::optional<int> firstMinutes;
        std::optional<int> secondMinutes;
        bool firstWins;
    } cases[] = {
        { "older second", 30, 10, true },
        { "newer second", 10, 30, false },
        { "equal dates: higher ROWID", 10, 10, false },
        { "no dates: higher ROWID", std::nullopt, std::nullopt, false },
    };
    for (const auto &c : cases) {
        TempHome home;
        ChatDbBuilder db(chatDbPath(home));
        const QStringList ids = { QStringLiteral("+15551234567"), QStringLiteral("+15559876543") };
        const auto first = db.addGroupChat(ids);
        // A second chat with the same participants: Messages data can hold several, and the
        // contact keys cannot tell them apart.
        const auto second = db.addGroupChat(ids);
        // The tie cases rely on the second group having the higher ROWID, so the order is checked
        // before it is used.
        ASSERT_LT(first.rowId, second.rowId);
        if (c.firstMinutes)
            message(db, first, *c.firstMinutes);
        if (c.secondMinutes)
            message(db, second, *c.secondMinutes);
        const auto group = IMessageGroupResolver(db.path()).resolveExactGroup(ids);
        ASSERT_TRUE(group) << c.name;
        EXPECT_EQ(group->chatID, c.firstWins ? first.rowId : second.rowId) << c.name;
    }
}
