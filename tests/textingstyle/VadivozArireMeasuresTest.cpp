/*
 * Checks the statistics taken from sent messages, from single helpers for percentiles, letter
 * case, endings, emoji, words and bursts up to buildProfile, which yields a whole profile. Input
 * is built in memory, so no database is opened and the expected figures can be worked out by hand.
 * The small builders set the text, date or chat a test cares about and leave the rest at fixed
 * defaults. A fixed UTC clock is passed in wherever a profile is built, which lets window times be
 * compared as exact strings.
 */
#include "textingstyle/VadivozArireMeasures.h"

#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::VadivozArireBuilder;

namespace {

const QDateTime kMeasuresNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// Dates are seconds since 1970, and the chat number keeps conversations apart when bursts are
// counted. With the defaults, a list built from texts alone puts its messages at one instant in
// one chat.
VoiceMessage message(const QString &text, double date = 0, qint64 chat = 1, QStringList handles = {})
{
    VoiceMessage m;
    m.text = text;
    m.date = date;
    m.chatID = chat;
    m.displayName = QStringLiteral("Chat");
    m.participantHandles = std::move(handles);
    return m;
}

QList<VoiceMessage> texts(const QStringList &list)
{
    QList<VoiceMessage> messages;
    for (const QString &text : list)
        messages.append(message(text));
    return messages;
}

QList<VoiceMessage> at(const QList<double> &dates, qint64 chat = 1)
{
    QList<VoiceMessage> messages;
    for (double date : dates)
        messages.append(message(QStringLiteral("hi"), date, chat));
    return messages;
}

} // namespace

TEST(VadivozArireMeasuresTest, PercentilesInterpolateAndRoundHalfAway)
{
    // The position is the fraction times (size - 1), interpolated between neighbours: 0.5 * 3 =
    // 1.5 lies halfway between 5 and 10, giving 7.5.
    EXPECT_DOUBLE_EQ(percentile({ 3, 5, 10, 20 }, 0.5), 7.5);
    EXPECT_EQ(roundedPercentile({ 3, 5, 10, 20 }, 0.5), 8);
    // Position 0.75 gives 3 + 0.75 * 2 = 4.5, rounded to 5, and position 2.25 gives 10 + 0.25 * 10
    // = 12.5, rounded to 13. Rounding half to even would give 4 and 12.
    EXPECT_EQ(roundedPercentile({ 3, 5, 10, 20 }, 0.25), 5);
    EXPECT_EQ(roundedPercentile({ 3, 5, 10, 20 }, 0.75), 13);
    EXPECT_DOUBLE_EQ(percentile({}, 0.5), 0);
    EXPECT_DOUBLE_EQ(percentile({ 9 }, 0.75), 9);
    EXPECT_EQ(share(1, 3), 0.33);
    EXPECT_EQ(share(2, 3), 0.67);
    EXPECT_EQ(share(1, 8), 0.13); // 12.5 rounds away from zero
    // A zero total yields 0 and not a division by zero, which would put a non-finite share in the
    // profile.
    EXPECT_EQ(share(5, 0), 0);
}

TEST(VadivozArireMeasuresTest, LengthsCountUserPerceivedCharacters)
{
    // A family joined by zero-width joiners, a flag and an accented letter written with a
    // combining mark are one character each.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    const QString accented = QStringLiteral("e\u0301");
    const VadivozArireProfile p = buildProfile(texts({ family + flag + accented }), QStringLiteral("base"),
        QStringLiteral("Base texting style"), QStringLiteral("all-outbound-imessage"), kMeasuresNow);
    // Counting UTF-16 units would give 14 here and counting code points 9. With one message, the
    // median and both quartiles are that message's length.
    EXPECT_EQ(p.length.median, 3);
    EXPECT_EQ(p.length.p25, 3);
    EXPECT_EQ(p.length.p75, 3);
    EXPECT_EQ(p.length.pct_under_20, 1.0);
}

TEST(VadivozArireMeasuresTest, CapitalisationTable)
{
    struct Case {
        QString text;
        bool startsLower;
        bool allLower;
    };
    // Digits, dots and emoji are passed over to find the first letter, so "2nite ok" is judged by
    // its n. Text without letters answers false to both questions, and one capital late in the
    // text spoils only the second.
    const std::vector<Case> cases = {
        { QStringLiteral("hey there"), true, true },
        { QStringLiteral("Hey there"), false, false },
        { QStringLiteral("2nite ok"), true, true },
        { QStringLiteral("\U0001F602\U0001F602"), false, false },
        { QStringLiteral("ok 42 \U0001F44D"), true, true },
        { QStringLiteral("ok then OK"), true, false },
        { QStringLiteral("\u65E5\u672C\u8A9E"), false, true }, // no case: letters but none upper
        { QStringLiteral("\u01C5ungla"), false, false }, // title-case first letter
        { QStringLiteral("...\u00E9t\u00E9"), true, true },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(startsLowercase(c.text), c.startsLower) << c.text.toStdString();
        EXPECT_EQ(isAllLowercaseWhereRelevant(c.text), c.allLower) << c.text.toStdString();
    }
}

