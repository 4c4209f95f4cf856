/*
 * Checks how bubbles shown for messages still being sent give way to the transcript messages that
 * stand for them. One reconciler pairs bubbles with messages by text, direction and time; the
 * other decides whether a freshly loaded page is merged into the shown transcript and reports what
 * became of one bubble. Each result carries the ids of the messages already claimed, and the tests
 * hand these to the next pass so that a message can't remove a second bubble. Times are seconds
 * relative to one fixed send time, so the results don't depend on the clock.
 */
#include "conversations/DirectSendTranscriptReconciler.h"
#include "conversations/OptimisticDirectMessageReconciler.h"
#include "conversations/TranscriptStableID.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace zarvo;
namespace Reconciler = zarvo::DirectSendTranscriptReconciler;
namespace Optimistic = zarvo::OptimisticDirectMessageReconciler;

namespace {

const QDateTime kSendTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

QString secondsAfterSend(int seconds)
{
    return kSendTime.addSecs(seconds).toString(Qt::ISODate);
}

// Without an offset sent_at stays unset, which gives an undated message.
ContextMessage mine(const QString &guid, const QString &body, std::optional<int> secondsAfter)
{
    ContextMessage m;
    m.guid = guid;
    m.from_me = true;
    m.body = body;
    if (secondsAfter)
        m.sent_at = secondsAfterSend(*secondsAfter);
    return m;
}

// The guid doubles as the body, so each such message has its own text and can't be mistaken for a
// bubble's.
ContextMessage theirs(const QString &guid, int secondsAfter)
{
    ContextMessage m = mine(guid, guid, secondsAfter);
    m.from_me = false;
    return m;
}

OptimisticDirectMessage bubble(const QString &id, const QString &body, int secondsAfterSend = 0)
{
    OptimisticDirectMessage b;
    b.id = id;
    b.body = body;
    b.createdAt = kSendTime.addSecs(secondsAfterSend);
    return b;
}

QStringList bubbleIds(const QList<OptimisticDirectMessage> &bubbles)
{
    QStringList out;
    for (const OptimisticDirectMessage &b : bubbles)
        out.append(b.id);
    return out;
}

// A message without a guid shows up as "?", so it still counts in the comparison.
QStringList guids(const QList<ContextMessage> &messages)
{
    QStringList out;
    for (const ContextMessage &m : messages)
        out.append(m.guid.value_or("?"));
    return out;
}

} // namespace

TEST(OptimisticDirectMessageReconciler, WhenATranscriptMessageStandsForABubble)
{
    // Texts are compared trimmed but with their case, and a blank bubble matches nothing. A
    // message may be dated up to two minutes before the bubble: -120 seconds passes and -180
    // doesn't. A missing or unreadable date doesn't rule a message out.
    const struct {
        const char *name;
        QString bubbleBody;
        ContextMessage message;
        bool contained;
    } cases[] = {
        { "same text, ten seconds later", "ok", mine("m", "ok", 10), true },
        { "exactly two minutes before", "ok", mine("m", "ok", -120), true },
        { "three minutes before", "ok", mine("m", "ok", -180), false },
        { "no date", "ok", mine("m", "ok", std::nullopt), true },
        { "unreadable date", "ok",
            [] {
                auto m = mine("m", "ok", 0);
                m.sent_at = "soon";
                return m;
            }(),
            true },
        { "bubble with trailing space and line break", "ok \n", mine("m", "ok", 1), true },
        { "message padded", "ok", mine("m", "\tok ", 1), true },
        { "letter case differs", "OK", mine("m", "ok", 1), false },
        { "from the other side", "ok",
            [] {
                auto m = mine("m", "ok", 1);
                m.from_me = false;
                return m;
            }(),
            false },
        { "message without body", "ok",
            [] {
                auto m = mine("m", "ok", 1);
                m.body.reset();
                return m;
            }(),
            false },
        { "blank bubble", " \n", mine("m", " ", 1), false },
    };
    for (const auto &c : cases) {
        // With one bubble and one message, the two functions must agree: the message stands for
        // the bubble exactly when no bubble is left over.
        EXPECT_EQ(Optimistic::transcriptContains(bubble("b", c.bubbleBody), { c.message }), c.contained)
            << c.name;
        EXPECT_EQ(
            Optimistic::unreconciled({ bubble("b", c.bubbleBody) }, { c.message }).isEmpty(), c.contained)
            << c.name;
    }
}

