// The statements the transcript reader runs against the reference statements they replace: on
// databases of random chats, messages and tapbacks both return the same rows (the page rows in
// the same order) and fold into the same reactions.
#include "OracleRows.h"
#include "conversations/ContactNameResolver.h"
#include "conversations/IMessageTranscriptReader.h"
#include "conversations/IMessageTranscriptStatements.h"
#include "core/AppStoragePaths.h"
#include "core/AppleDate.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <random>
#include <variant>

using namespace zarvo;

namespace {

using Param = zarvo::testing::OracleParam;
using Rows = zarvo::testing::OracleRows;

// Each value comes back as a string with its type in front, such as "i:5" for an integer, and a
// null as "null". Comparing rows thus also compares types, and code that needs the bare value cuts
// off the first two characters.
Rows runTranscript(const QByteArray &sql, const QList<Param> &params)
{
    return zarvo::testing::runOracleStatement(sql, params);
}

std::string describeTranscript(const Rows &rows)
{
    return zarvo::testing::describeOracleRows(rows, 140);
}

// What the builder leaves for the tests to draw from, with the chats mixed together. The dates are
// the raw stored ones of messages and tapbacks alike, repeats included, while the GUIDs are those
// of the messages alone.
struct RandomChats {
    QList<qint64> chatIDs;
    QList<qint64> dates;
    QList<QString> guids;
};

// Chats that share people, messages of every content shape at a few shared instants, GUIDs with
// "%", "_" and "\" among them, and tapbacks of every stored target form, kind and direction.
RandomChats buildRandomChats(quint32 seed)
{
    RandomChats result;
    std::mt19937 rng(seed);
    // All choices come from this one generator, so a seed gives the same data again with the same
    // standard library. One more or one fewer call to pick shifts everything that is drawn after
    // it.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ChatDbBuilder::Options options;
    options.seed = seed;
    ChatDbBuilder db(AppStoragePaths::messagesDatabasePath(), options);
    db.begin();
    QList<ChatDbBuilder::ChatRef> chats;
    // The bound is drawn anew on each pass, here and in the loops below. The count stays within 2
    // to 4 but leans towards the low end. With only four possible numbers, several chats often
    // share a person.
    for (int i = 0; i < pick(2, 4); ++i)
        chats.append(db.addDirectChat(QStringLiteral("+1555000%1").arg(1000 + pick(0, 3)),
            pick(0, 1) ? QStringLiteral("SMS") : QStringLiteral("iMessage")));
    chats.append(
        db.addGroupChat({ QStringLiteral("a@x.com"), QStringLiteral("b@x.com"), QStringLiteral("c@x.com") }));
    // Nanoseconds since 2001. Messages fall on one of 41 whole seconds from here, so a chat with
    // many messages has several at the same instant, and the order among those gets tested too.
    const qint64 base = 790000000LL * 1000000000LL;
    // "%" and "_" are wildcards in a LIKE pattern: without escaping, "G%1" and "G_1" would also
    // match "Gx1". The backslash tests the escaping itself, and "g%1" differs from the first in
    // letter case alone.
    const QString oddGuids[] = { QStringLiteral("G%1"), QStringLiteral("G_1"), QStringLiteral("G\\1"),
        QStringLiteral("Gx1"), QStringLiteral("g%1") };
    int odd = 0;
    for (const ChatDbBuilder::ChatRef &chat : chats) {
        result.chatIDs.append(chat.rowId);
        QList<QString> chatGuids;
        for (int i = 0; i < pick(3, 30); ++i) {
            ChatDbBuilder::MessageSpec spec;
            spec.rawDate = base + qint64(pick(0, 40)) * 1000000000LL;
            spec.fromMe = pick(0, 2) == 0;
            // In a group an incoming message needs to say which participant sent it.
            if (chat.isGroup && !spec.fromMe)
                spec.handleRowId = chat.handleRowIds[pick(0, int(chat.handleRowIds.size()) - 1)];
            // The counter runs on across the chats, so each odd GUID is used at most once and the
            // GUIDs remain distinct.
            if (pick(0, 4) == 0 && odd < 5)
                spec.guid = oddGuids[odd++] + QString::number(seed);
            // Covers a body without text, blank text, no content at all, a bare attachment
            // placeholder and, for the two remaining numbers, plain text.
            switch (pick(0, 5)) {
            case 0:
                spec.text = std::nullopt;
                spec.bodyText = QStringLiteral("body %1").arg(i);
                break;
            case 1:
                spec.text = QStringLiteral("  ");
                spec.withAttributedBody = false;
                break;
            case 2:
                spec.text = std::nullopt;
                spec.withAttributedBody = false;
                break;
            case 3:
                spec.text = QString(QChar(0xFFFC));
                spec.withAttributedBody = false;
                break;
            default:
                spec.text = QStringLiteral("text %1").arg(i);
                break;
            }
            if (pick(0, 3) == 0) {
                spec.dateDelivered = QDateTime::fromSecsSinceEpoch(1700000000 + pick(0, 100), Qt::UTC);
                spec.dateRead = QDateTime::fromSecsSinceEpoch(1700000000 + pick(0, 100), Qt::UTC);
            }
            const auto ref = db.addMessage(chat, spec);
            if (pick(0, 4) == 0) {
                ChatDbBuilder::AttachmentSpec attachment;
                attachment.filename = QStringLiteral("~/a%1.png").arg(ref.rowId);
                attachment.hideAttachment = pick(0, 3) == 0;
                db.addAttachment(ref, attachment);
            }
            chatGuids.append(ref.guid);
            result.guids.append(ref.guid);
            result.dates.append(ref.storedDate);
        }
        // A chat may get no tapbacks at all. Their times start 50 seconds after the base, later
        // than any message, and step by 7 ms plus 0 to 6: the first falls on 0 to 6, the second on
        // 7 to 13, so no two in a chat coincide.
        for (int i = 0; i < pick(0, 25); ++i) {
            ChatDbBuilder::ReactionSpec r;
            r.targetGuid
                = pick(0, 6) == 0 ? QStringLiteral("MISSING") : chatGuids[pick(0, int(chatGuids.size()) - 1)];
            // The 2000 range adds a tapback and the 3000 range takes it back, with the same last
            // digit for the same kind. About a quarter are removals.
            r.type = (pick(0, 3) == 0 ? 3000 : 2000) + pick(0, 8);
            r.fromMe = pick(0, 2) == 0;
            if (chat.isGroup && !r.fromMe)
                r.handleRowId = chat.handleRowIds[pick(0, int(chat.handleRowIds.size()) - 1)];
            // Distinct times, so that the order of one instant (which the reference leaves open)
            // never decides a fold.
            r.date = QDateTime::fromMSecsSinceEpoch(
                (base / 1000000 + 978307200000LL) + 50000 + i * 7 + pick(0, 6), Qt::UTC);
            r.form = ChatDbBuilder::TargetForm(pick(0, 2));
            r.part = pick(0, 3);
            if (pick(0, 5) == 0) {
                // Unusual stored forms: long and lettered parts, no "/" at all, a "/" in the rest.
                const QString prefixes[] = { QStringLiteral("p:12/"), QStringLiteral("p:x/"),
                    QStringLiteral("p:"), QStringLiteral("p:1/x/") };
                r.targetGuid = prefixes[pick(0, 3)] + r.targetGuid;
                r.form = ChatDbBuilder::TargetForm::Bare;
            }
            // Only kind 6 carries an emoji of its own, and half of those get a blank one.
            if (r.type % 1000 == 6)
                r.emoji = pick(0, 1) ? QStringLiteral("🎉") : QStringLiteral(" ");
            const auto ref = db.addReaction(chat, r);
            // Tapback dates are added as well, so cursors and single instants also fall where a
            // chat has no message.
            result.dates.append(ref.storedDate);
        }
    }
    db.commit();
    db.close();
    return result;
}

// The cursor is bound twice, followed by the limit. Without a cursor both places get an empty
// value, so the reference statement serves the two cases with one text and the same four
// parameters.
QList<Param> pageParams(qint64 chat, std::optional<qint64> cursor, qint64 limit)
{
    const Param c = cursor ? Param(*cursor) : Param();
    return { chat, c, c, limit };
}

} // namespace

