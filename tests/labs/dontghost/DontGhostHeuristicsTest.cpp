/*
 * Checks the on-device rules that decide whether a message thread becomes a card and how confident
 * that card is. The tests call the rule functions directly with hand-built threads, listed oldest
 * first, and pass a fixed clock where age matters, so nothing depends on the time of the run.
 * Selection by age and direction comes first, then the filters for reactions, relationship,
 * automated threads and closers, then the scores for the two kinds. The tables sit close to the
 * point where an answer changes, and expected scores are written as formulas.
 */
#include "labs/dontghost/DontGhostHeuristics.h"

#include "labs/dontghost/DontGhostScanner.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using namespace DontGhostHeuristics;

const QDateTime kNow(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

// Ids come from a counter shared by the tests in this process, so they rise in the order of the
// calls. No test here relies on a certain id.
DontGhostMessage message(bool fromMe, const QString &body, const QDateTime &at)
{
    static qint64 next = 1;
    return { next++, fromMe, std::nullopt, body, at };
}

// Fractions are kept down to the millisecond, so daysAgo(0.5) is 43,200,000 ms before kNow. The
// follow-up test needs this for its steps of 90 / 19 days.
QDateTime daysAgo(double days)
{
    return kNow.addMSecs(qint64(-days * 86400.0 * 1000.0));
}

// When the last message is theirs, the thread is an owed reply from one day up to three years;
// when it is the user's, a follow-up from four up to 365 days. Both ends count as inside, so the
// table steps one second past them.
TEST(DontGhostHeuristics, CandidateSelectionBoundaries)
{
    struct Case {
        const char *name;
        QList<DontGhostMessage> messages;
        std::optional<DontGhostKind> kind;
    };
    const QDateTime earlier = kNow.addDays(-30);
    // In seconds, 86400 is one day, 94608000 is three times 365 days, 345600 is four days and
    // 31536000 is 365 days. In the 365-day cases their message is about 463 days old, so the
    // user's own last message is what decides. The last case has no inbound message, which rules
    // out a follow-up although ten days would fit.
    const Case cases[] = {
        { "empty", {}, std::nullopt },
        { "inbound exactly one day", { message(false, "hi", kNow.addSecs(-86400)) }, DontGhostKind::OwedReply },
        { "inbound one second short", { message(false, "hi", kNow.addSecs(-86399)) }, std::nullopt },
        { "inbound three years", { message(false, "hi", kNow.addSecs(-94608000)) }, DontGhostKind::OwedReply },
        { "inbound past three years", { message(false, "hi", kNow.addSecs(-94608001)) }, std::nullopt },
        { "mine four days after theirs",
            { message(false, "hi", earlier), message(true, "yo", kNow.addSecs(-345600)) }, DontGhostKind::FollowUp },
        { "mine a second short of four days",
            { message(false, "hi", earlier), message(true, "yo", kNow.addSecs(-345599)) }, std::nullopt },
        { "mine exactly 365 days",
            { message(false, "hi", kNow.addSecs(-40000000)), message(true, "yo", kNow.addSecs(-31536000)) },
            DontGhostKind::FollowUp },
        { "mine past 365 days",
            { message(false, "hi", kNow.addSecs(-40000000)), message(true, "yo", kNow.addSecs(-31536001)) },
            std::nullopt },
        { "only mine", { message(true, "a", earlier), message(true, "b", kNow.addDays(-10)) }, std::nullopt },
    };
    for (const Case &c : cases) {
        const auto selection = selectCandidate(c.messages, kNow);
        EXPECT_EQ(selection.has_value(), c.kind.has_value()) << c.name;
        // The expectation above does not stop the test, so both optionals are checked before they
        // are dereferenced.
        if (selection && c.kind) {
            EXPECT_EQ(selection->kind, *c.kind) << c.name;
        }
    }
    const auto followUp = selectCandidate({ message(false, "hi", earlier), message(true, "yo", kNow.addDays(-5)) }, kNow);
    ASSERT_TRUE(followUp);
    EXPECT_EQ(followUp->lastInboundAt, earlier);
    EXPECT_EQ(followUp->lastMessageAt, kNow.addDays(-5));
}

TEST(DontGhostHeuristics, LightweightReactions)
{
    struct Case {
        QString text;
        bool lightweight;
    };
    const Case cases[] = {
        { QString::fromUtf8("Loved \u201Csee you soon\u201D"), true },
        { QString::fromUtf8("\u2764\uFE0F to \u201Cdinner?\u201D"), true },
        { QString::fromUtf8("\U0001F602 to \"lol\""), true },
        { QStringLiteral("Removed a heart from \u201Chi\u201D"), false },
        { QStringLiteral("   "), true },
        { QStringLiteral("Liked a message"), true },
        // Every line the tapback fallback writes for a reaction row without text is a
        // reaction, the removals whose verb has no listed prefix included.
        { QStringLiteral("Removed laughed at reaction"), true },
        { QStringLiteral("Removed disliked reaction"), true },
        { QStringLiteral("Removed emphasized reaction"), true },
        { QStringLiteral("Removed questioned reaction"), true },
        { QStringLiteral("Removed reacted with emoji reaction"), true },
        { QStringLiteral("Removed reacted reaction"), true },
        { QStringLiteral("Reacted with emoji a message"), true },
        // Typed text stays as it is.
        { QStringLiteral("Removed laughed at reaction, why would you do that"), false },
        { QStringLiteral("Laughing so hard right now"), false },
        { QStringLiteral("dinner tomorrow?"), false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(isLightweightReaction(c.text), c.lightweight) << c.text.toStdString();
    // Ties two functions together: a fallback line that isLightweightReaction does not recognise
    // fails here. Types without a fallback line are skipped.
    for (qint64 type = 2000; type <= 3999; ++type) {
        if (const auto line = DontGhostScanner::tapbackFallback(type)) {
            EXPECT_TRUE(isLightweightReaction(*line)) << line->toStdString();
        }
    }
}

TEST(DontGhostHeuristics, RelationshipGateCountsOnlySubstantiveMessages)
{
    const QDateTime t = kNow.addDays(-10);
    // Five entries, but the last is a tapback, so four count. That is too few with false as the
    // first argument, while true lets the same thread through.
    const QList<DontGhostMessage> fourAndTapback = { message(false, "hey", t), message(true, "hi", t),
        message(false, "how are things", t), message(true, "good", t), message(false, "Liked \u201Cgood\u201D", t) };
    EXPECT_FALSE(passesRelationshipGate(false, fourAndTapback));
    EXPECT_TRUE(passesRelationshipGate(true, fourAndTapback));
    QList<DontGhostMessage> five = fourAndTapback;
    five.append(message(false, "real message", t));
    EXPECT_TRUE(passesRelationshipGate(false, five));
    // Removal lines no longer count as substantive messages from the other person.
    QList<DontGhostMessage> withRemoval = fourAndTapback;
    // Six entries, two of them reactions, still leave four, so the gate stays shut at the length
    // where the list above opened it.
    withRemoval.append(message(false, "Removed laughed at reaction", t));
    EXPECT_FALSE(passesRelationshipGate(false, withRemoval));
}

TEST(DontGhostHeuristics, TransactionalAndAutomatedThreads)
{
    const QDateTime t = kNow.addDays(-3);
    struct Case {
        const char *name;
        QList<DontGhostMessage> messages;
        bool transactional;
    };
    // One bare number is not enough, but two numeric-heavy messages out of three are. The two
    // reminders differ in nothing but their digits, so they read as one template filled in twice.
    // The user's own words do not count, which is why their "order 123 receipt" leaves the thread
    // personal.
    const Case cases[] = {
        { "two markers",
            { message(false, "Your verification code is 1234", t), message(false, "Your order has shipped", t) },
            true },
        { "one friend's number alone", { message(false, "555 010 2030", t) }, false },
        { "two numeric-heavy of three",
            { message(false, "555 010 2030", t), message(false, "1234 5678", t), message(false, "hello there", t) },
            true },
        { "template reminders",
            { message(false, "Reminder: your appointment with Dr Lee is on 5/3 at 10:00am", t),
                message(false, "Reminder: your appointment with Dr Lee is on 6/14 at 2:30am", t) },
            true },
        { "automated marker", { message(false, "This is an automated message", t) }, true },
        { "instruction and marker", { message(false, "Your booking: reply Y to keep it", t) }, true },
        { "friends",
            { message(false, "want to grab dinner?", t), message(true, "yes!", t), message(false, "great", t) },
            false },
        { "only mine", { message(true, "order 123 receipt", t) }, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(looksLikeTransactionalThread(c.messages), c.transactional) << c.name;
    // Letters are lowered, digits go, and punctuation becomes a word break without doubled or
    // trailing spaces, so O'Neil turns into two words.
    EXPECT_EQ(normalizedTemplate("Appt at 10:30, Dr. O'Neil!"), "appt at dr o neil");
}

TEST(DontGhostHeuristics, PureClosers)
{
    struct Case {
        QString text;
        bool closer;
    };
    // Small differences decide: "ok cool" closes but "ok 5" does not, "sounds good, omw" closes
    // but "sounds good, what time" does not, and a question mark keeps "thanks?" open. Empty text
    // counts as a closer.
    const Case cases[] = {
        { "Thank you! See you tomorrow.", true },
        { "haha that was great", true },
        { "lol that was so good and fun to see", false },
        { "The address is 12 Elm Street", true },
        { "ok 5", false },
        { "see you, at 5", true },
        { "ok at 5", false },
        { "thanks?", false },
        { QString::fromUtf8("\U0001F44D"), true },
        { "", true },
        { "ok cool", true },
        { "sounds good, omw", true },
        { "sounds good, what time", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(isPureCloser(c.text), c.closer) << c.text.toStdString();
    // The sizes are pinned, so a change to the length of a list has to be matched here.
    EXPECT_EQ(closerPhrases().size(), 81);
    EXPECT_EQ(closerWords().size(), 24);
    EXPECT_EQ(laughterTokens().size(), 10);
}

TEST(DontGhostHeuristics, ContentCuesAndOwedScores)
{
    const ContentCues cues = contentCues("dinner this weekend?");
    EXPECT_DOUBLE_EQ(cues.boost, 0.48);
    EXPECT_EQ(cues.dominant, QStringLiteral("question"));
    EXPECT_EQ(contentCues("Can you send me that").dominant, QStringLiteral("interrogative"));
    EXPECT_EQ(contentCues("just a note").dominant, std::nullopt);
    EXPECT_DOUBLE_EQ(contentCues("just a note").boost, 0);

    const DontGhostScore question
        = scoreOwedReply({ message(true, "hey", daysAgo(3)), message(false, "dinner this weekend?", daysAgo(2)) }, kNow);
    // The boost fades over 90 days and is added to a base of 0.5. Here 0.48 * (1 - 2 / 90) is
    // about 0.469, which gives about 0.969.
    EXPECT_NEAR(question.confidence, 0.48 * (1 - 2.0 / 90) + 0.5, 1e-9);
    EXPECT_TRUE(question.shouldSurface);
    EXPECT_EQ(question.reason, "They asked you something and it's still open.");

    const DontGhostScore multi = scoreOwedReply(
        { message(true, "hey", daysAgo(11)), message(false, "note one", daysAgo(10)), message(false, "note two", daysAgo(9)) },
        kNow);
    EXPECT_EQ(multi.reason, "They've messaged more than once with no reply.");
    // Age is taken from the newest message, 9 days, not from the first unanswered one at 10 days:
    // 0.12 * 0.9 + 0.5 = 0.608.
    EXPECT_NEAR(multi.confidence, 0.12 * (1 - 9.0 / 90) + 0.5, 1e-9);

    const DontGhostScore closer = scoreOwedReply({ message(false, "ok thanks", daysAgo(2)) }, kNow);
    EXPECT_DOUBLE_EQ(closer.confidence, 0.15);
    EXPECT_FALSE(closer.shouldSurface);

    const DontGhostScore old = scoreOwedReply({ message(false, "note", daysAgo(400)) }, kNow);
    // At 400 days the factor 1 - 400 / 90 would be about -3.4. Age must not pull the confidence
    // below the base, so 0.5 is expected and the thread still surfaces.
    EXPECT_NEAR(old.confidence, 0.5, 1e-9);
    EXPECT_TRUE(old.shouldSurface);
}

TEST(DontGhostHeuristics, FollowUpScoreAndAverageGap)
{
    QList<DontGhostMessage> thread;
    // 20 messages, 10 each way, over 90 days, the user's last one 30 days old.
    for (int i = 0; i < 20; ++i)
        thread.append(message(i % 2 == 1, QStringLiteral("message %1").arg(i), daysAgo(120 - i * (90.0 / 19))));
    const DontGhostScore score = scoreFollowUp(thread, true, kNow);
    EXPECT_NEAR(score.confidence, 1.0, 1e-9);
    EXPECT_TRUE(score.shouldSurface);
    EXPECT_EQ(score.reason, QString::fromUtf8("You two talk often and it's gone quiet \u2014 a check-in would feel natural."));

    // The thread already ends with the user's message, so two more make three in a row without an
    // answer, and the card is held back.
    QList<DontGhostMessage> nagging = thread;
    nagging.append(message(true, "hello?", daysAgo(29)));
    nagging.append(message(true, "hello??", daysAgo(28)));
    EXPECT_FALSE(scoreFollowUp(nagging, true, kNow).shouldSurface);

    // One message has no gap to measure, so 30 days stand in, which is 2592000 seconds.
    EXPECT_DOUBLE_EQ(averageGap({ message(true, "a", kNow) }), 2592000.0);
    // The gaps are one day and nine days, which average to five.
    EXPECT_DOUBLE_EQ(averageGap({ message(true, "a", daysAgo(10)), message(true, "b", daysAgo(9)),
                         message(true, "c", daysAgo(0)) }),
        5 * 86400.0);
    EXPECT_FALSE(scoreFollowUp({}, false, kNow).shouldSurface);
}

} // namespace
} // namespace zarvo
