/*
 * Tests the builder that turns sent messages into voice profiles on disk, from the filter for
 * usable messages to the error texts shown to users. The build tests make lists with
 * conversation(), often merge them with newestFirst(), and pass them to buildAndWrite() with the
 * fixed time kNow. They then check the returned summaries, the files under the temporary home, or
 * both. Much of the data sits just at or below 30 messages, the least that a build, a
 * conversation's own profile or the group type needs.
 */
#include "textingstyle/VadivozArireBuildRun.h"

#include "StyleFixtures.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/TempHome.h"
#include "textingstyle/VadivozArirePaths.h"
#include "textingstyle/VadivozArireVoiceFolder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::VadivozArireBuilder;
using namespace zarvo::style_fixtures;

namespace {

// A fixed build time keeps the results independent of the day the tests run.
const QDateTime kNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
// Seconds since 1970 in UTC. The default newest message, 1e6 seconds later, falls on 2026-01-12 at
// 13:46:40, well before kNow.
constexpr double kT0 = 1767225600; // 2026-01-01

// `count` messages of one conversation, an hour apart, newest first from `newest`.
QList<VoiceMessage> conversation(qint64 chat, int count, const QString &text = QStringLiteral("sounds good"),
    int participants = 1, double newest = kT0 + 1e6)
{
    QList<VoiceMessage> messages;
    // Message 0 lies at `newest` and each later one 3600 seconds before it, so a single
    // conversation is already in order and needs no newestFirst().
    for (int i = 0; i < count; ++i)
        messages.append(sent(text, newest - i * 3600.0, chat, participants, {}, QStringLiteral("Chat %1").arg(chat)));
    return messages;
}

// Merges joined conversations into one list by date. The sort is stable, so messages with equal
// dates, which chats with the same `newest` have, stay in the order the test appended them.
QList<VoiceMessage> newestFirst(QList<VoiceMessage> messages)
{
    std::stable_sort(messages.begin(), messages.end(),
        [](const VoiceMessage &a, const VoiceMessage &b) { return a.date > b.date; });
    return messages;
}

// Keeps the order of the summaries, so comparing the whole list checks the order too.
QStringList ids(const QList<VadivozArireProfileSummary> &summaries)
{
    QStringList list;
    for (const VadivozArireProfileSummary &s : summaries)
        list.append(s.id);
    return list;
}

// GoogleTest makes a new fixture object for each test, so each one starts with an empty home and
// sees no profiles from another.
class BuildRunTest : public ::testing::Test {
protected:
    TempHome home;

    // A profile counts as written once its fingerprint.json exists; the folder alone is not
    // enough.
    bool written(const QString &id) const
    {
        return QFileInfo::exists(VadivozArirePaths::profileDirectory(id) + QStringLiteral("/fingerprint.json"));
    }
};

} // namespace

TEST(VadivozArireUsableTest, ShortMessagesAndTapbackEchoesAreNotUsable)
{
    struct Case {
        QString text;
        bool usable;
    };
    // Two characters are enough and one is not. The emoji pair is five UTF-16 units joined into
    // one visible character, so the length must be counted in characters as a reader sees them. An
    // echo needs both the capitalised verb and a quotation after it, in curly or straight quotes:
    // "loved" in lower case and "Loved it" without quotes stay usable.
    const std::vector<Case> cases = {
        { QStringLiteral("ok"), true },
        { QStringLiteral("k"), false },
        { QStringLiteral("\U0001F468\u200D\U0001F469"), false }, // one character
        { QStringLiteral("Loved \u201Csee you\u201D"), false },
        { QStringLiteral("Laughed at \"that\""), false },
        { QStringLiteral("Removed \u201Ca heart\u201D"), false },
        { QStringLiteral("loved \u201Csee you\u201D"), true },
        { QStringLiteral("Loved it"), true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(isUsable(sent(c.text, 0, 1)), c.usable) << c.text.toStdString();
}

TEST_F(BuildRunTest, TooFewUsableMessagesWritesNothing)
{
    QList<VoiceMessage> messages = conversation(1, 29);
    // Two echoes raise the total to 31, yet the error must report 29: filtering comes before the
    // count is compared with 30.
    messages.append(sent(QStringLiteral("Loved \u201Csounds good\u201D"), kT0, 1));
    messages.append(sent(QStringLiteral("Liked \"ok\""), kT0, 1));
    const auto result = buildAndWrite(messages, kNow);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, VadivozArireError::Kind::InsufficientSample);
    EXPECT_EQ(userFacingError(*result.error), QStringLiteral("Needs at least 30 sent messages; found 29."));
    // Even the root folder must be missing, so the check has to come before anything is created.
    EXPECT_FALSE(QFileInfo::exists(VadivozArirePaths::voiceRoot()));
}

TEST_F(BuildRunTest, ThirteenConversationsGiveTwelveProfiles)
{
    QList<VoiceMessage> messages;
    for (int chat = 1; chat <= 13; ++chat) {
        // Chat 13 and chat 12 tie for fewest messages; chat 13's newest is older.
        const int count = chat >= 12 ? 30 : 40 + chat;
        messages += conversation(chat, count, QStringLiteral("sounds good"), 1, kT0 + 1e6 - (chat == 13 ? 5e5 : 0));
    }
    const auto result = buildAndWrite(newestFirst(messages), kNow);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value->specific.size(), 12);
    EXPECT_FALSE(ids(result.value->specific).contains(QStringLiteral("chat-13")));
    EXPECT_TRUE(ids(result.value->specific).contains(QStringLiteral("chat-12")));
    EXPECT_FALSE(written(QStringLiteral("chat-13")));
    EXPECT_EQ(result.value->specific.front().id, QStringLiteral("chat-11"));
    // The base profile still counts the conversation that was left out: 506 messages from chats 1
    // to 11 plus 60 from the last two make 566.
    EXPECT_EQ(result.value->profile.sample_size, messages.size());
    EXPECT_TRUE(written(QStringLiteral("base")));
}

