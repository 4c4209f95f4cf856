// The statements the readers run against the reference statements they replace: on databases
// of random chats and messages both must return exactly the same rows in the same order.
#include "OracleRows.h"
#include "conversations/ChatDbSchema.h"
#include "conversations/IMessageListStatements.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/SqliteFixtureDb.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <random>

using namespace zarvo;

namespace {

using Rows = zarvo::testing::OracleRows;

Rows run(const QByteArray &sql, const QList<std::optional<qint64>> &params)
{
    QList<zarvo::testing::OracleParam> bound;
    for (const std::optional<qint64> &param : params)
        bound.append(param ? zarvo::testing::OracleParam(*param) : zarvo::testing::OracleParam());
    return zarvo::testing::runOracleStatement(sql, bound);
}

std::string describe(const Rows &rows)
{
    return zarvo::testing::describeOracleRows(rows, 160);
}

struct RandomChatDb {
    QList<qint64> dates; // every stored message date, for cursors
};

// Chats of both kinds with twins, repeated groups, chats without messages and messages of every
// content shape; dates drawn from a narrow range so that chats and messages share times.
RandomChatDb buildRandom(quint32 seed)
{
    RandomChatDb result;
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ChatDbBuilder::Options options;
    options.seed = seed;
    ChatDbBuilder db(AppStoragePaths::messagesDatabasePath(), options);
    db.begin();
    QList<ChatDbBuilder::ChatRef> chats;
    const int people = pick(6, 14);
    for (int i = 0; i < pick(8, 24); ++i) {
        const QString handle = QStringLiteral("+1555000%1").arg(1000 + pick(0, people));
        const QString service = pick(0, 2) == 0 ? QStringLiteral("SMS") : QStringLiteral("iMessage");
        std::optional<QString> name;
        if (pick(0, 3) == 0)
            name = QStringLiteral(" Name %1 ").arg(i);
        chats.append(db.addDirectChat(
            pick(0, 5) == 0 ? QStringLiteral("Mail%1@X.com").arg(pick(0, 3)) : handle, service, name));
    }
    for (int i = 0; i < pick(3, 10); ++i) {
        QStringList members;
        for (int m = 0; m < pick(2, 4); ++m)
            members.append(QStringLiteral("p%1@x.com").arg(pick(0, 6)));
        members.removeDuplicates();
        if (members.size() < 2)
            members.append(QStringLiteral("extra@x.com"));
        ChatDbBuilder::ChatSpec spec;
        spec.identifier = QStringLiteral("chat%1").arg(seed * 100 + quint32(i));
        spec.style = 43;
        if (pick(0, 2) == 0)
            spec.displayName = pick(0, 1) ? QStringLiteral("  ") : QStringLiteral("Group %1").arg(i);
        for (const QString &member : members)
            spec.handleRowIds.append(db.addHandle(member));
        chats.append(db.addChat(spec));
    }
    const qint64 base = 790000000LL * 1000000000LL;
    for (const ChatDbBuilder::ChatRef &chat : chats) {
        const int count = pick(0, 4) == 0 ? 0 : pick(1, 25);
        for (int i = 0; i < count; ++i) {
            ChatDbBuilder::MessageSpec spec;
            spec.rawDate = base + qint64(pick(0, 60)) * 1000000000LL + (pick(0, 3) == 0 ? pick(1, 999) : 0);
            spec.fromMe = pick(0, 2) == 0;
            spec.isRead = pick(0, 2) != 0;
            switch (pick(0, 6)) {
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
            case 4:
                spec.text = std::nullopt;
                spec.withAttributedBody = false; // no content at all
                break;
            default:
                spec.text = QString(QChar(0xFFFC));
                spec.withAttributedBody = false;
                break;
            }
            const auto ref = db.addMessage(chat, spec);
            if (pick(0, 5) == 0) {
                ChatDbBuilder::AttachmentSpec attachment;
                attachment.filename = QStringLiteral("~/a%1.png").arg(ref.rowId);
                db.addAttachment(ref, attachment);
            }
            result.dates.append(ref.storedDate);
        }
    }
    db.commit();
    db.close();
    return result;
}

// The schema the readers would find in the storage home's Messages database.
ChatDbSchema schemaOfHome()
{
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(AppStoragePaths::messagesDatabasePath());
    EXPECT_TRUE(db.ok());
    return db ? ChatDbSchema::of(*db) : ChatDbSchema {};
}

// What a Messages database can hold besides what the builder writes: join rows whose messages are gone
// (among them the newest of some chats), a one-to-one chat whose handle row is gone, and members and join
// rows of a chat row that does not exist.
void damage(quint32 seed)
{
    std::mt19937 rng(seed * 7919U);
    SqliteFixtureDb db(AppStoragePaths::messagesDatabasePath());
    const QList<qint64> chats = [&] {
        QList<qint64> ids;
        SqliteResult<SqliteDatabase> read = SqliteDatabase::openReadOnly(db.path());
        SqliteResult<SqliteStatement> rows
            = read->prepare("SELECT DISTINCT chat_id FROM chat_message_join ORDER BY 1");
        while (rows->step() == SqliteStatement::StepResult::Row)
            ids.append(rows->columnInt64(0));
        return ids;
    }();
    for (int i = 0; i < 3 && !chats.isEmpty(); ++i) {
        const qint64 chat = chats[std::uniform_int_distribution<qsizetype>(0, chats.size() - 1)(rng)];
        db.run(QStringLiteral("DELETE FROM message WHERE ROWID = (SELECT message_id FROM chat_message_join "
                              "WHERE chat_id = ?1 ORDER BY message_date DESC, message_id LIMIT 1)"),
            { chat });
    }
    db.exec(QStringLiteral("DELETE FROM message WHERE ROWID % 11 = 0"));
    db.run(QStringLiteral("DELETE FROM handle WHERE ROWID = (SELECT chj.handle_id FROM chat_handle_join chj "
                          "WHERE (SELECT COUNT(*) FROM chat_handle_join o WHERE o.chat_id = chj.chat_id) = 1 "
                          "ORDER BY (chj.chat_id * ?1) % 7, chj.chat_id LIMIT 1)"),
        { qint64(seed) + 2 });
    // The chat row that does not exist ranks anywhere from the middle of the list to its top.
    db.run(QStringLiteral(
        "INSERT INTO chat_handle_join (chat_id, handle_id) SELECT 900000, MIN(ROWID) FROM handle"));
    db.run(QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id, message_date) "
                          "SELECT 900000, MAX(ROWID), (SELECT date FROM message ORDER BY date DESC "
                          "LIMIT 1 OFFSET (SELECT COUNT(*) FROM message) * ?1 / 4) FROM message"),
        { qint64(seed % 3) });
    db.close();
}

