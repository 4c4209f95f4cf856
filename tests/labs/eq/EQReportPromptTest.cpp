/*
 * Pins the text that EQReportPrompt builds for a relationship report: a plain instruction, a
 * "Data:" line, then a JSON block describing the person, the question and the sampled messages.
 * Two small builders supply a fixed person and messages with fixed timestamps, so whole outputs
 * can be compared literally. The first test compares a complete prompt, and the others take the
 * summary, the body cut and the name handling separately. Any change to the instruction's line
 * layout or to the JSON keys has to be matched here.
 */
#include "labs/eq/EQReportPrompt.h"

#include "EQFixture.h"

namespace zarvo {
namespace {

using namespace eqtest;
using nlohmann::json;

EQPerson person(const QString &name = QStringLiteral("Ana"))
{
    return { 7, name, QStringLiteral("+15550100001"), 120, daysAgo(1) };
}

// Senders alternate, starting with the user, and the index doubles as the seconds of the time, so
// a list must stay under 60 bodies for its times to be valid. The 250 milliseconds are there to
// show that sent_at is written in whole seconds.
QList<EQMessage> withBodies(const QStringList &bodies)
{
    QList<EQMessage> messages;
    for (int i = 0; i < bodies.size(); ++i)
        messages.append({ i + 1, i % 2 == 0, bodies[i], QDateTime(QDate(2026, 4, 2), QTime(9, 30, i, 250), Qt::UTC) });
    return messages;
}

TEST(EQReportPrompt, InstructionThenTheSortedDataBlock)
{
    const QList<EQMessage> messages = withBodies({ "hey, are we still on?", "yes! see you at 7" });
    const QString prompt = EQReportPrompt::make(person(), "Close friend", EQContextDepth::PastYear,
        "How could I be better to {person}?", 120, messages);

    // The marker is seven characters long: adding 6 keeps "Data:" as the last of the 40 lines
    // without a trailing empty one, and adding 7 below lands on the JSON's opening brace.
    const qsizetype dataAt = prompt.indexOf(QStringLiteral("\nData:\n"));
    ASSERT_GT(dataAt, 0);
    const QStringList lines = prompt.left(dataAt + 6).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 40);
    EXPECT_EQ(lines[0],
        "You are helping the user reflect on a private text thread with emotional intelligence, humility, and "
        "practical care.");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[16], "# Short Read");
    EXPECT_EQ(lines[22], "## What Seems To Matter To Ana");
    EXPECT_EQ(lines[26],
        "Identify bids from Ana, bids from the user, and whether the response tends to meet the emotional need or "
        "only the logistical need.");
    EXPECT_EQ(lines[37], "Return markdown only. Do not include hidden reasoning.");
    EXPECT_EQ(lines[39], "Data:");
    for (const QChar c : prompt.left(dataAt))
        EXPECT_LT(c.unicode(), 128);

    // Keys are in alphabetical order at each level. The bodies have 21 and 17 characters, and the
    // median of an even count is the upper middle one, hence 21. Two messages out of 120 make the
    // sample an excerpt.
    const QString golden = QStringLiteral(R"({
  "context_depth": "Past year",
  "context_depth_note": "Samples up to 220 messages from the past year. Best for current patterns.",
  "excerpt_messages_sent_to_model": 2,
  "messages": [
    {
      "body": "hey, are we still on?",
      "from": "me",
      "sent_at": "2026-04-02T09:30:00Z"
    },
    {
      "body": "yes! see you at 7",
      "from": "Ana",
      "sent_at": "2026-04-02T09:30:01Z"
    }
  ],
  "person": "Ana",
  "question": "How could I be better to Ana?",
  "relationship_to_user": "Close friend",
  "sample_summary": {
    "sample_first_at": "2026-04-02T09:30:00Z",
    "sample_from_other_count": 1,
    "sample_from_user_count": 1,
    "sample_is_excerpt": true,
    "sample_last_at": "2026-04-02T09:30:01Z",
    "sample_median_body_chars": 21,
    "sample_message_count": 2,
    "total_readable_thread_messages": 120
  },
  "total_readable_thread_messages": 120
})");
    EXPECT_EQ(prompt.mid(dataAt + 7), golden);
    EXPECT_EQ(EQReportPrompt::systemInstruction(),
        "You write relationship reflection reports from selected text excerpts. You never send messages.");
}

