/*
 * Builds small Messages databases in a temporary folder, runs DeepReadScanner over them and checks
 * the rows, the statistics made from them, the window bound and the errors. The rows hold
 * measurements of a message, such as its length and ending, and not its text. DeepReadStyleProbe,
 * which measures such shapes, is tested directly at the end. Databases are filled inside a braced
 * block, so the builder is destroyed before the scanner opens the file.
 */
#include "labs/deepread/DeepReadScanner.h"
#include "labs/deepread/DeepReadStyleProbe.h"

#include "DeepReadFixture.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/ScopedEnv.h"

#include <QTemporaryDir>

namespace zarvo {
namespace {

using namespace drtest;

// Counts back from the fixed kNow in blocks of 24 hours, so results do not depend on the day of
// the run. Fractions work: 0.5 is 43,200,000 ms.
QDateTime daysAgo(double days)
{
    return kNow.addMSecs(qint64(-days * 86'400'000.0));
}

class DeepReadScannerTest : public ::testing::Test {
protected:
    QString dbPath() const { return dir.filePath("Library/Messages/chat.db"); }

    DeepReadResult<QList<DeepReadRawMessage>> read(int windowDays = 365) const
    {
        // The database is opened on the thread that runs the test, so the allowance has to stay
        // alive until read returns.
        const SqliteDatabase::GuiThreadOpenAllowance allowed;
        return DeepReadScanner(dbPath()).read(windowDays, kNow);
    }