// The rows are compared unsorted, so the order counts, including that of messages with the same
// date. Limits 1 and 3 can cut through such a group; 160 is more than a chat ever holds here, and
// 0 must return nothing.
TEST(IMessageTranscriptOracle, PageStatementsReturnExactlyTheReferenceRows)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    for (quint32 seed = 1; seed <= 5; ++seed) {
        TempHome home;
        const RandomChats fixture = buildRandomChats(seed);
        std::mt19937 rng(seed);
        QList<std::optional<qint64>> cursors = { std::nullopt };
        for (int i = 0; i < 5; ++i) {
            const qint64 date
                = fixture.dates[std::uniform_int_distribution<qsizetype>(0, fixture.dates.size() - 1)(rng)];
            // The pair tests both sides of the boundary: with the date itself as cursor the
            // messages of that instant are left out, with one more they are let in.
            cursors.append(date);
            cursors.append(date + 1);
        }
        for (const qint64 chat : fixture.chatIDs) {
            for (const std::optional<qint64> &cursor : cursors) {
                for (qint64 limit : { 0, 1, 3, 160 }) {
                    const QList<Param> params = pageParams(chat, cursor, limit);
                    // The statement under test has a separate text for the first page and for
                    // later ones, while the reference text is the same for both.
                    const Rows fast
                        = runTranscript(IMessageTranscriptStatements::page(cursor.has_value()), params);
                    const Rows reference
                        = runTranscript(IMessageTranscriptStatements::pageReference(), params);
                    ASSERT_EQ(fast, reference)
                        << "seed " << seed << " chat " << chat << " limit " << limit << "\n"
                        << describeTranscript(fast) << "--\n"
                        << describeTranscript(reference);
                }
            }
            // The instant statement gives the reference rows of exactly one date.
            for (int i = 0; i < 3; ++i) {
                const qint64 date
                    = fixture
                          .dates[std::uniform_int_distribution<qsizetype>(0, fixture.dates.size() - 1)(rng)];
                // The expected rows are the whole chat from the reference, reduced to one date.
                // The limit of 100000 is far above the size of a chat, so nothing is cut off
                // before the filter.
                Rows expected;
                for (const QStringList &row : runTranscript(IMessageTranscriptStatements::pageReference(),
                         pageParams(chat, std::nullopt, 100000))) {
                    if (row[1] == QStringLiteral("i:") + QString::number(date))
                        expected.append(row);
                }
                Rows instant = runTranscript(IMessageTranscriptStatements::instant(), { chat, date });
                // The order within one instant is not part of this check, so both sides are
                // sorted. Both may be empty when the date belongs to another chat or to a tapback.
                std::sort(expected.begin(), expected.end());
                std::sort(instant.begin(), instant.end());
                ASSERT_EQ(instant, expected) << "seed " << seed;
            }
        }
    }
}