TEST(EQReportPrompt, SummaryMedianAndEmptySample)
{
    struct Case {
        QStringList bodies;
        int median;
    };
    // Lengths are sorted and the element at count / 2 is taken: 3, 10, 20, 50 gives index 2, which
    // is 20. The third case lists the longer body first, so it fails if sorting is skipped.
    const Case cases[] = {
        { { "abc", "abcdefghij", QString(20, 'x'), QString(50, 'y') }, 20 },
        { { "abc", "abcdefghij", QString(20, 'x') }, 10 },
        { { QString(50, 'y'), "abc" }, 50 },
        { { QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467 ok") }, 4 }, // one family emoji is one character
    };
    for (const Case &c : cases)
        EXPECT_EQ(EQReportPrompt::sampleSummary(withBodies(c.bodies), 10)["sample_median_body_chars"], c.median);

    for (const int total : { 0, 5 }) {
        const json summary = EQReportPrompt::sampleSummary({}, total);
        EXPECT_EQ(summary["sample_first_at"], "");
        EXPECT_EQ(summary["sample_last_at"], "");
        EXPECT_EQ(summary["sample_median_body_chars"], 0);
        EXPECT_EQ(summary["sample_is_excerpt"], total > 0);
    }
    // A default nlohmann value would serialize as null, so the type is checked as well as the
    // emptiness.
    const json empty = EQReportPrompt::dataObject(person(), "Friend", EQContextDepth::Recent, "q", 0, {});
    EXPECT_TRUE(empty["messages"].is_array() && empty["messages"].empty());
}

TEST(EQReportPrompt, LongBodiesAreCutAtSixHundredCharactersAndNamesStayRawInTheInstruction)
{
    const QString longBody = QString(699, 'a') + QString::fromUtf8("\u00e9");
    const QString name = QStringLiteral("Ana \"AJ\"\nLima");
    const QString prompt = EQReportPrompt::make(person(name), "Friend", EQContextDepth::Recent, "About {person}?", 3,
        withBodies({ longBody, "x" }));
    EXPECT_TRUE(prompt.contains(QStringLiteral("## What Seems To Matter To ") + name + QLatin1Char('\n')));
    EXPECT_TRUE(prompt.contains(QStringLiteral("Identify bids from ") + name + QStringLiteral(", bids")));
    const json data = json::parse(prompt.mid(prompt.indexOf(QStringLiteral("\nData:\n")) + 7).toStdString());
    EXPECT_EQ(data["messages"][0]["body"].get<std::string>(), std::string(600, 'a'));
    EXPECT_EQ(data["messages"][1]["from"], name.toStdString());
    EXPECT_EQ(data["person"], name.toStdString());
    EXPECT_EQ(data["question"], (QStringLiteral("About ") + name + QLatin1Char('?')).toStdString());
    // The median is measured on the uncut bodies: lengths 1 and 700 give 700, although the body
    // sent stops at 600.
    EXPECT_EQ(data["sample_summary"]["sample_median_body_chars"], 700);
    EXPECT_TRUE(prompt.contains(QStringLiteral("\"person\": \"Ana \\\"AJ\\\"\\nLima\"")));

    // Combining marks stay with their letter when a body is cut.
    const QString accented = QString(599, 'b') + QStringLiteral("e\u0301") + QStringLiteral("tail");
    // The letter and its accent are two UTF-16 units but one character, so the 600 characters kept
    // span 601 units.
    EXPECT_EQ(EQReportPrompt::firstCharacters(accented, 600), QString(599, 'b') + QStringLiteral("e\u0301"));
    EXPECT_EQ(EQReportPrompt::firstCharacters(QStringLiteral("short"), 600), "short");
}

} // namespace
} // namespace zarvo