    QTemporaryDir dir;
};

TEST_F(DeepReadScannerTest, ReadsOnlyOneToOneChatsInChatThenDateOrder)
{
    qint64 alice = 0, bob = 0;
    {
        // Nine messages go in and six rows are expected: the group message, the one without a
        // handle, the old one and the one dated in seconds drop out, while the shared one counts
        // twice.
        ChatDbBuilder db(dbPath());
        const auto a = db.addDirectChat("+15550100001");
        const auto b = db.addDirectChat("bob@example.com");
        const auto group = db.addGroupChat({ "+15550100002", "+15550100003" });
        ChatDbBuilder::ChatSpec lonely;
        lonely.identifier = "chat-without-handles";
        // This chat has no participant at all, so it must not pass for a one-to-one chat.
        const auto noHandle = db.addChat(lonely);
        alice = a.rowId;
        bob = b.rowId;

        // Bob's newest message is inserted first on purpose: plain insertion order would fail the
        // order checks below.
        db.addText(b, "later in bob's chat", daysAgo(1), true);
        db.addText(a, "Hey there.", daysAgo(3), false);
        db.addText(a, "  hi!  ", daysAgo(2), true);
        db.addText(group, "group talk", daysAgo(2), false);
        db.addText(noHandle, "nobody here", daysAgo(2), false);
        ChatDbBuilder::MessageSpec rich;
        // The text column is NULL and the words exist only in the archived body, which tests what
        // the scanner does when there is no plain text.
        rich.text = std::nullopt;
        rich.bodyText = QStringLiteral("only in the archived body");
        rich.date = daysAgo(0.5);
        rich.fromMe = true;
        db.addMessage(a, rich);
        // One message joined to both one-to-one chats is read once per chat.
        const auto shared = db.addText(b, "shared?", daysAgo(4), false);
        // addText has already joined the message to Bob's chat; this adds the join to Alice's. It
        // reuses the stored date, so both joins carry the same time.
        db.exec(QStringLiteral(
            "INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (%1, %2, %3)")
                    .arg(alice)
                    .arg(shared.rowId)
                    .arg(shared.storedDate));
        // Outside the window: a year and a day ago, and a row whose date is in seconds.
        db.addText(a, "too old", daysAgo(366), false);
        ChatDbBuilder::MessageSpec seconds;
        seconds.text = QStringLiteral("stored in seconds");
        // In seconds this date is 799243200, far below a window start of about 767793600 billion
        // nanoseconds, so the row looks ancient although it is one day old.
        seconds.rawDate = ChatDbBuilder::storedDate(daysAgo(1), ChatDbBuilder::DateUnit::SecondsSince2001);
        db.addMessage(a, seconds);
    }

    const auto result = read();
    ASSERT_TRUE(result) << result.error->userFacingText().toStdString();
    const QList<DeepReadRawMessage> &rows = *result.value;
    // An assertion that ends the test, because the lines below index up to rows[5].
    ASSERT_EQ(rows.size(), 6);
    // Alice's chat first (lower row id), by date: the shared one, the period, the "hi!", the NULL
    // text; then Bob's: the shared one again and his own.
    EXPECT_EQ(rows[0].chatID, alice);
    EXPECT_EQ(rows[0].bodyChars, 7);
    EXPECT_TRUE(rows[0].endsQuestion);
    EXPECT_EQ(rows[1].sentAt, daysAgo(3));
    EXPECT_FALSE(rows[1].fromMe);
    EXPECT_EQ(rows[1].bodyChars, 10);
    EXPECT_TRUE(rows[1].endsPeriod);
    EXPECT_FALSE(rows[1].lowercaseStart);
    EXPECT_TRUE(rows[2].fromMe);
    // The padding is trimmed before measuring: "  hi!  " counts as 3 characters, starts in
    // lowercase and ends with an exclamation mark.
    EXPECT_EQ(rows[2].bodyChars, 3);
    EXPECT_TRUE(rows[2].lowercaseStart);
    EXPECT_TRUE(rows[2].endsExclaim);
    // A message without plain text is still a row, with length 0 and no flags set; the archived
    // body is not measured.
    EXPECT_EQ(
        rows[3], (DeepReadRawMessage { alice, daysAgo(0.5), true, 0, false, false, false, false, false }));
    EXPECT_EQ(rows[4].chatID, bob);
    EXPECT_EQ(rows[4].sentAt, rows[0].sentAt);
    EXPECT_EQ(rows[5].chatID, bob);
    EXPECT_EQ(rows[5].sentAt, daysAgo(1));

    // The scan aggregates the same rows.
    const SqliteDatabase::GuiThreadOpenAllowance allowed;
    // Scanning needs an allowance of its own, since the one inside read() ended with that call.
    const auto stats = DeepReadScanner(dbPath()).scan(365, kNow, LocalCalendar(QTimeZone::utc(), Qt::Monday));
    ASSERT_TRUE(stats);
    // The shared message is counted once in each of the two chats here as well.
    EXPECT_EQ(stats.value->totalMessages, 6);
    EXPECT_EQ(stats.value->ghosting.threadsSampled, 2);
    EXPECT_EQ(stats.value->windowDays, 365);
}

TEST_F(DeepReadScannerTest, WindowStartIsNanosecondsSince2001)
{
    // 2026-05-01T12:00:00Z less 365 days is 2025-05-01T12:00:00Z = 767793600 s after 2001.
    EXPECT_EQ(DeepReadScanner::windowStart(365, kNow), 767793600LL * 1'000'000'000LL);
    // With a window of 0 days the start is the given time itself: one second after the 2001 epoch
    // is 1'000'000'000 ns.
    EXPECT_EQ(DeepReadScanner::windowStart(0, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1), Qt::UTC)),
        1'000'000'000LL);
    {
        ChatDbBuilder db(dbPath());
        const auto chat = db.addDirectChat("+15550100001");
        db.addText(chat, "just inside", daysAgo(365).addSecs(1), false);
        db.addText(chat, "just outside", daysAgo(365).addSecs(-1), false);
        db.addText(chat, "on the bound", daysAgo(365), false);
    }
    const auto result = read();
    ASSERT_TRUE(result);
    // The two are "just inside" and "on the bound": the window includes its first instant and
    // leaves out the second before it.
    EXPECT_EQ(result.value->size(), 2);
}

TEST_F(DeepReadScannerTest, FailuresCarryTheDatabaseText)
{
    // This has to run before anything is created at the path, since a missing file has an error of
    // its own, distinct from one that cannot be opened.
    EXPECT_EQ(read().error, DeepReadError::chatDbMissing());

    // A folder where the file should be cannot be opened.
    QDir().mkpath(dbPath());
    const auto refused = read();
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind, DeepReadError::Kind::SqliteOpen);
    EXPECT_FALSE(refused.error->message.isEmpty());
    EXPECT_TRUE(refused.error->userFacingText().startsWith("Could not read Messages. "));
    EXPECT_TRUE(refused.error->userFacingText().endsWith(refused.error->message));
    // The folder must go, or the next step could not create a database file under the same name.
    QDir(dbPath()).removeRecursively();

