/*
 * Pins down the in-memory ledger of read marks, a map from conversation id to the date up to which
 * it was seen. markingSeen() returns a new ledger and leaves its receiver as it was, so the tests
 * chain calls and compare whole ledgers. isUnread() answers from an unread count, an optional
 * last-message date and the stored mark. A changed mark also brings the trim to the newest 500,
 * while construction keeps what it is given. The JSON form must keep whole milliseconds and refuse
 * malformed input.
 */
#include "messages/ConversationReadLedger.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

const QDateTime kBase(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

QDateTime at(qint64 seconds)
{
    return kBase.addSecs(seconds);
}

// A ledger with marks "c000" ... for count conversations, mark i at base + i + 1 seconds.
ConversationReadLedger ledgerOf(int count)
{
    // Marks start one second after kBase, so kBase itself is older than all of them; the test of
    // the bound relies on that.
    std::map<QString, QDateTime> seen;
    for (int i = 0; i < count; ++i)
        seen[QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'))] = at(i + 1);
    return ConversationReadLedger(std::move(seen));
}

} // namespace

TEST(ConversationReadLedger, UnreadTestFollowsCountThenDateThenMark)
{
    // The table sets a precedence: a count of zero or less is read whatever the dates say, then a
    // missing mark or a missing date means unread, and only then is the date compared with the
    // mark at 100, where equal counts as read.
    const ConversationReadLedger ledger = ConversationReadLedger({ { "marked", at(100) } });
    struct Case {
        const char *name;
        const char *id;
        qint64 unread;
        std::optional<QDateTime> last;
        bool expected;
    } cases[] = {
        { "no unread messages, marked", "marked", 0, at(500), false },
        { "no unread messages, never marked", "other", 0, at(500), false },
        { "negative count", "other", -3, at(500), false },
        { "never marked", "other", 1, at(5), true },
        { "no date, marked long after", "marked", 2, std::nullopt, true },
        { "no date, never marked", "other", 2, std::nullopt, true },
        { "invalid date counts as none", "marked", 2, QDateTime(), true },
        { "mark equal to the last message", "marked", 4, at(100), false },
        { "last message one second later", "marked", 4, at(101), true },
        { "last message one millisecond later", "marked", 4, at(100).addMSecs(1), true },
        { "last message older than the mark", "marked", 4, at(50), false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ledger.isUnread(QString::fromLatin1(c.id), c.unread, c.last), c.expected) << c.name;
}

TEST(ConversationReadLedger, MarkingMovesOnlyForwardAndLeavesTheReceiverAlone)
{
    const ConversationReadLedger empty;
    const ConversationReadLedger marked = empty.markingSeen("a", at(10), at(1000));
    EXPECT_TRUE(empty.seen().empty());
    EXPECT_EQ(marked.mark("a"), at(10));
    // The count is 1, so only the comparison of two equal dates can make this read.
    EXPECT_FALSE(marked.isUnread("a", 1, at(10)));

    // Earlier or equal dates change nothing.
    EXPECT_EQ(marked.markingSeen("a", at(9), at(2000)), marked);
    EXPECT_EQ(marked.markingSeen("a", at(10), at(2000)), marked);
    // The stored value is the message date 11, not the current time 2000, which is used only when
    // there is no date.
    EXPECT_EQ(marked.markingSeen("a", at(11), at(2000)).mark("a"), at(11));

    // Without a last-message date the current time is stored, and a later marking moves it on.
    const ConversationReadLedger undated = empty.markingSeen("b", std::nullopt, at(300));
    EXPECT_EQ(undated.mark("b"), at(300));
    EXPECT_EQ(undated.markingSeen("b", std::nullopt, at(400)).mark("b"), at(400));
    EXPECT_EQ(undated.markingSeen("b", std::nullopt, at(300)), undated);
    // An invalid QDateTime is treated like a missing date, so the current time is stored here too.
    EXPECT_EQ(empty.markingSeen("c", QDateTime(), at(300)).mark("c"), at(300));
}

TEST(ConversationReadLedger, KeepsTheNewestFiveHundredMarks)
{
    // Marks run from c000 at 1 second to c499 at 500, so the ledger is exactly at its bound and
    // one more mark forces one out.
    const ConversationReadLedger full = ledgerOf(500);

    // Older than every stored mark: the new mark is the one dropped, and the chat stays unread.
    const ConversationReadLedger older = full.markingSeen("new", kBase, at(9999));
    EXPECT_EQ(older, full);
    EXPECT_TRUE(older.isUnread("new", 1, kBase));

    // Newer: the oldest mark goes.
    const ConversationReadLedger newer = full.markingSeen("new", at(9000), at(9999));
    EXPECT_EQ(newer.seen().size(), 500u);
    EXPECT_EQ(newer.mark("new"), at(9000));
    EXPECT_FALSE(newer.mark("c000"));
    EXPECT_TRUE(newer.mark("c001"));

    // Equal dates at the bound: the smaller ids stay.
    std::map<QString, QDateTime> tied;
    for (int i = 0; i < 500; ++i)
        tied[QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0'))] = at(7);
    // "s" sorts before every "t" id, so of 501 marks with the same date the largest id, t499, is
    // the one to go.
    const ConversationReadLedger trimmed = ConversationReadLedger(tied).markingSeen("s", at(7), at(9999));
    EXPECT_EQ(trimmed.seen().size(), 500u);
    EXPECT_TRUE(trimmed.mark("s"));
    EXPECT_TRUE(trimmed.mark("t498"));
    EXPECT_FALSE(trimmed.mark("t499"));
}

TEST(ConversationReadLedger, AnOversizedLedgerIsTrimmedOnlyWhenAMarkChanges)
{
    const ConversationReadLedger loaded = ledgerOf(600);
    ASSERT_EQ(loaded.seen().size(), 600u);
    // c599 already stands at 600 seconds, so a marking at 1 changes nothing and no trim takes
    // place.
    EXPECT_EQ(loaded.markingSeen("c599", at(1), at(9999)).seen().size(), 600u);
    // Moving c599 to 5000 is a real change, so the hundred oldest marks, c000 to c099, are
    // dropped.
    const ConversationReadLedger changed = loaded.markingSeen("c599", at(5000), at(9999));
    EXPECT_EQ(changed.seen().size(), 500u);
    EXPECT_EQ(changed.mark("c599"), at(5000));
    EXPECT_FALSE(changed.mark("c099"));
    EXPECT_TRUE(changed.mark("c100"));
}

TEST(ConversationReadLedger, MarkingARowMarksEverySiblingWithItsOwnDate)
{
    const ConversationReadLedger start = ConversationReadLedger({ { "sib-new", at(50) } });
    // The first pair is the row, the list holds its siblings, and the last argument is the current
    // time, which only sib-undated takes.
    const ConversationReadLedger marked = start.markingSeen({ "row", at(40) },
        { { "sib-new", at(30) }, { "sib-undated", std::nullopt }, { "sib-old", at(10) } }, at(900));
    EXPECT_EQ(marked.mark("row"), at(40));
    EXPECT_EQ(marked.mark("sib-new"), at(50)); // never moves back
    EXPECT_EQ(marked.mark("sib-undated"), at(900));
    EXPECT_EQ(marked.mark("sib-old"), at(10));

    // The bound applies at every step: with 499 marks stored, the row and two older siblings leave
    // the newest 500.
    const ConversationReadLedger nearlyFull = ledgerOf(499);
    // The row makes 500 marks. old-1 at -20 is older than all of them and is dropped at once, then
    // new-1 pushes out c000, the oldest at 1 second.
    const ConversationReadLedger row = nearlyFull.markingSeen(
        { "row", at(8000) }, { { "old-1", at(-20) }, { "new-1", at(8001) } }, at(9999));
    EXPECT_EQ(row.seen().size(), 500u);
    EXPECT_TRUE(row.mark("row"));
    EXPECT_TRUE(row.mark("new-1"));
    EXPECT_FALSE(row.mark("old-1"));
    EXPECT_FALSE(row.mark("c000"));
}

TEST(ConversationReadLedger, EncodesSecondsSince2001AndDecodesStrictly)
{
    const QDateTime epoch2001(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const ConversationReadLedger ledger
        = ConversationReadLedger({ { "a", epoch2001.addMSecs(1500) }, { "b", epoch2001.addSecs(-60) } });
    const nlohmann::json json = ledger.toJson();
    EXPECT_EQ(json, nlohmann::json::parse(R"({"seen":{"a":1.5,"b":-60.0}})"));
    EXPECT_EQ(ConversationReadLedger::fromJson(json), ledger);

    // Every millisecond survives the trip through the text form, whatever its binary rounding.
    std::map<QString, QDateTime> many;
    // The quadratic term spreads the 2000 dates over about 13 years with varied millisecond parts.
    // Going through dump() and parse() tests the printed decimals as well as the doubles in
    // memory.
    for (qint64 i = 0; i < 2000; ++i)
        many[QString::number(i)] = kBase.addMSecs(i * 7919 + i * i * 104729);
    const ConversationReadLedger manyLedger(many);
    EXPECT_EQ(
        ConversationReadLedger::fromJson(nlohmann::json::parse(manyLedger.toJson().dump())), manyLedger);

    // A mark finer than a millisecond rounds toward the past.
    const auto fine
        = ConversationReadLedger::fromJson(nlohmann::json::parse(R"({"seen":{"a":1.5009},"x":1})"));
    // The unknown member "x" does not cause a refusal. 1.5009 seconds is 1500.9 ms, which becomes
    // 1500 and not 1501.
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->mark("a"), epoch2001.addMSecs(1500));
    EXPECT_EQ(
        ConversationReadLedger::fromJson(nlohmann::json::parse(R"({"seen":{}})")), ConversationReadLedger());

    // One bad entry refuses the whole document, so a null "b" also loses the valid "a". The member
    // name is case-sensitive, a boolean does not pass as a number, and 1e300 is refused in both
    // directions although it is a finite double.
    const char *refused[] = {
        R"({})",
        R"({"Seen":{"a":1}})",
        R"({"seen":[]})",
        R"({"seen":null})",
        R"({"seen":{"a":"1"}})",
        R"({"seen":{"a":1,"b":null}})",
        R"({"seen":{"a":true}})",
        R"({"seen":{"a":1e300}})",
        R"({"seen":{"a":-1e300}})",
        R"([])",
    };
    for (const char *text : refused)
        EXPECT_FALSE(ConversationReadLedger::fromJson(nlohmann::json::parse(text))) << text;
}