// Checks two things in turn: that the fast statement finds the same tapback rows as the reference,
// and that the reactions the reader attaches to its messages equal a fold of the reference rows.
TEST(IMessageTranscriptOracle, TapbackStatementFindsTheReferenceRowsAndTheSameReactions)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    for (quint32 seed = 1; seed <= 8; ++seed) {
        TempHome home;
        const RandomChats fixture = buildRandomChats(seed);
        std::mt19937 rng(seed);
        for (const qint64 chat : fixture.chatIDs) {
            for (int round = 0; round < 4; ++round) {
                // Takes about a third of the GUIDs of all chats, so some targets belong to other
                // chats and the chat parameter has to keep the rows apart.
                QList<QString> targets;
                for (const QString &guid : fixture.guids) {
                    if (std::uniform_int_distribution<int>(0, 2)(rng) == 0)
                        targets.append(guid);
                }
                if (targets.isEmpty())
                    continue;
                std::sort(targets.begin(), targets.end());
                QList<Param> fastParams = { chat };
                QList<Param> referenceParams = { chat };
                // The fast statement takes one parameter per target, the reference three: the bare
                // GUID, the "bp:" form and a pattern for the forms with a part. Two targets thus
                // make 3 parameters for one and 7 for the other, counting the chat.
                for (const QString &guid : targets) {
                    fastParams.append(guid);
                    referenceParams.append(guid);
                    referenceParams.append(QStringLiteral("bp:") + guid);
                    referenceParams.append(IMessageTranscriptStatements::partPattern(guid));
                }
                Rows fast = runTranscript(
                    IMessageTranscriptStatements::tapbacks(int(targets.size()), true), fastParams);
                Rows reference = runTranscript(
                    IMessageTranscriptStatements::tapbacksReference(int(targets.size()), true),
                    referenceParams);
                // The reference pattern also matches other letter cases ("g%1" for "G%1"); such
                // rows name another message and never fold onto a target, so they are set aside.
                reference.removeIf([&](const QStringList &row) {
                    // Cuts off the type mark and parses the stored target as the reader does. The
                    // fast rows are not filtered, so a surplus row there still fails the
                    // comparison.
                    const std::optional<QString> target
                        = IMessageTranscriptReader::tapbackTargetGUID(row[1].mid(2));
                    return !target || !targets.contains(*target);
                });
                // Row order is left out of this comparison; the fold further down is what depends
                // on the sequence of events.
                std::sort(fast.begin(), fast.end());
                std::sort(reference.begin(), reference.end());
                ASSERT_EQ(fast, reference) << "seed " << seed << " chat " << chat << "\n"
                                           << describeTranscript(fast) << "--\n"
                                           << describeTranscript(reference);
            }
        }
        // And through the reader: every page's reactions equal a fold of the reference rows.
        SqliteResult<SqliteDatabase> db
            = SqliteDatabase::openReadOnly(AppStoragePaths::messagesDatabasePath());
        ASSERT_TRUE(db.ok());
        for (const qint64 chat : fixture.chatIDs) {
            // A chat here has at most 30 messages, so the limit of 160 asks for the whole of it.
            const IMessageTranscriptRead read = IMessageTranscriptReader::loadIMessageContext(chat, 160);
            QList<QString> guids;
            for (const ContextMessage &m : read.messages)
                guids.append(*m.guid);
            std::sort(guids.begin(), guids.end());
            if (guids.isEmpty())
                continue;
            QList<Param> referenceParams = { chat };
            for (const QString &guid : guids) {
                referenceParams.append(guid);
                referenceParams.append(QStringLiteral("bp:") + guid);
                referenceParams.append(IMessageTranscriptStatements::partPattern(guid));
            }
            QList<IMessageTranscriptReader::TapbackEvent> events;
            for (const QStringList &row :
                runTranscript(IMessageTranscriptStatements::tapbacksReference(int(guids.size()), true),
                    referenceParams)) {
                // Rebuilds the event from the text columns, in the order type, target, date, own,
                // sender and emoji. For example, "i:2001" becomes the number 2001.
                IMessageTranscriptReader::TapbackEvent e;
                e.associatedMessageType = row[0].mid(2).toLongLong();
                e.targetGUID = row[1].mid(2);
                const qint64 raw = row[2].mid(2).toLongLong();
                e.sentAt = AppleDate::toDateTime(raw);
                e.sentAtSeconds = AppleDate::toUnixSeconds(raw);
                e.fromMe = row[3] == QStringLiteral("i:1");
                // The null test has to come before the cut, since "null" without its first two
                // characters would pass as the handle "ll". The user's own tapbacks get no sender,
                // whatever the column holds.
                if (!e.fromMe && row[4] != QStringLiteral("null"))
                    e.senderHandle = row[4].mid(2);
                if (row[5] != QStringLiteral("null"))
                    e.emoji = row[5].mid(2);
                events.append(e);
            }
            // Uses the reader's own fold function, so the comparison is about the rows that go
            // into the fold and not about the rules of folding.
            const auto expected = IMessageTranscriptReader::foldTapbacks(events);
            // A message without an entry gets an empty value here, so the check also fails when
            // the reader shows a reaction that the reference rows do not support.
            for (const ContextMessage &m : read.messages)
                ASSERT_EQ(m.reactions, expected.value(*m.guid))
                    << "seed " << seed << " " << m.guid->toStdString();
        }
    }
}