    // A database without the Messages tables refuses the statement.
    {
        // This is a valid database, so opening succeeds and the failure moves on to preparing the
        // statement.
        SqliteFixtureDb db(dbPath());
        db.exec(QStringLiteral("CREATE TABLE unrelated (x INTEGER)"));
    }
    const auto prepare = read();
    ASSERT_TRUE(prepare.error);
    EXPECT_EQ(prepare.error->kind, DeepReadError::Kind::SqlitePrepare);
    EXPECT_TRUE(prepare.error->message.contains("no such table")) << prepare.error->message.toStdString();
    // The opening words tell the two stages apart: "Could not read" for opening, "Could not scan"
    // for preparing. The database's own text follows in both.
    EXPECT_EQ(prepare.error->userFacingText(), "Could not scan Messages. " + prepare.error->message);
}

TEST(DeepReadScannerDefaults, ReadsTheMessagesDatabaseOfTheStorageHome)
{
    QTemporaryDir home;
    const ScopedEnv override(
        AppStoragePaths::kHomeOverrideVariable, QFile::encodeName(home.path()).constData());
    // No database is created in this home, as the check concerns the path alone.
    EXPECT_EQ(DeepReadScanner().databasePath(), home.filePath("Library/Messages/chat.db"));
}

TEST(DeepReadStyleProbe, MeasuresTheTrimmedText)
{
    using Shape = DeepReadStyleProbe::Shape;
    struct Case {
        const char *text;
        Shape shape;
    };
    // After the length, the flags stand for lowercase start, period, exclamation mark, question
    // mark and emoji. Length counts characters as a reader sees them, so an accent or skin tone
    // adds nothing. The case of the first letter decides the start, even after digits: "42
    // apples?" is a lowercase start, while "12 34" has no letter and is not. The no-break space
    // and U+3000 are trimmed like ordinary spaces.
    const Case cases[] = {
        { "  The.  ", { 4, false, true, false, false, false } },
        { "42 apples?", { 10, true, false, false, true, false } },
        { "...", { 3, false, true, false, false, false } },
        { "", {} },
        { " \n\t ", {} },
        { "Ok!", { 3, false, false, true, false, false } },
        { "\u00e9t\u00e9 ici", { 7, true, false, false, false, false } },
        { "E\u0301cole.", { 6, false, true, false, false, false } }, // a combining accent joins its letter
        { "hi \U0001F600", { 4, true, false, false, false, true } },
        { "\U0001F44D\U0001F3FD", { 1, false, false, false, false, true } }, // one thumb with its skin tone
        { "line\r\nbreak", { 10, true, false, false, false, false } }, // CR LF is one character
        { "\u2764\uFE0F", { 1, false, false, false, false, false } },
        { "12 34", { 5, false, false, false, false, false } },
        { "\u00a0word\u3000", { 4, true, false, false, false, false } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeepReadStyleProbe::measure(QString::fromUtf8(c.text)), c.shape) << c.text;
}

TEST(DeepReadStyleProbe, EmojiTable)
{
    // A character counts if it is shown as an emoji by default, or has the Emoji property and lies
    // above U+1F000. Digits, # and * have that property in Unicode too, so testing it alone would
    // flag plain numbers. A U+FE0F after the heart changes nothing, and an emoji between letters
    // is still found.
    const std::pair<const char *, bool> cases[] = {
        { "\U0001F600", true }, // grinning face: Emoji_Presentation
        { "\u231A", true }, // watch: Emoji_Presentation below U+1F000
        { "\u2764", false }, // heavy black heart: Emoji only, below U+1F000
        { "\u2764\uFE0F", false },
        { "\U0001F170", true }, // negative squared A: Emoji, above U+1F000
        { "0123456789", false },
        { "#*", false },
        { "plain text", false },
        { "a\U0001F680b", true },
    };
    for (const auto &[text, emoji] : cases)
        EXPECT_EQ(DeepReadStyleProbe::containsEmoji(QString::fromUtf8(text)), emoji) << text;
}

} // namespace
} // namespace zarvo