TEST(DirectSendTranscriptReconciler, NothingIsAppliedWithoutAPageABubbleOrANewerDate)
{
    // The newest date shown is -30 seconds; a page without the sent message has to beat that to be
    // taken.
    const QList<ContextMessage> shown = { theirs("t1", -60), mine("old", "earlier", -30) };
    const QList<OptimisticDirectMessage> bubbles = { bubble("b", "hello") };
    // The "gone" row is the strictest: its page is newer and holds a message that fits bubble "b",
    // yet an id that matches no bubble stops everything. In the last row the text fits, but -180
    // is outside the pairing window and also older than the -30 already shown.
    const struct {
        const char *name;
        QList<ContextMessage> current;
        QList<OptimisticDirectMessage> bubbles;
        QList<ContextMessage> loaded;
        QString id;
    } cases[] = {
        { "empty page", shown, bubbles, {}, "b" },
        { "no bubbles", shown, {}, { theirs("t2", 5) }, "b" },
        { "unknown bubble id", shown, bubbles, { mine("m", "hello", 5) }, "gone" },
        { "page without dates and without the message", shown, bubbles, { [] {
             auto m = theirs("t2", 0);
             m.sent_at.reset();
             return m;
         }() },
            "b" },
        { "page no newer than the transcript", shown, bubbles,
            { theirs("t1", -60), mine("old", "earlier", -30) }, "b" },
        { "same text three minutes early, old page", shown, bubbles, { mine("early", "hello", -180) }, "b" },
    };
    for (const auto &c : cases) {
        const Reconciler::Result result = Reconciler::reconcile(c.current, c.bubbles, c.loaded, c.id);
        EXPECT_FALSE(result.applied) << c.name;
        // A refused page hands back the caller's own messages and bubbles, so the result can be
        // stored without losing anything.
        EXPECT_EQ(result.messages, c.current) << c.name;
        EXPECT_EQ(result.optimisticMessages, c.bubbles) << c.name;
        EXPECT_FALSE(result.reconciled) << c.name;
        EXPECT_FALSE(result.changed) << c.name;
    }
}

TEST(DirectSendTranscriptReconciler, TakesThePageThatHoldsTheSentMessage)
{
    // m0 is both shown and in the page, and t1 is missing from the page. The merge must keep m0
    // once and must not drop t1.
    const QList<ContextMessage> shown = { theirs("t1", -60), mine("m0", "earlier", -30) };
    const Reconciler::Result result
        = Reconciler::reconcile(shown, { bubble("b", "hello"), bubble("other", "x") },
            { mine("m0", "earlier", -30), mine("m1", "hello", 10) }, "b");
    EXPECT_TRUE(result.applied);
    EXPECT_TRUE(result.reconciled);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(guids(result.messages), (QStringList { "t1", "m0", "m1" }));
    EXPECT_EQ(bubbleIds(result.optimisticMessages), (QStringList { "other" }));
    // The id is computed from a second, equal message, so it has to depend on the content and not
    // on the object.
    EXPECT_TRUE(result.claimedMessageIDs.contains(transcriptStableID(mine("m1", "hello", 10))));

    // A newer page without the message is taken, but the send is not yet reconciled.
    const Reconciler::Result newer
        = Reconciler::reconcile(shown, { bubble("b", "hello") }, { theirs("t2", 5) }, "b");
    EXPECT_TRUE(newer.applied);
    EXPECT_FALSE(newer.reconciled);
    EXPECT_TRUE(newer.changed);
    // t2 at +5 is newer than m0 at -30, which is enough for the page to be merged although bubble
    // "b" has no message yet.
    EXPECT_EQ(guids(newer.messages), (QStringList { "t1", "m0", "t2" }));

    // A transcript without dates is older than any dated page.
    ContextMessage undated = theirs("u", 0);
    undated.sent_at.reset();
    EXPECT_TRUE(
        Reconciler::reconcile({ undated }, { bubble("b", "hello") }, { theirs("t2", -500) }, "b").applied);
}

