// The statements of the iMessage candidate load against the reference statements they
// replace: on databases of random chats and messages both return exactly the same rows in the
// same order, and the replacements read through the indexes.
#include "labs/dontghost/DontGhostStatements.h"

#include "conversations/OracleRows.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/SqliteFixtureDb.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <random>

namespace zarvo {
namespace {

using Rows = zarvo::testing::OracleRows;
using zarvo::testing::OracleParam;

Rows run(const QByteArray &sql, const QList<OracleParam> &params = {})
{
    return zarvo::testing::runOracleStatement(sql, params);
}

std::string describe(const Rows &rows)
{
    return zarvo::testing::describeOracleRows(rows, 160);
}

// Returns the detail column of SQLite's query plan, one line per step. The statement's parameters
// can stay unbound, since explaining does not run it. A failure yields an empty list, so callers
// must check for that before they look for unwanted lines. The checks in here are EXPECT because
// ASSERT cannot be used in a function that returns a value.
QStringList planOf(const QByteArray &sql)
{
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(AppStoragePaths::messagesDatabasePath());
    EXPECT_TRUE(db.ok());
    QStringList lines;
    if (!db)
        return lines;
    SqliteResult<SqliteStatement> plan = db->prepare(("EXPLAIN QUERY PLAN " + sql).toStdString());
    EXPECT_TRUE(plan.ok());
    while (plan && plan->step() == SqliteStatement::StepResult::Row)
        lines.append(plan->columnText(3).value_or(QString()));
    return lines;
}

// One-to-one chats (some with a second handle row of the same address, some with none, some
// with two people), group chats, chats without messages, and messages of every content shape,
// with dates from a narrow range so that chats and messages share times. Returns the chat ids.
QList<qint64> buildRandom(quint32 seed)
{
    // The generator's sequence is fixed by the seed, so a failing seed can be run again and builds
    // the same chats with the same standard library.
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ChatDbBuilder::Options options;
    options.seed = seed;
    ChatDbBuilder db(AppStoragePaths::messagesDatabasePath(), options);
    db.begin();
    QList<ChatDbBuilder::ChatRef> chats;
    // The bound is drawn again before each pass. There are at least 8 and at most 24 chats, with
    // smaller counts more likely than an even draw would give.
    for (int i = 0; i < pick(8, 24); ++i) {
        // Only eleven addresses exist, so several chats often share one. The identifier adds the
        // loop index to stay unique.
        const QString handle = QStringLiteral("+1555000%1").arg(1000 + pick(0, 10));
        ChatDbBuilder::ChatSpec spec;
        spec.identifier = handle + QString::number(i);
        // The style is drawn apart from the handles below, so a chat of either style can have two
        // people, one or none.
        spec.style = pick(0, 6) == 0 ? 43 : 45;
        if (pick(0, 3) == 0)
            spec.displayName = QStringLiteral("Name %1").arg(i);
        switch (pick(0, 5)) {
        case 0: // the same address twice, on two services
            spec.handleRowIds = { db.addHandle(handle), db.addHandle(handle, QStringLiteral("SMS")) };
            break;
        case 1: // two people
            spec.handleRowIds = { db.addHandle(handle), db.addHandle(QStringLiteral("p%1@x.com").arg(pick(0, 4))) };
            break;
        case 2: // nobody
            break;
        default:
            spec.handleRowIds = { db.addHandle(handle) };
            break;
        }
        chats.append(db.addChat(spec));
    }
    const qint64 base = 790000000LL * 1000000000LL;
    for (const ChatDbBuilder::ChatRef &chat : chats) {
        // About one chat in five has no messages.
        const int count = pick(0, 4) == 0 ? 0 : pick(1, 40);
        for (int i = 0; i < count; ++i) {
            ChatDbBuilder::MessageSpec spec;
            // Up to 40 messages share 61 possible seconds, so equal times turn up within a chat
            // and between chats. They test whether both statements treat ties and limits alike.
            spec.rawDate = base + qint64(pick(0, 60)) * 1000000000LL;
            spec.fromMe = pick(0, 2) == 0;
            // The shapes are plain text, text only in the attributed body, blanks only, a reaction
            // without text, and, for two draws in six, nothing at all. A statement that filters on
            // content has to judge each of them as the reference does.
            switch (pick(0, 5)) {
            case 0:
                spec.text = QStringLiteral("text %1").arg(i);
                break;
            case 1:
                spec.text = std::nullopt;
                spec.bodyText = QStringLiteral("body %1").arg(i);
                break;
            case 2:
                spec.text = QStringLiteral("  ");
                spec.withAttributedBody = false;
                break;
            case 3:
                spec.text = std::nullopt;
                spec.withAttributedBody = false;
                spec.associatedMessageType = pick(0, 1) ? 2000 + pick(0, 7) : 3000 + pick(0, 7);
                break;
            default:
                spec.text = std::nullopt;
                spec.withAttributedBody = false; // no content at all
                break;
            }
            db.addMessage(chat, spec);
        }
    }
    db.commit();
    db.close();
    QList<qint64> ids;
    for (const ChatDbBuilder::ChatRef &chat : chats)
        ids.append(chat.rowId);
    return ids;
}

class DontGhostStatementsOracle : public ::testing::TestWithParam<quint32> { };

TEST_P(DontGhostStatementsOracle, ReplacementsReturnExactlyTheReferenceRows)
{
    const quint32 seed = GetParam();
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    // Must come before buildRandom, which writes to the path AppStoragePaths gives.
    TempHome home;
    const QList<qint64> chats = buildRandom(seed);
    // ANALYZE stores statistics in the file, and the planner may then choose other indexes or
    // another join order. The rows must not depend on that. The plain pass has to come first
    // because the statistics stay in the database.
    for (const bool analyzed : { false, true }) {
        if (analyzed) {
            SqliteFixtureDb db(AppStoragePaths::messagesDatabasePath());
            db.exec(QStringLiteral("ANALYZE"));
            db.close();
        }
        SCOPED_TRACE(analyzed ? "with statistics" : "as written");
        // The order within a run of one time is the plan's business in the reference statements.
        for (qint64 limit : { 0, 1, 3, 1500 }) {
            // Rows with the same time, column 4 here and column 1 in the transcript, are put in a
            // fixed order on both sides before comparing. The limit 1500 is more than 24 chats can
            // fill, so it compares the whole list, while 1 and 3 cut it short.
            const Rows fast = zarvo::testing::tiesInOrder(run(DontGhostStatements::recentChats(), { limit }), 4, limit);
            const Rows reference
                = zarvo::testing::tiesInOrder(run(DontGhostStatements::recentChatsReference(), { limit }), 4, limit);
            ASSERT_EQ(fast, reference) << "seed " << seed << " limit " << limit << "\n"
                                       << describe(fast) << "--\n"
                                       << describe(reference);
        }
        // Compared as returned, without evening out ties, so the order has to match exactly as
        // well.
        const Rows activity = run(DontGhostStatements::latestActivity());
        const Rows activityReference = run(DontGhostStatements::latestActivityReference());
        ASSERT_EQ(activity, activityReference) << "seed " << seed << "\n"
                                               << describe(activity) << "--\n"
                                               << describe(activityReference);
        // Two empty results would be equal too, so this makes sure the comparison had rows to work
        // on.
        ASSERT_FALSE(activity.isEmpty());
        for (const qint64 chat : chats) {
            // A chat has at most 40 messages, so 32 cuts off only the long ones and returns the
            // others whole.
            for (qint64 limit : { 1, 32 }) {
                const Rows fast = zarvo::testing::tiesInOrder(run(DontGhostStatements::transcript(), { chat, limit }), 1, limit);
                const Rows reference = zarvo::testing::tiesInOrder(
                    run(DontGhostStatements::transcriptReference(), { chat, limit }), 1, limit);
                ASSERT_EQ(fast, reference) << "seed " << seed << " chat " << chat << " limit " << limit << "\n"
                                           << describe(fast) << "--\n"
                                           << describe(reference);
            }
        }
    }
}

// The upper bound of Range is exclusive, so the seeds are 1 to 4.
INSTANTIATE_TEST_SUITE_P(Seeds, DontGhostStatementsOracle, ::testing::Range(quint32(1), quint32(5)));

// The replacements never walk the whole message table nor sort a chat's messages; without the
// join table's date copy the reference statements run.
TEST(DontGhostStatements, ReplacementsReadThroughTheIndexes)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    buildRandom(9);
    struct Case {
        const char *name;
        QByteArray sql;
    };
    const Case cases[] = {
        { "chat list", DontGhostStatements::recentChats() },
        { "latest activity", DontGhostStatements::latestActivity() },
        { "transcript", DontGhostStatements::transcript() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList plan = planOf(c.sql);
        // Without this check an empty plan would pass the loop below unnoticed.
        ASSERT_FALSE(plan.isEmpty());
        for (const QString &line : plan) {
            // SQLite writes SCAN for a walk through a whole table or index and SEARCH for a
            // lookup, so only the first is refused. The names after it are table names or the
            // aliases used in the statements, and renaming an alias there would make these checks
            // pass without testing anything.
            EXPECT_FALSE(line.startsWith(QLatin1String("SCAN m")) || line.startsWith(QLatin1String("SCAN message")))
                << plan.join(" / ").toStdString();
            EXPECT_FALSE(line.startsWith(QLatin1String("SCAN cmj")) || line.startsWith(QLatin1String("SCAN x")))
                << plan.join(" / ").toStdString();
        }
    }
    // SQLite reports this step when it has to sort rows itself. Without it the transcript comes
    // out of an index already in order, so a small limit can stop early. The other two statements
    // are not held to this.
    EXPECT_FALSE(planOf(DontGhostStatements::transcript()).join(" ").contains("TEMP B-TREE FOR ORDER BY"));

    DontGhostStatements::Schema old;
    old.joinMessageDate = false;
    // Compares the SQL text and not its rows: without the date column in the join table, both
    // calls must return the very same statement.
    EXPECT_EQ(DontGhostStatements::recentChats(old), DontGhostStatements::recentChatsReference(old));
    EXPECT_EQ(DontGhostStatements::latestActivity(old), DontGhostStatements::latestActivityReference(old));
    EXPECT_EQ(DontGhostStatements::transcript(old), DontGhostStatements::transcriptReference(old));
}

} // namespace
} // namespace zarvo