TEST(VadivozArireMeasuresTest, EndingPunctuationPassesOverTrailingEmoji)
{
    // Emoji at the end are skipped together with spaces, variation selectors and skin tones, so
    // the mark before them decides. A message that is nothing but emoji has no mark left and
    // counts as ending with none.
    const PunctuationCounts counts = punctuationCounts({
        QStringLiteral("see you. \U0001F602\U0001F602"),
        QStringLiteral("\U0001F602"),
        QStringLiteral("bonjour \U0001F1EB\U0001F1F7"), // flag: below the emoji ranges
        QStringLiteral("really?"),
        QStringLiteral("yes!!"),
        QStringLiteral("fine"),
        QStringLiteral("done.\u2764\uFE0F"),
        QStringLiteral("ok \U0001F44D\U0001F3FD"),
    });
    // The two periods come from "see you." and "done."; the four without a mark are the lone
    // emoji, the flag, "fine" and "ok". Each message lands in one bucket, so the counts add up to
    // 8.
    EXPECT_EQ(counts, (PunctuationCounts { 2, 1, 1, 4 }));
}

TEST(VadivozArireMeasuresTest, EmojiTalliesWholeCharacters)
{
    const VadivozArireProfile::EmojiStats stats = emojiStats({
        QStringLiteral("\U0001F602 \U0001F602 \U0001F602"),
        QStringLiteral("\u2764\uFE0F and \u2764"),
        QStringLiteral("\U0001F1EB\U0001F1F7 only a flag"),
        QStringLiteral("plain"),
    });
    // The share is per message: two of four hold a counted emoji, and the flag does not count. The
    // tallies below are per occurrence, so one message can add 3.
    EXPECT_EQ(stats.pct_messages_with_emoji, 0.5);
    ASSERT_EQ(stats.top.size(), 3);
    EXPECT_EQ(stats.top[0], (VadivozArireProfile::TokenCount { QStringLiteral("\U0001F602"), 3 }));
    // Equal counts in scalar order: U+2764 before U+2764 U+FE0F.
    EXPECT_EQ(stats.top[1].token, QStringLiteral("\u2764"));
    EXPECT_EQ(stats.top[2].token, QStringLiteral("\u2764\uFE0F"));
}

TEST(VadivozArireMeasuresTest, WordsShorthandAndEdgeWords)
{
    // A straight apostrophe stays inside a word, while the curly one splits it. Text typed with
    // curly quotes therefore yields different tokens.
    EXPECT_EQ(wordTokens(QStringLiteral("Don't stop")), (QStringList { QStringLiteral("don't"), QStringLiteral("stop") }));
    EXPECT_EQ(wordTokens(QStringLiteral("Don\u2019t")), (QStringList { QStringLiteral("don"), QStringLiteral("t") }));
    EXPECT_EQ(wordTokens(QStringLiteral("  ...  ")), QStringList());
    EXPECT_EQ(wordTokens(QStringLiteral("\u0130stanbul")).front(), QStringLiteral("i\u0307stanbul"));

    const QStringList sample { QStringLiteral("OMG lol lol"), QStringLiteral("hey"), QStringLiteral("thanks, see you later") };
    const QHash<QString, int> shorthand = countAbbreviations(sample);
    EXPECT_EQ(shorthand.value(QStringLiteral("omg")), 1);
    EXPECT_EQ(shorthand.value(QStringLiteral("lol")), 2);
    EXPECT_EQ(shorthand.size(), 2);

    // Only words from a fixed set are tallied at the edges: "omg" opens the first message and is
    // known as shorthand, yet is not counted as an opener. The one-word message "hey" counts as
    // opener and closer alike.
    const QHash<QString, int> openers = countSafeEdgeWords(sample, WordEdge::Opening);
    EXPECT_EQ(openers, (QHash<QString, int> { { QStringLiteral("hey"), 1 }, { QStringLiteral("thanks"), 1 } }));
    const QHash<QString, int> closers = countSafeEdgeWords(sample, WordEdge::Closing);
    EXPECT_EQ(closers, (QHash<QString, int> { { QStringLiteral("lol"), 1 }, { QStringLiteral("hey"), 1 },
                           { QStringLiteral("later"), 1 } }));
}

TEST(VadivozArireMeasuresTest, TopCountsByCountThenToken)
{
    // A hash has no stable order, so the tie at 5 is settled by token, "lol" before "ok"; the
    // limit of 2 then drops "brb".
    const QList<VadivozArireProfile::TokenCount> top
        = topCounts({ { QStringLiteral("lol"), 5 }, { QStringLiteral("ok"), 5 }, { QStringLiteral("brb"), 2 } }, 2);
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].token, QStringLiteral("lol"));
    EXPECT_EQ(top[1].token, QStringLiteral("ok"));
    EXPECT_TRUE(topCounts({}, 8).isEmpty());
}