// Two sends of the same text in quick succession: one arrived message stands for one bubble
// only, on this pass and on the passes after it, until the second message arrives.
TEST(DirectSendTranscriptReconciler, TwoIdenticalQuickSendsDoNotVanishTogether)
{
    const QList<ContextMessage> shown = { theirs("t1", -60) };
    // The bubbles are two seconds apart, so either message lies within the time window of both.
    // Date and text can't tell them apart; the claimed ids have to.
    const QList<OptimisticDirectMessage> bubbles
        = { bubble("first", "on my way", 0), bubble("second", "on my way", 2) };
    const ContextMessage m1 = mine("m1", "on my way", 1);
    const ContextMessage m2 = mine("m2", "on my way", 3);

    // The page holds the first message only: the first bubble goes, the second stays.
    const Reconciler::Result pass1 = Reconciler::reconcile(shown, bubbles, { m1 }, "first");
    ASSERT_TRUE(pass1.applied);
    EXPECT_TRUE(pass1.reconciled);
    EXPECT_EQ(bubbleIds(pass1.optimisticMessages), (QStringList { "second" }));

    // Reloads for the second send that still lack its message leave its bubble, also when the
    // page is newer than what is shown.
    Reconciler::Result pass2 = Reconciler::reconcile(
        pass1.messages, pass1.optimisticMessages, { m1 }, "second", pass1.claimedMessageIDs);
    // m1 at +1 is one second before the second bubble and has the same text, so it would remove
    // that bubble too if pass1's claimed ids weren't passed in.
    EXPECT_FALSE(pass2.reconciled);
    EXPECT_EQ(bubbleIds(pass2.optimisticMessages), (QStringList { "second" }));
    // t2 at +2 is newer than m1 at +1, so this page is merged, and the merge must not release the
    // claim on m1.
    pass2 = Reconciler::reconcile(
        pass1.messages, pass1.optimisticMessages, { m1, theirs("t2", 2) }, "second", pass1.claimedMessageIDs);
    ASSERT_TRUE(pass2.applied);
    EXPECT_FALSE(pass2.reconciled);
    EXPECT_EQ(bubbleIds(pass2.optimisticMessages), (QStringList { "second" }));
    EXPECT_EQ(Optimistic::reconcile(pass2.optimisticMessages, pass2.messages, pass2.claimedMessageIDs)
                  .remaining.size(),
        1);

    // The second message arrives.
    const Reconciler::Result pass3 = Reconciler::reconcile(
        pass2.messages, pass2.optimisticMessages, { m1, m2 }, "second", pass2.claimedMessageIDs);
    EXPECT_TRUE(pass3.reconciled);
    EXPECT_TRUE(pass3.optimisticMessages.isEmpty());
    // The merged list runs by date: -60, 1, 2, 3. t2 stays although the last page lacks it.
    EXPECT_EQ(guids(pass3.messages), (QStringList { "t1", "m1", "t2", "m2" }));

    // Both messages in one page take both bubbles, oldest bubble with the oldest message.
    const Optimistic::Reconciliation both = Optimistic::reconcile(bubbles, { m2, m1 });
    // The messages are passed newest first on purpose, since the pairing must not depend on the
    // order of the transcript.
    EXPECT_TRUE(both.remaining.isEmpty());
    EXPECT_EQ(both.claimedMessageIDs.size(), 2);
    // One message for three bubbles leaves the two newest bubbles.
    EXPECT_EQ(
        bubbleIds(Optimistic::unreconciled(bubbles + QList { bubble("third", "on my way", 4) }, { m1 })),
        (QStringList { "second", "third" }));
}

TEST(DirectSendTranscriptReconciler, AMessageOnlyALaterBubbleFitsIsLeftToIt)
{
    // The later bubble accepts only the newer message; the earlier one accepts both. Pairing
    // must not give the newer message to the earlier bubble.
    const QList<OptimisticDirectMessage> bubbles = { bubble("early", "yes", 0), bubble("late", "yes", 200) };
    // "old" is 210 seconds before the late bubble and so too early for it, while "new" is 10
    // seconds before it and fits. Listing "new" first would tempt a first-match pairing to give it
    // to the early bubble and leave the late one behind.
    const QList<ContextMessage> transcript = { mine("new", "yes", 190), mine("old", "yes", -10) };
    EXPECT_TRUE(Optimistic::unreconciled(bubbles, transcript).isEmpty());
}