TEST_F(BuildRunTest, CloseContactsTakeTheEightBusiestOneToOneChats)
{
    QList<VoiceMessage> messages;
    // Sizes run from 31 to 39, so chat 1 is the smallest and drops out of the eight. The others
    // add up to 32 + 33 + ... + 39 = 284.
    for (int chat = 1; chat <= 9; ++chat)
        messages += conversation(chat, 30 + chat);
    messages += conversation(50, 29, QStringLiteral("group hello there"), 3);
    const auto result = buildAndWrite(newestFirst(messages), kNow);
    ASSERT_TRUE(result.ok());
    ASSERT_FALSE(result.value->types.isEmpty());
    const VadivozArireProfileSummary close = result.value->types.front();
    EXPECT_EQ(close.id, QStringLiteral("type-close-contacts"));
    int expected = 0;
    for (int chat = 2; chat <= 9; ++chat)
        expected += 30 + chat;
    EXPECT_EQ(close.sampleSize, expected);
    // The 29-message group chat has no profile of its own, yet feeds no group bucket of 30.
    EXPECT_FALSE(ids(result.value->types).contains(QStringLiteral("type-group-chats")));
    EXPECT_FALSE(ids(result.value->specific).contains(QStringLiteral("chat-50")));
}

TEST_F(BuildRunTest, MedianLengthThresholdsAreInclusive)
{
    struct Case {
        int length;
        bool quick;
        bool longer;
    };
    // All 30 messages in a case have the same length, which makes that length the median. The
    // lengths sit on both sides of each limit: 35 is still quick and 36 is not, 80 is already
    // longer and 79 is not. Two participants make the chat a group, hence no close contacts.
    const std::vector<Case> cases = { { 35, true, false }, { 36, false, false }, { 79, false, false }, { 80, false, true } };
    for (const Case &c : cases) {
        // A home for each case keeps the files of one length away from the next.
        TempHome caseHome;
        QList<VoiceMessage> messages = conversation(7, 30, QString(c.length, QLatin1Char('a')), 2);
        const auto result = buildAndWrite(messages, kNow);
        ASSERT_TRUE(result.ok()) << c.length;
        const QStringList types = ids(result.value->types);
        EXPECT_EQ(types.contains(QStringLiteral("type-quick-checkins")), c.quick) << c.length;
        EXPECT_EQ(types.contains(QStringLiteral("type-longer-updates")), c.longer) << c.length;
        EXPECT_TRUE(types.contains(QStringLiteral("type-group-chats"))) << c.length;
        EXPECT_FALSE(types.contains(QStringLiteral("type-close-contacts"))) << c.length;
    }
}

TEST_F(BuildRunTest, GroupChatsCountEvenWithoutAnEligibleConversation)
{
    QList<VoiceMessage> messages;
    // Three groups of 12 give 36 messages: enough for the base and the group type, while no single
    // chat reaches the 30 it needs for its own profile.
    for (int chat = 1; chat <= 3; ++chat)
        messages += conversation(chat, 12, QStringLiteral("hey all"), 4);
    const auto result = buildAndWrite(newestFirst(messages), kNow);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value->specific.isEmpty());
    EXPECT_EQ(ids(result.value->types), QStringList { QStringLiteral("type-group-chats") });
}

TEST_F(BuildRunTest, OnlyTheBaseWhenNothingElseQualifies)
{
    QList<VoiceMessage> messages;
    // Six chats of 6 also give 36 messages, but these are one-to-one. Unlike the group messages in
    // the test before, they do not add up to a type when no chat qualifies by itself.
    for (int chat = 1; chat <= 6; ++chat)
        messages += conversation(chat, 6);
    const auto result = buildAndWrite(newestFirst(messages), kNow);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value->specific.isEmpty());
    EXPECT_TRUE(result.value->types.isEmpty());
    EXPECT_EQ(QDir(VadivozArirePaths::voiceRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("base") });
    EXPECT_TRUE(result.value->guides.contains(QStringLiteral("base")));
}