TEST(VadivozArireMeasuresTest, BurstsFollowTheGapFromTheMessageBefore)
{
    // Gaps of 60, 140 and 300 seconds against a limit of 120 give bursts of 2, 1 and 1, returned
    // in ascending order. In the next case 170 still joins, because it is 110 after its
    // predecessor, although it is 170 after the first message.
    EXPECT_EQ(burstSizes(at({ 0, 60, 200, 500 })), (QList<int> { 1, 1, 2 }));
    EXPECT_EQ(burstSizes(at({ 0, 60, 170 })), (QList<int> { 3 }));
    // A gap of exactly 120 seconds joins and 120.5 splits.
    EXPECT_EQ(burstSizes(at({ 0, 120, 240.5 })), (QList<int> { 1, 2 }));
    // No messages still gives one burst of size 1, which is why an empty profile reports 1 for
    // both burst figures.
    EXPECT_EQ(burstSizes({}), (QList<int> { 1 }));
    QList<VoiceMessage> twoChats = at({ 0 }, 1) + at({ 30 }, 2);
    EXPECT_EQ(burstSizes(twoChats), (QList<int> { 1, 1 }));

    // The dates are out of order on purpose: bursts and window must not depend on the order of the
    // list. Sizes 1, 1, 2 put the 0.75 percentile at 1.5, which rounds to 2.
    const VadivozArireProfile p = buildProfile(at({ 500, 0, 200, 60 }), QStringLiteral("chat-1"),
        QStringLiteral("Chat"), QStringLiteral("conversation-outbound-imessage"), kMeasuresNow);
    EXPECT_EQ(p.bursts.median_messages_per_burst, 1);
    EXPECT_EQ(p.bursts.p75_messages_per_burst, 2);
    EXPECT_EQ(p.bursts.burst_definition_minutes, 2);
    EXPECT_EQ(p.window_start, QStringLiteral("1970-01-01T00:00:00Z"));
    EXPECT_EQ(p.window_end, QStringLiteral("1970-01-01T00:08:20Z"));
}

TEST(VadivozArireMeasuresTest, ParticipantsOncePerCanonicalHandle)
{
    QList<VoiceMessage> messages { message(QStringLiteral("a"), 0, 1, { QStringLiteral("+1 (555) 010-2000"), QStringLiteral("x") }),
        message(QStringLiteral("b"), 0, 2, { QStringLiteral("5550102000"), QStringLiteral("Pal@Example.com") }),
        message(QStringLiteral("c"), 0, 3, { QStringLiteral("pal@example.com ") }) };
    // Phone spellings with and without country code match, as do addresses that differ in case or
    // outer spaces. The spelling met first is kept, and "x" is left out.
    EXPECT_EQ(uniqueParticipantHandles(messages),
        (QStringList { QStringLiteral("+1 (555) 010-2000"), QStringLiteral("Pal@Example.com") }));
}

TEST(VadivozArireMeasuresTest, EmptySliceAndTheSmallSampleWarning)
{
    const VadivozArireProfile empty = buildProfile({}, QStringLiteral("type-group-chats"),
        QStringLiteral("Group-chat voice"), QStringLiteral("person-type-outbound-imessage"), kMeasuresNow);
    EXPECT_EQ(empty.kind, QStringLiteral("person-type-texting-voice"));
    EXPECT_EQ(empty.sample_size, 0);
    EXPECT_EQ(empty.length, (VadivozArireProfile::LengthStats { 0, 0, 0, 0 }));
    EXPECT_EQ(empty.punctuation, (VadivozArireProfile::PunctuationStats { 0, 0, 0, 0 }));
    EXPECT_EQ(empty.bursts, (VadivozArireProfile::BurstStats { 2, 1, 1 }));
    // Without messages there is no earliest or latest date, so both ends of the window fall back
    // to the clock passed in.
    EXPECT_EQ(empty.window_start, QStringLiteral("2026-03-01T12:00:00Z"));
    EXPECT_EQ(empty.window_end, empty.generated_at);
    EXPECT_EQ(empty.participant_handles, QStringList());
    EXPECT_EQ(empty.warnings.size(), 1);

    QList<VoiceMessage> hundred;
    // The warning starts below 100 messages: a hundred give none, and removing one brings it up.
    for (int i = 0; i < 100; ++i)
        hundred.append(message(QStringLiteral("hello"), i * 1000));
    const auto id = QStringLiteral("chat-77");
    EXPECT_TRUE(buildProfile(hundred, id, id, id, kMeasuresNow).warnings.isEmpty());
    hundred.removeLast();
    const VadivozArireProfile small = buildProfile(hundred, id, id, id, kMeasuresNow);
    EXPECT_EQ(small.warnings, QStringList { QStringLiteral("Small sample; treat as a starting point and tune manually.") });
    EXPECT_EQ(small.kind, QStringLiteral("conversation-texting-voice"));
}
