/*
 * Checks how messages gathered from several chats become one transcript. The stable id decides
 * which messages are the same, the chronological merge sorts them and drops repeats by that id,
 * and the union page cuts the merged list down to its newest part. Two notions of time are at
 * work: identity compares the time as text, while ordering and the page cut compare instants.
 * Expected results are written as lists of guids, which the helpers make easy to read.
 */
#include "conversations/ConversationConsolidationPolicy.h"
#include "conversations/DirectSendTranscriptReconciler.h"
#include "conversations/TranscriptStableID.h"
#include "core/IsoDate.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace zarvo;
namespace Consolidation = zarvo::ConversationConsolidationPolicy;
namespace Reconciler = zarvo::DirectSendTranscriptReconciler;

namespace {

// A message whose guid is also its body, so results read as lists of names.
ContextMessage mergeMessage(const QString &guid, std::optional<QString> sentAt)
{
    // Direction, sender and reactions stay at their defaults, so messages built here differ in
    // identity only through guid, body and time text.
    ContextMessage m;
    m.guid = guid;
    m.message_id = guid;
    m.body = guid;
    m.sent_at = std::move(sentAt);
    return m;
}

// Seconds after a fixed minute, as a time text.
QString second(int s)
{
    // Pads to two digits, so 5 gives "2026-03-01T09:00:05Z"; values from 0 to 59 give a valid
    // time.
    return QStringLiteral("2026-03-01T09:00:%1Z").arg(s, 2, 10, QLatin1Char('0'));
}

// A message without a guid shows up as "?" instead of being left out, so list lengths still match.
QStringList mergedGuids(const QList<ContextMessage> &messages)
{
    QStringList out;
    for (const ContextMessage &m : messages)
        out.append(m.guid.value_or(QStringLiteral("?")));
    return out;
}

} // namespace

TEST(TranscriptStableID, NamesTheFieldsThatMakeAMessage)
{
    ContextMessage base = mergeMessage("g1", second(1));
    base.sender_handle = "+15551234567";
    base.sender_name = "Dana";
    MessageReaction loved;
    loved.kind = MessageReaction::Kind::Loved;
    loved.sender_handle = "+15550000000";
    base.reactions = { loved };

    // Spells out the order of the parts: guid, direction, sender handle, sender name, time text,
    // body, then the reaction ids. "g1" appears twice because the helper also uses the guid as the
    // body.
    const QString expected
        = QStringList { "g1", "them", "+15551234567", "Dana", second(1), "g1", loved.id() }.join(QChar(0x1F));
    EXPECT_EQ(transcriptStableID(base), expected);

    // Fields marked true can change without the message becoming another one. The time is compared
    // as written, so adding ".000" makes a new identity although the instant is the same.
    const struct {
        const char *change;
        std::function<void(ContextMessage &)> apply;
        bool sameIdentity;
    } cases[] = {
        { "message_id", [](auto &m) { m.message_id = "other"; }, true },
        { "single reaction", [](auto &m) { m.reaction = MessageReaction {}; }, true },
        { "delivered", [](auto &m) { m.deliveredAt = QDateTime::currentDateTimeUtc(); }, true },
        { "guid", [](auto &m) { m.guid = "g2"; }, false },
        { "direction", [](auto &m) { m.from_me = true; }, false },
        { "sender handle", [](auto &m) { m.sender_handle.reset(); }, false },
        { "sender name", [](auto &m) { m.sender_name = "D"; }, false },
        { "time text, same instant", [](auto &m) { m.sent_at = "2026-03-01T09:00:01.000Z"; }, false },
        { "body", [](auto &m) { m.body = "g1 "; }, false },
        { "reaction added", [&loved](auto &m) { m.reactions.append(loved); }, false },
        { "reactions removed", [](auto &m) { m.reactions.clear(); }, false },
    };
    for (const auto &c : cases) {
        ContextMessage changed = base;
        c.apply(changed);
        EXPECT_EQ(transcriptStableID(changed) == expected, c.sameIdentity) << c.change;
    }
    // Absent texts read as empty ones.
    ContextMessage bare;
    // Seven parts, so six separators: an absent field keeps its empty place, which stops a value
    // in one field from reading as the same value in its neighbour.
    EXPECT_EQ(transcriptStableID(bare), QStringList({ "", "them", "", "", "", "", "" }).join(QChar(0x1F)));
}

