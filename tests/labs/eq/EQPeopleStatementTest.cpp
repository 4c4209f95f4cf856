// The people statement against the reference statement it replaces: on databases of random
// chats and messages both return exactly the same rows in the same order, also where the join
// table's date copy disagrees with the message's own date, and the fast one reads the message
// table once in row order.
#include "labs/eq/EQScanner.h"

#include "conversations/OracleRows.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/SqliteFixtureDb.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <random>

namespace zarvo {
namespace {

using Rows = zarvo::testing::OracleRows;

Rows run(const QByteArray &sql, qint64 limit)
{
    return zarvo::testing::runOracleStatement(sql, { limit });
}

std::string describe(const Rows &rows)
{
    return zarvo::testing::describeOracleRows(rows, 160);
}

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

// One-to-one chats (some sharing a handle, some whose only member row names no handle), group
// chats, chats without members or messages; up to two dozen messages per chat of every content
// shape (about half of them readable), dates from a narrow range (so newest messages share times) with some NULL; messages
// shared by two chats, join rows without a message, and join dates that disagree with the
// message dates.
void buildRandom(quint32 seed)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ChatDbBuilder::Options options;
    options.seed = seed;
    ChatDbBuilder db(AppStoragePaths::messagesDatabasePath(), options);
    db.begin();
    QList<ChatDbBuilder::ChatRef> chats;
    for (int i = 0; i < pick(10, 28); ++i) {
        const QString handle = QStringLiteral("+1555000%1").arg(1000 + pick(0, 8));
        ChatDbBuilder::ChatSpec newChat;
        newChat.identifier = handle + QString::number(i);
        if (pick(0, 3) == 0)
            newChat.displayName = pick(0, 1) ? QStringLiteral(" Name %1 ").arg(i) : QStringLiteral("  ");
        switch (pick(0, 6)) {
        case 0: // two people
            newChat.style = 43;
            newChat.handleRowIds = { db.addHandle(handle), db.addHandle(QStringLiteral("p%1@x.com").arg(pick(0, 4))) };
            break;
        case 1: // nobody
            break;
        case 2: // a member row whose handle row is gone
            newChat.handleRowIds = { 100000 + i };
            break;
        case 3: // the same address on another service
            newChat.service = QStringLiteral("SMS");
            newChat.handleRowIds = { db.addHandle(handle, QStringLiteral("SMS")) };
            break;
        default:
            newChat.handleRowIds = { db.addHandle(handle) };
            break;
        }
        chats.append(db.addChat(newChat));
    }
    const qint64 base = 790000000LL * 1000000000LL;
    QList<qint64> messageIds;
    for (const ChatDbBuilder::ChatRef &chat : chats) {
        const int count = pick(0, 5) == 0 ? pick(0, 3) : pick(8, 24);
        for (int i = 0; i < count; ++i) {
            ChatDbBuilder::MessageSpec message;
            message.rawDate = base + qint64(pick(0, 30)) * 1000000000LL;
            message.fromMe = pick(0, 2) == 0;
            switch (pick(0, 7)) {
            case 0:
                message.text = QStringLiteral("text %1").arg(i);
                message.withAttributedBody = pick(0, 1) == 0;
                break;
            case 1:
                message.text = std::nullopt;
                message.bodyText = QStringLiteral("body %1").arg(i);
                break;
            case 2: // blank text beside a rich body still counts
                message.text = QStringLiteral(" \n ");
                message.bodyText = QStringLiteral("hidden %1").arg(i);
                break;
            case 3:
                message.text = QStringLiteral("   ");
                message.withAttributedBody = false;
                break;
            case 4:
                message.text = QString();
                message.withAttributedBody = false;
                break;
            case 5:
                message.text = std::nullopt;
                message.rawAttributedBody = QByteArray("garbage");
                break;
            default:
                message.text = std::nullopt;
                message.withAttributedBody = false; // nothing readable
                break;
            }
            messageIds.append(db.addMessage(chat, message).rowId);
        }
    }
    // A message of one chat joined to a second chat too, and join rows naming no message.
    for (int i = 0; i < 12 && !messageIds.isEmpty() && !chats.isEmpty(); ++i) {
        const qint64 message = messageIds[pick(0, int(messageIds.size()) - 1)];
        const qint64 chat = chats[pick(0, int(chats.size()) - 1)].rowId;
        db.exec(QStringLiteral("INSERT OR IGNORE INTO chat_message_join (chat_id, message_id, message_date) "
                               "VALUES (%1, %2, %3)")
                    .arg(chat)
                    .arg(i % 3 == 0 ? 900000 + i : message)
                    .arg(base + pick(0, 30) * 1000000000LL));
    }
    // Join dates that no longer follow the messages, a few undated messages and unnamed chats.
    db.exec(QStringLiteral("UPDATE chat_message_join SET message_date = message_date + ((message_id * %1) % 7 - 3) "
                           "* 1000000000 WHERE message_id % 3 = 0")
                .arg(seed + 5));
    db.exec(QStringLiteral("UPDATE message SET date = NULL WHERE (ROWID * %1) % 13 = 0").arg(seed + 3));
    db.exec(QStringLiteral("UPDATE chat SET display_name = NULL WHERE ROWID % 4 = 1"));
    db.commit();
    db.close();
}

class EQPeopleStatementOracle : public ::testing::TestWithParam<quint32> { };

TEST_P(EQPeopleStatementOracle, ReturnsExactlyTheReferenceRows)
{
    const quint32 seed = GetParam();
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    buildRandom(seed);
    bool sawPeople = false;
    for (const bool analyzed : { false, true }) {
        if (analyzed) {
            SqliteFixtureDb db(AppStoragePaths::messagesDatabasePath());
            db.exec(QStringLiteral("ANALYZE"));
            db.close();
        }
        SCOPED_TRACE(analyzed ? "with statistics" : "as written");
        // The reference leaves the order of chats whose newest messages share a time to its plan.
        for (const qint64 limit : { 0, 1, 3, 80, -1 }) {
            const Rows fast = zarvo::testing::tiesInOrder(run(EQScanner::peopleStatement(), limit), 4, limit);
            const Rows reference
                = zarvo::testing::tiesInOrder(run(EQScanner::peopleReferenceStatement(), limit), 4, limit);
            ASSERT_EQ(fast, reference) << "seed " << seed << " limit " << limit << "\n"
                                       << describe(fast) << "--\n"
                                       << describe(reference);
            sawPeople = sawPeople || !fast.isEmpty();
        }
    }
    EXPECT_TRUE(sawPeople) << "seed " << seed << " built no chat with eight readable messages";
}

INSTANTIATE_TEST_SUITE_P(Seeds, EQPeopleStatementOracle, ::testing::Range(quint32(1), quint32(9)));

// One pass over the message table in row order: no message looked up per join row, and each
// message's chats found through the join table's message index rather than probed chat by chat.
TEST(EQPeopleStatement, ReadsTheMessagesOnceInRowOrder)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    buildRandom(11);
    for (const bool analyzed : { false, true }) {
        if (analyzed) {
            SqliteFixtureDb db(AppStoragePaths::messagesDatabasePath());
            db.exec(QStringLiteral("ANALYZE"));
            db.close();
        }
        SCOPED_TRACE(analyzed ? "with statistics" : "as written");
        const QStringList plan = planOf(EQScanner::peopleStatement());
        const std::string shown = plan.join(" / ").toStdString();
        EXPECT_EQ(plan.filter(QRegularExpression("^SCAN m$")).size(), 1) << shown;
        EXPECT_TRUE(plan.filter(QRegularExpression("^SEARCH m ")).isEmpty()) << shown;
        EXPECT_EQ(plan.filter(QRegularExpression("^SEARCH cmj USING INDEX chat_message_join_idx_message_id_only "
                                                 "\\(message_id=\\?\\)$"))
                      .size(),
            1)
            << shown;
        EXPECT_TRUE(plan.filter(QRegularExpression("^SCAN cmj")).isEmpty()) << shown;
    }
}

} // namespace
} // namespace zarvo
