// The statements the readers run against the reference statements they replace: on databases
// of random chats and messages both must return exactly the same rows in the same order.
#include "OracleRows.h"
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
    // As the fixture is written, then with the statistics ANALYZE leaves, which steer the
    // planner of a real database.
    for (const bool analyzed : { false, true }) {
        if (analyzed) {
            SqliteFixtureDb db(AppStoragePaths::messagesDatabasePath());
            db.exec(QStringLiteral("ANALYZE"));
            db.close();
        }
        for (const std::optional<qint64> &cursor : cursors) {
            for (qint64 limit : { 0, 1, 2, 5, 1000 }) {
                const QList<std::optional<qint64>> params = { cursor, cursor, limit };
                // With statistics the reference statements order chats of one time by another
                // plan, so there the order within such a run is left open.
                auto comparable = [&](const Rows &rows) {
                    return analyzed ? zarvo::testing::tiesInOrder(rows, 3, limit) : rows;
                };
                const Rows oneToOne = comparable(run(IMessageListStatements::oneToOne(), params));
                const Rows oneToOneReference
                    = comparable(run(IMessageListStatements::oneToOneReference(), params));
                ASSERT_EQ(oneToOne, oneToOneReference)
                    << "seed " << seed << " analyzed " << analyzed << " limit " << limit << "\n"
                    << describe(oneToOne) << "--\n"
                    << describe(oneToOneReference);
                const Rows groups = comparable(run(IMessageListStatements::groups(), params));
                const Rows groupsReference
                    = comparable(run(IMessageListStatements::groupsReference(), params));
                ASSERT_EQ(groups, groupsReference)
                    << "seed " << seed << " analyzed " << analyzed << " limit " << limit << "\n"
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