TEST(TranscriptMerge, ChronologicalMergeSortsStablyAndDropsRepeats)
{
    ContextMessage repeatOfB = mergeMessage("b", second(5));
    repeatOfB.message_id = "b-other-id"; // not part of the identity
    const QList<ContextMessage> input = {
        mergeMessage("c", second(9)),
        mergeMessage("b", second(5)),
        mergeMessage("undated-1", std::nullopt),
        mergeMessage("a", second(5)),
        mergeMessage("bad-time", QStringLiteral("yesterday")),
        repeatOfB,
        mergeMessage("undated-2", std::nullopt),
    };
    const QList<ContextMessage> merged = Reconciler::mergeChronologicalMessages(input);
    // Messages with no time or an unreadable one come first, in input order. "b" stays ahead of
    // "a" because both are at second 5 and "b" came first in the input.
    EXPECT_EQ(mergedGuids(merged), (QStringList { "undated-1", "bad-time", "undated-2", "b", "a", "c" }));
    EXPECT_EQ(merged[3].message_id, "b"); // the first copy wins
    EXPECT_TRUE(Reconciler::mergeChronologicalMessages({}).isEmpty());
}

TEST(TranscriptMerge, UnionPageKeepsNewestLimitAndWholeInstants)
{
    // The page takes the newest messages up to the limit, then goes further back while the instant
    // equals that of the oldest one taken. With a=1, b=c=d=2, e=3 and limit 2, the cut falls on d,
    // so c and b are pulled in and a is not. The result can thus be longer than the limit, and a
    // group sharing an instant is never split between pages.
    const struct {
        const char *name;
        QList<QList<ContextMessage>> pages;
        qsizetype limit;
        QStringList expected;
    } cases[] = {
        { "fits whole, repeats across pages dropped",
            { { mergeMessage("a", second(1)), mergeMessage("c", second(3)) },
                { mergeMessage("b", second(2)), mergeMessage("c", second(3)) } },
            3, { "a", "b", "c" } },
        { "newest messages kept",
            { { mergeMessage("a", second(1)), mergeMessage("b", second(2)) },
                { mergeMessage("c", second(3)) } },
            2, { "b", "c" } },
        { "instant at the cut pulls older messages of that instant",
            { { mergeMessage("a", second(1)), mergeMessage("b", second(2)), mergeMessage("c", second(2)) },
                { mergeMessage("d", second(2)), mergeMessage("e", second(3)) } },
            2, { "b", "c", "d", "e" } },
        { "undated message before the cut stops the walk",
            { { mergeMessage("n", std::nullopt), mergeMessage("x", second(4)) } }, 1, { "x" } },
        { "undated message at the cut is not extended",
            { { mergeMessage("n1", std::nullopt), mergeMessage("n2", std::nullopt),
                mergeMessage("x", second(4)) } },
            2, { "n2", "x" } },
        { "same instant written differently counts as one instant",
            { { mergeMessage("a", QStringLiteral("2026-03-01T09:00:02.000Z")), mergeMessage("b", second(2)),
                mergeMessage("c", second(3)) } },
            2, { "a", "b", "c" } },
        { "limit zero", { { mergeMessage("a", second(1)) } }, 0, {} },
        { "negative limit", { { mergeMessage("a", second(1)) } }, -3, {} },
        { "no pages", {}, 10, {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(mergedGuids(Consolidation::unionTranscriptPage(c.pages, c.limit)), c.expected) << c.name;
}

TEST(TranscriptMerge, UnionPageOfSixtyWithThreeSharingTheOldestInstant)
{
    QList<ContextMessage> lead;
    QList<ContextMessage> sibling;
    // 70 messages at distinct instants except three (ages 59, 60 and 61 from the newest) that
    // share one; the messages alternate between the two chats.
    for (int i = 0; i < 70; ++i) {
        const int age = 69 - i;
        // Messages 8, 9 and 10 have ages 61, 60 and 59 and all land on minute 8. Even numbers go
        // to the lead chat and odd ones to the sibling, so the shared instant spans both lists.
        const int instant = (age >= 59 && age <= 61) ? 8 : i;
        const QDateTime when = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(60 * instant);
        ContextMessage m = mergeMessage(QStringLiteral("m%1").arg(i), IsoDate::format(when));
        (i % 2 ? sibling : lead).append(m);
    }
    const QList<ContextMessage> page = Consolidation::unionTranscriptPage({ lead, sibling }, 60);
    // The newest 60 are m10 to m69. As m10 shares its instant with m9 and m8, both are added,
    // making 62; m7 is a minute earlier and stays out. The check is fatal because first() and
    // last() need a list that isn't empty.
    ASSERT_EQ(page.size(), 62);
    EXPECT_EQ(page.first().guid, "m8");
    EXPECT_EQ(page.last().guid, "m69");
}
