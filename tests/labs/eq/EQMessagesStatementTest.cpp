// The messages statement against the reference statement it replaces, and the readers over it
// against the reader as it was: on databases of random chats and messages, with the join
// table's date copy in step with the messages as Messages keeps it, the statement returns the
// reference's rows, the reader the same messages in the same order, and a report's sample the
// same messages as the sample of the whole thread read as before; with and without the
// database's statistics, without the date index and without the date copy itself. The
// statement reads through the join table's date index.
#include "labs/eq/EQScanner.h"

#include "EQFixture.h"
#include "conversations/OracleRows.h"
#include "core/AppleDate.h"
#include "core/SqliteDatabase.h"
#include "labs/eq/EQContextDepthText.h"
#include "support/AttributedBodyWriter.h"
#include "support/ChatDbBuilder.h"
#include "support/SqliteFixtureDb.h"

#include <QRegularExpression>
#include <cmath>
#include <random>

namespace zarvo {
namespace {

using namespace eqtest;
using Rows = zarvo::testing::OracleRows;
using zarvo::testing::OracleParam;

const qint64 kBase = 790000000LL * 1000000000LL; // nanoseconds since 2001, early 2026
const QDateTime kBaseMoment = AppleDate::toDateTime(kBase);

qint64 nanoseconds(const QDateTime &when)
{
    const double seconds = double(when.toMSecsSinceEpoch()) / 1000.0 - AppleDate::kSecondsFrom1970To2001;
    return qint64(std::llround(seconds * 1e9));
}

// How the former reader's statement orders messages of one date.
enum class Ties {
    AsPlanned, // left to the plan, as the reference statement is written
    ByRowId, // by ascending row id, as it gives them on a database without statistics
};

// The reader as it was: the reference statement, each row's body its text or else its rich
// body's, trimmed, rows without one dropped, newest first turned.
QList<EQMessage> formerRead(const QString &path, qint64 chatID, std::optional<int> limit,
    const std::optional<QDateTime> &since, Ties ties = Ties::AsPlanned)
{
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
    EXPECT_TRUE(db.ok());
    if (!db)
        return {};
    QByteArray sql = EQScanner::messagesReferenceStatement(since.has_value(), limit.has_value());
    if (ties == Ties::ByRowId)
        sql.replace("ORDER BY m.date DESC", "ORDER BY m.date DESC, m.ROWID ASC");
    SqliteResult<SqliteStatement> s = db->prepare(std::string_view(sql.constData(), std::size_t(sql.size())));
    EXPECT_TRUE(s.ok());
    if (!s)
        return {};
    int parameter = 1;
    bool bound = s->bindInt64(parameter++, chatID);
    if (since)
        bound = bound && s->bindInt64(parameter++, nanoseconds(*since));
    if (limit)
        bound = bound && s->bindInt(parameter++, *limit);
    EXPECT_TRUE(bound);
    QList<EQMessage> messages;
    while (s->step() == SqliteStatement::StepResult::Row) {
        const std::optional<QString> text = s->columnText(3);
        QString body = text ? *text : QString();
        if (body.isEmpty())
            body = EQScanner::decodeAttributedBody(s->columnBlob(4)).value_or(QString());
        body = body.trimmed();
        if (body.isEmpty())
            continue;
        messages.append({ s->columnInt64(0),
            s->columnType(2) == SqliteStatement::ColumnType::Integer && s->columnInt64(2) == 1, body,
            AppleDate::toDateTime(s->columnInt64(1)) });
    }
    std::reverse(messages.begin(), messages.end());
    return messages;
}

Rows runStatement(const QString &path, const QByteArray &sql, qint64 chatID, std::optional<int> limit,
    const std::optional<QDateTime> &since)
{
    QList<OracleParam> params { chatID };
    if (since)
        params.append(nanoseconds(*since));
    if (limit)
        params.append(qint64(*limit));
    return zarvo::testing::runOracleStatement(sql, params, path);
}

std::string describe(const QList<EQMessage> &messages)
{
    std::string out;
    for (const EQMessage &m : messages)
        out += QStringLiteral("%1 %2 %3 %4\n")
                   .arg(m.id)
                   .arg(m.sentAt.toString(Qt::ISODateWithMs))
                   .arg(m.fromMe)
                   .arg(m.body.left(30))
                   .toStdString();
    return out;
}

// A message's text column and rich body, each as its stored bytes or NULL.
struct Content {
    std::optional<QByteArray> text;
    std::optional<QByteArray> richBody; // the archived blob
};

// Every content shape the reader tells apart; plain texts, the most common shape, several times.
QList<Content> contentShapes()
{
    const auto rich = [](const QByteArray &utf8) { return AttributedBodyWriter::encodeUtf8(utf8); };
    const std::nullopt_t null = std::nullopt;
    return {
        { "text", rich("text") },
        { "  padded \n", null },
        { null, rich("body") },
        { " \n ", rich("hidden") }, // white space only: dropped, the rich body unread
        { "   ", null }, // not readable
        { "", null }, // not readable
        { null, QByteArray("garbage") }, // readable, but nothing decodes
        { null, null }, // not readable
        { "\xC2\xA0\xE3\x80\x80", null }, // Unicode white space only
        { "  h\xC3\xA9llo \xE2\x9C\x93 ", null },
        { "\xE2\x80\xA8x", null },
        { QByteArray("\0abc", 4), rich("after a NUL") }, // the text reads empty
        { QByteArray("a\0bc", 4), null },
        { " \xFF ", null }, // ill-formed: a replacement character
        { "\t ", rich("tab") },
        { null, rich("\x01\x02") }, // controls only
        { null, rich(" \x01 ") }, // a control between spaces stays
        { null, rich("\xC3\x28") }, // ill-formed: nothing
        { null, rich("\xE2\x80\x8B") }, // a format character only
        { null, rich("\xE2\x80\x8Bzero width") },
        { "", rich("empty text") },
        { null, QByteArray() }, // a blob of zero bytes
        { null, rich("\xC2\xA0") },
        { null, rich("  ") },
        { null, rich("\xF0\x9F\x91\x8B wave") },
        { "plain", null },
        { "plain", null },
        { "plain", null },
    };
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Chats of no, a few and a few hundred messages (more than the largest sample after the
// unreadable ones are dropped); dates a second apart over 40 seconds so that many share one,
// a few stored in the older units (seconds since 2001, since 1970) and a few undated, their join
// rows with them; messages joined to a second chat and join rows naming no message.
QList<qint64> buildThreads(const QString &path, quint32 seed)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ChatDbBuilder::Options options;
    options.seed = seed;
    ChatDbBuilder db(path, options);
    db.begin();
    QList<ChatDbBuilder::ChatRef> chats;
    for (int i = 0; i < pick(4, 9); ++i)
        chats.append(db.addDirectChat(QStringLiteral("+1555000%1").arg(1000 + i)));
    const QList<Content> shapes = contentShapes();
    QList<qint64> messages;
    for (const ChatDbBuilder::ChatRef &chat : chats) {
        const int kind = pick(0, 5);
        const int count = kind == 0 ? 0 : kind <= 2 ? pick(1, 30) : pick(300, 520);
        for (int i = 0; i < count; ++i) {
            ChatDbBuilder::MessageSpec spec;
            const int unit = pick(0, 30);
            spec.rawDate = unit == 0 ? 790000000LL + pick(0, 40) // seconds since 2001
                : unit == 1          ? qint64(pick(0, 99999999)) // seconds since 1970
                                     : kBase + qint64(pick(0, 40)) * 1000000000LL;
            spec.fromMe = pick(0, 1) == 0;
            spec.text = QStringLiteral("placeholder");
            spec.withAttributedBody = false;
            const qint64 row = db.addMessage(chat, spec).rowId;
            const Content &content = shapes[pick(0, int(shapes.size()) - 1)];
            db.exec(QStringLiteral("UPDATE message SET text = %1, attributedBody = %2 WHERE ROWID = %3")
                        .arg(content.text ? QStringLiteral("CAST(X'%1' AS TEXT)").arg(hex(*content.text))
                                          : QStringLiteral("NULL"))
                        .arg(content.richBody ? QStringLiteral("X'%1'").arg(hex(*content.richBody))
                                              : QStringLiteral("NULL"))
                        .arg(row));
            messages.append(row);
        }
    }
    for (int i = 0; i < 12 && !messages.isEmpty(); ++i) {
        const qint64 message = messages[pick(0, int(messages.size()) - 1)];
        const qint64 chat = chats[pick(0, int(chats.size()) - 1)].rowId;
        if (i % 4 == 0)
            db.exec(
                QStringLiteral("INSERT OR IGNORE INTO chat_message_join (chat_id, message_id, message_date) "
                               "VALUES (%1, %2, %3)")
                    .arg(chat)
                    .arg(900000 + i)
                    .arg(kBase + qint64(pick(0, 40)) * 1000000000LL));
        else
            db.exec(
                QStringLiteral("INSERT OR IGNORE INTO chat_message_join (chat_id, message_id, message_date) "
                               "SELECT %1, ROWID, date FROM message WHERE ROWID = %2")
                    .arg(chat)
                    .arg(message));
    }
    db.exec(QStringLiteral("UPDATE message SET date = NULL WHERE (ROWID * %1) % 61 = 0").arg(seed + 3));
    db.exec(QStringLiteral("UPDATE chat_message_join SET message_date = NULL "
                           "WHERE message_id IN (SELECT ROWID FROM message WHERE date IS NULL)"));
    db.commit();
    db.close();
    QList<qint64> ids;
    for (const ChatDbBuilder::ChatRef &chat : chats)
        ids.append(chat.rowId);
    ids.append(999999); // no such chat
    return ids;
}

struct Variant {
    const char *name;
    QStringList statements;
    bool joinDate = true; // the join table keeps its date copy
    bool statistics = false; // the reference's plan, and so its order of one date's messages, may change
};

const Variant kVariants[] = {
    { "as built", {} },
    { "with statistics", { QStringLiteral("ANALYZE") }, true, true },
    { "the date index under another name",
        { QStringLiteral("DROP INDEX chat_message_join_idx_message_date_id_chat_id"),
            QStringLiteral(
                "CREATE INDEX by_chat_and_date ON chat_message_join(chat_id, message_date, message_id)") } },
    { "without the date index",
        { QStringLiteral("DROP INDEX chat_message_join_idx_message_date_id_chat_id") } },
    { "without the join table's date copy",
        { QStringLiteral("DROP INDEX chat_message_join_idx_message_date_id_chat_id"),
            QStringLiteral("ALTER TABLE chat_message_join DROP COLUMN message_date") },
        false },
};

void apply(const QString &path, const QStringList &statements)
{
    if (statements.isEmpty())
        return;
    SqliteFixtureDb db(path);
    for (const QString &statement : statements)
        db.exec(statement);
    db.close();
}

class EQMessagesStatementOracle : public ::testing::TestWithParam<quint32> { };

TEST_P(EQMessagesStatementOracle, ReadersReturnTheFormerMessages)
{
    const quint32 seed = GetParam();
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    const QDateTime since = kBaseMoment.addSecs(20);
    // A report whose past year starts in the middle of the dates.
    const QDateTime now = kBaseMoment.addSecs(20).addYears(1);
    for (const Variant &variant : kVariants) {
        SCOPED_TRACE(variant.name);
        Home home;
        const QString path = home.paths.chatDatabase;
        const QList<qint64> chats = buildThreads(path, seed);
        apply(path, variant.statements);
        // Where statistics may change the reference's plan, the reader is held to the order the
        // reference gives without them.
        const Ties ties = variant.statistics ? Ties::ByRowId : Ties::AsPlanned;
        bool sampled = false;
        for (const qint64 chat : chats) {
            SCOPED_TRACE(QStringLiteral("seed %1 chat %2").arg(seed).arg(chat).toStdString());
            for (const std::optional<QDateTime> &bound :
                { std::optional<QDateTime>(), std::optional(since) }) {
                // The statements' rows; the reference leaves the order of one date's messages to
                // its plan, and which of them a limit cuts.
                for (const std::optional<int> limit : { std::optional<int>(), std::optional(0),
                         std::optional(1), std::optional(EQScanner::kPreviewLimit), std::optional(30) }) {
                    if (!variant.joinDate)
                        break;
                    const Rows fast = zarvo::testing::tiesInOrder(
                        runStatement(path, EQScanner::messagesStatement(bound.has_value(), limit.has_value()),
                            chat, limit, bound),
                        1, limit.value_or(-1));
                    const Rows reference = zarvo::testing::tiesInOrder(
                        runStatement(path,
                            EQScanner::messagesReferenceStatement(bound.has_value(), limit.has_value()), chat,
                            limit, bound),
                        1, limit.value_or(-1));
                    ASSERT_EQ(fast, reference)
                        << "limit " << limit.value_or(-1) << " bound " << bound.has_value();
                }
                // The reader's messages, in the former reader's order.
                for (const std::optional<int> limit :
                    { std::optional<int>(), std::optional(EQScanner::kPreviewLimit), std::optional(30) }) {
                    const EQResult<QList<EQMessage>> read
                        = EQScanner::loadMessages(home.paths, chat, limit, bound);
                    ASSERT_TRUE(read) << read.error->userFacingText().toStdString();
                    const QList<EQMessage> former = formerRead(path, chat, limit, bound, ties);
                    if (ties == Ties::AsPlanned) { // that order is the plan's own here
                        ASSERT_EQ(formerRead(path, chat, limit, bound, Ties::ByRowId), former);
                    }
                    ASSERT_EQ(*read.value, former)
                        << "limit " << limit.value_or(-1) << " bound " << bound.has_value() << "\n"
                        << describe(*read.value) << "--\n"
                        << describe(former);
                }
            }
            // A report's sample: the former sample of the whole thread (of its past year).
            for (const EQContextDepth depth :
                { EQContextDepth::Recent, EQContextDepth::PastYear, EQContextDepth::ThreadArc }) {
                const std::optional<QDateTime> bound = depth == EQContextDepth::PastYear
                    ? std::optional(EQScanner::pastYearStart(now))
                    : std::nullopt;
                const QList<EQMessage> whole = formerRead(path, chat, std::nullopt, bound, ties);
                const QList<EQMessage> former
                    = EQScanner::sampleForReport(whole, EQContextDepthText::maximumSample(depth));
                const EQResult<QList<EQMessage>> sample
                    = EQScanner::loadContextMessages(home.paths, chat, depth, now);
                ASSERT_TRUE(sample) << sample.error->userFacingText().toStdString();
                ASSERT_EQ(*sample.value, former) << EQContextDepthText::maximumSample(depth) << "\n"
                                                 << describe(*sample.value) << "--\n"
                                                 << describe(former);
                sampled = sampled || whole.size() > EQContextDepthText::maximumSample(depth);
            }
        }
        EXPECT_TRUE(sampled) << "seed " << seed << " built no thread longer than a sample";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, EQMessagesStatementOracle, ::testing::Range(quint32(1), quint32(7)));

QStringList planOfStatement(const QString &path, const QByteArray &sql)
{
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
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

// The chat's join rows are walked through the date index newest first and each message is
// looked up by row id: no table is scanned and nothing is sorted but the runs of one date a
// limited read puts in row-id order.
TEST(EQMessagesStatement, WalksTheJoinTableDateIndex)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    const QRegularExpression dateIndex(
        QStringLiteral("^SEARCH cmj USING COVERING INDEX "
                       "(chat_message_join_idx_message_date_id_chat_id|by_chat_and_date) "
                       "\\(chat_id=\\?( AND message_date>\\?)?\\)$"));
    const QRegularExpression messageByRowId(
        QStringLiteral("^SEARCH m USING INTEGER PRIMARY KEY \\(rowid=\\?\\)$"));
    for (const Variant &variant : { kVariants[0], kVariants[1], kVariants[2] }) {
        SCOPED_TRACE(variant.name);
        Home home;
        const QString path = home.paths.chatDatabase;
        buildThreads(path, 11);
        apply(path, variant.statements);
        for (const bool bound : { false, true }) {
            for (const bool limit : { false, true }) {
                const QStringList plan = planOfStatement(path, EQScanner::messagesStatement(bound, limit));
                const std::string shown = plan.join(" / ").toStdString();
                ASSERT_EQ(plan.size(), limit ? 3 : 2) << shown;
                EXPECT_TRUE(plan[0].contains(dateIndex)) << shown;
                EXPECT_TRUE(plan[1].contains(messageByRowId)) << shown;
                if (limit) {
                    EXPECT_EQ(plan[2], QStringLiteral("USE TEMP B-TREE FOR RIGHT PART OF ORDER BY")) << shown;
                }
            }
        }
    }
}

// The statement serves a database whose join table has an index that starts with the chat and
// the date, whatever its name; without one the reference statement, which needs neither, is
// as fast and is read instead.
TEST(EQMessagesStatement, ServesDatabasesWithAJoinDateIndex)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    const QString drop = QStringLiteral("DROP INDEX chat_message_join_idx_message_date_id_chat_id");
    struct Case {
        const char *name;
        QStringList statements;
        bool indexed;
    };
    const Case cases[] = {
        { "as built", {}, true },
        { "under another name",
            { drop,
                QStringLiteral("CREATE INDEX x ON chat_message_join(chat_id, message_date, message_id)") },
            true },
        { "chat and date alone",
            { drop, QStringLiteral("CREATE INDEX x ON chat_message_join(chat_id, message_date)") }, true },
        { "no date index", { drop }, false },
        { "date first",
            { drop, QStringLiteral("CREATE INDEX x ON chat_message_join(message_date, chat_id)") }, false },
        { "partial",
            { drop,
                QStringLiteral(
                    "CREATE INDEX x ON chat_message_join(chat_id, message_date) WHERE chat_id > 0") },
            false },
        { "another collation",
            { drop,
                QStringLiteral("CREATE INDEX x ON chat_message_join(chat_id, message_date COLLATE NOCASE)") },
            false },
        { "no date copy", { drop, QStringLiteral("ALTER TABLE chat_message_join DROP COLUMN message_date") },
            false },
    };
    for (const Case &c : cases) {
        Home home;
        buildThreads(home.paths.chatDatabase, 3);
        apply(home.paths.chatDatabase, c.statements);
        SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(home.paths.chatDatabase);
        ASSERT_TRUE(db.ok());
        EXPECT_EQ(EQScanner::readsThroughJoinDateIndex(*db), c.indexed) << c.name;
    }
    Home empty;
    {
        SqliteFixtureDb db(empty.paths.chatDatabase);
        db.exec(QStringLiteral("CREATE TABLE unrelated (x INTEGER)"));
    }
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(empty.paths.chatDatabase);
    ASSERT_TRUE(db.ok());
    EXPECT_FALSE(EQScanner::readsThroughJoinDateIndex(*db));
}

} // namespace
} // namespace zarvo