TEST_F(BuildRunTest, FailedSecondWriteKeepsWhatCameBeforeAndStops)
{
    // Sizes 50, 40 and 35 fix the order of writing: the base, chat 1, chat 2, chat 3, then the
    // types. The failure at chat 2 therefore leaves the first two in place and the rest unwritten.
    QList<VoiceMessage> messages = conversation(1, 50) + conversation(2, 40) + conversation(3, 35);
    // A plain file where the second conversation's folder belongs.
    writeFile(VadivozArirePaths::voiceRoot() + QStringLiteral("/chat-2"), "in the way");
    const auto result = buildAndWrite(newestFirst(messages), kNow);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, VadivozArireError::Kind::WriteFailed);
    EXPECT_TRUE(userFacingError(*result.error).startsWith(QStringLiteral("Couldn't save voice files. ")));
    EXPECT_TRUE(written(QStringLiteral("base")));
    EXPECT_TRUE(written(QStringLiteral("chat-1")));
    EXPECT_FALSE(written(QStringLiteral("chat-3")));
    EXPECT_FALSE(written(QStringLiteral("type-close-contacts")));
}

TEST_F(BuildRunTest, RebuildKeepsFoldersAndGuidesItNoLongerBuilds)
{
    ASSERT_TRUE(buildAndWrite(conversation(1, 40) + conversation(2, 31), kNow).ok());
    ASSERT_TRUE(writeGuide(QStringLiteral("chat-2"), QStringLiteral("# my guide")).ok());
    // The second build no longer has chat 2, but its folder and the guide saved in it must survive
    // and still load.
    ASSERT_TRUE(buildAndWrite(conversation(1, 40), kNow).ok());
    const LoadedProfiles loaded = loadProfilesFromDisk();
    EXPECT_TRUE(ids(loaded.specific).contains(QStringLiteral("chat-2")));
    EXPECT_EQ(loaded.guides.value(QStringLiteral("chat-2")), QStringLiteral("# my guide"));
}

TEST_F(BuildRunTest, SummariesOfEqualSizeByName)
{
    // Both chats have 30 messages, so size cannot order the summaries and the name has to. The
    // names run against the order of picking, which shows that the list is sorted again
    // afterwards.
    QList<VoiceMessage> messages;
    // B is picked first (its latest message is newer); the list still reads A, B.
    for (VoiceMessage m : conversation(1, 30, QStringLiteral("sounds good"), 1, kT0 + 2e6)) {
        m.displayName = QStringLiteral("B");
        messages.append(m);
    }
    for (VoiceMessage m : conversation(2, 30)) {
        m.displayName = QStringLiteral("A");
        messages.append(m);
    }
    const auto result = buildAndWrite(newestFirst(messages), kNow);
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value->specific.size(), 2);
    EXPECT_EQ(result.value->specific[0].displayName, QStringLiteral("A"));
    EXPECT_EQ(result.value->specific[1].displayName, QStringLiteral("B"));
}

TEST_F(BuildRunTest, ReadsTheMessagesDatabaseOfTheStorageHome)
{
    // The temporary home decides where this path points, so the build without arguments reads this
    // database and not the user's own.
    ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
    const auto chat = db.addDirectChat(QStringLiteral("friend@example.com"));
    db.begin();
    for (int i = 0; i < 31; ++i)
        db.addText(chat, QStringLiteral("hey, on my way %1").arg(i), kNow.addSecs(-i * 3600), true);
    db.commit();
    db.close();
    // The test body runs on the GUI thread, where the shared test main reports any database open
    // as a failure. The allowance must exist before buildAndWrite() and lasts to the end of the
    // test, covering both builds.
    SqliteDatabase::GuiThreadOpenAllowance allowance;
    const auto result = buildAndWrite();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value->profile.sample_size, 31);
    // The profile id comes from the chat's row id in the database, and the display name falls back
    // to the handle.
    EXPECT_EQ(ids(result.value->specific), QStringList { QStringLiteral("chat-") + QString::number(chat.rowId) });
    EXPECT_EQ(result.value->specific.front().displayName, QStringLiteral("friend@example.com"));

    // With the database gone, the same call must report an error, even though the first build's
    // profiles are still on disk.
    QFile::remove(AppStoragePaths::messagesDatabasePath());
    const auto missing = buildAndWrite();
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(userFacingError(*missing.error), QStringLiteral("Messages database not found."));
}

TEST(VadivozArireErrorTextTest, OneLinePerCase)
{
    // The detail follows a fixed sentence for its kind. For a failed open only the beginning and
    // the end are checked, so the words between them may change without breaking this test.
    EXPECT_EQ(userFacingError({ VadivozArireError::Kind::SqlitePrepare, QStringLiteral("no such table: chat") }),
        QStringLiteral("Couldn't scan Messages. no such table: chat"));
    EXPECT_EQ(userFacingError({ VadivozArireError::Kind::WriteFailed, QStringLiteral("disk full") }),
        QStringLiteral("Couldn't save voice files. disk full"));
    EXPECT_TRUE(userFacingError({ VadivozArireError::Kind::SqliteOpen, QStringLiteral("locked") })
                    .startsWith(QStringLiteral("Couldn't read Messages. ")));
    EXPECT_TRUE(userFacingError({ VadivozArireError::Kind::SqliteOpen, QStringLiteral("locked") }).endsWith(QStringLiteral("locked")));
}