// The shapes a database is compared in, one after another on the same file.
enum class Shape { AsBuilt, Analyzed, Damaged, WithoutDateIndex };

} // namespace

// One random database per seed, each a test of its own: comparing every statement with its
// reference over all cursors and limits is heavy, and six databases in one test outlast a test's
// time limit on a busy machine.
class IMessageListOracle : public ::testing::TestWithParam<quint32> { };

TEST_P(IMessageListOracle, ReplacementsReturnExactlyTheReferenceRows)
{
    const quint32 seed = GetParam();
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    const RandomChatDb fixture = buildRandom(seed);
    std::mt19937 rng(seed);
    QList<std::optional<qint64>> cursors = { std::nullopt };
    for (int i = 0; i < 4 && !fixture.dates.isEmpty(); ++i) {
        const qint64 date
            = fixture.dates[std::uniform_int_distribution<qsizetype>(0, fixture.dates.size() - 1)(rng)];
        cursors.append(date);
        cursors.append(date + 1);
    }
    // As the fixture is written; with the statistics ANALYZE leaves, which steer the planner of a real
    // database; damaged as a real database can be; without the join table's date index.
    for (const Shape shape : { Shape::AsBuilt, Shape::Analyzed, Shape::Damaged, Shape::WithoutDateIndex }) {
        const bool analyzed = shape != Shape::AsBuilt;
        if (shape == Shape::Analyzed) {
            SqliteFixtureDb db(AppStoragePaths::messagesDatabasePath());
            db.exec(QStringLiteral("ANALYZE"));
            db.close();
        } else if (shape == Shape::Damaged) {
            damage(seed);
        } else if (shape == Shape::WithoutDateIndex) {
            SqliteFixtureDb db(AppStoragePaths::messagesDatabasePath());
            db.exec(QStringLiteral("DROP INDEX chat_message_join_idx_message_date_id_chat_id"));
            db.close();
        }
        const ChatDbSchema schema = schemaOfHome();
        ASSERT_EQ(schema.joinDateIndex, shape != Shape::WithoutDateIndex);
        for (const std::optional<qint64> &cursor : cursors) {
            for (qint64 limit : { 0, 1, 2, 5, 1000 }) {
                const QList<std::optional<qint64>> params = { cursor, cursor, limit };
                // With statistics the reference statements order chats of one time by another
                // plan, so there the order within such a run is left open.
                auto comparable = [&](const Rows &rows) {
                    return analyzed ? zarvo::testing::tiesInOrder(rows, 3, limit) : rows;
                };
                const Rows oneToOne = comparable(run(IMessageListStatements::oneToOne(schema), params));
                const Rows oneToOneReference
                    = comparable(run(IMessageListStatements::oneToOneReference(schema), params));
                ASSERT_EQ(oneToOne, oneToOneReference)
                    << "seed " << seed << " shape " << int(shape) << " limit " << limit << "\n"
                    << describe(oneToOne) << "--\n"
                    << describe(oneToOneReference);
                const Rows groups = comparable(run(IMessageListStatements::groups(schema), params));
                const Rows groupsReference
                    = comparable(run(IMessageListStatements::groupsReference(schema), params));
                ASSERT_EQ(groups, groupsReference)
                    << "seed " << seed << " shape " << int(shape) << " limit " << limit << "\n"
                    << describe(groups) << "--\n"
                    << describe(groupsReference);
            }
        }
    }
    const Rows previews = run(IMessageListStatements::previews(), {});
    const Rows previewsReference = run(IMessageListStatements::previewsReference(), {});
    ASSERT_EQ(previews, previewsReference) << "seed " << seed << "\n"
                                           << describe(previews) << "--\n"
                                           << describe(previewsReference);
    ASSERT_FALSE(previews.isEmpty());

    // The previews of some chats (and of ids without chats) are those chats' rows.
    QList<std::optional<qint64>> some;
    Rows expected;
    for (qint64 id = 0; id < 40; id += 3)
        some.append(id);
    for (const QStringList &row : previewsReference) {
        if (some.contains(row[0].mid(2).toLongLong()))
            expected.append(row);
    }
    ASSERT_EQ(run(IMessageListStatements::previewsOf(int(some.size())), some), expected) << "seed " << seed;
    IMessageListStatements::Schema old;
    old.joinMessageDate = false;
    ASSERT_EQ(run(IMessageListStatements::previewsOf(int(some.size()), old), some), expected)
        << "seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(Seeds, IMessageListOracle, ::testing::Range(quint32(1), quint32(7)));
