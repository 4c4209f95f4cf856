/*
 * Feeds hand-built model replies to DeepReadParser::parse and checks the outcome, which is either
 * filled DeepReadInsights or an error. The replies come from one builder whose defaults form an
 * accepted reply, so a case overrides fragments and leaves the rest valid. The first test checks
 * the accepted reply field by field, the table runs variants of it, and the last test takes
 * required parts away.
 */
#include "labs/deepread/DeepReadParser.h"

#include "DeepReadFixture.h"

namespace zarvo {
namespace {

using namespace drtest;

// The time is passed to parse, so generatedAt can be compared exactly without reading a clock.
const QDateTime kStamp(QDate(2026, 5, 1), QTime(9, 30), Qt::UTC);

// The fragment includes its own key, so a case can swap in another key or even two. Of the four
// traits only "short" (trimmed) and "lowercase" survive; the empty text and the number 3 are
// dropped without failing the reply.
const QString kVoice = QStringLiteral(
    "\"voice_signature\": {\"traits\": [\" short \", \"\", 3, \"lowercase\"], \"summary\": \" Tight. \"}");

// Arguments are raw JSON, not values: 73.6 is a number, while a score with escaped quotes is a
// JSON string. voice and oneLiner bring their keys along; score and headline are values alone.
QString reply(const QString &voice = kVoice, const QString &score = "73.6",
    const QString &oneLiner = "\"one_liner\": \"Same all day.\"",
    const QString &headline = "\"Quick replier\"")
{
    // The placeholders are numbered by argument, not by position, so %4 comes before %2. The
    // "extra" key is there to show that an unknown key does no harm.
    return QStringLiteral("{%1, \"ghosting\": {\"headline\": %4, \"roast\": \"Rarely late.\"}, "
                          "\"vibe\": {\"archetype\": \"Calm Operator\"}, "
                          "\"rorivazir\": {\"score\": %2, %3}, \"extra\": 1}")
        .arg(voice, score, oneLiner, headline);
}

TEST(DeepReadParser, ReadsTheFourPartsAndStampsThem)
{
    const auto parsed = DeepReadParser::parse(reply(), "model-x", kStamp);
    ASSERT_TRUE(parsed);
    const DeepReadInsights &i = *parsed.value;
    EXPECT_EQ(i.voice.traits, QStringList({ "short", "lowercase" }));
    EXPECT_EQ(i.voice.summary, "Tight.");
    EXPECT_EQ(i.ghosting, (DeepReadInsights::Ghosting { "Quick replier", "Rarely late." }));
    // The reply's vibe holds just an archetype; the other field comes back empty instead of
    // failing the reply.
    EXPECT_EQ(i.vibe, (DeepReadInsights::Vibe { "Calm Operator", "" }));
    // 73.6 is rounded to 74, not cut to 73.
    EXPECT_EQ(i.rorivazir, (DeepReadInsights::Rorivazir { 74, "Same all day." }));
    EXPECT_EQ(i.generatedAt, kStamp);
    EXPECT_EQ(i.modelID, "model-x");
}

TEST(DeepReadParser, ReplyTable)
{
    struct Case {
        const char *name;
        QString text;
        std::optional<int> score; // none: the reply fails
        // These defaults let a failing row stop at nullopt, since the loop skips both fields for
        // it.
        QStringList traits = {};
        QString oneLiner = {};
    };
    const QString good = reply();
    // Scores are rounded and held to 0..100: 62.5 gives 63, -5 gives 0, 250 gives 100. A finite
    // number written as text counts too. The "voice" key is read when "voice_signature" is absent,
    // but a null there still blocks it. A voice passes with a trait or a summary, and fails once
    // both are blank.
    const Case cases[] = {
        { "fenced with prose", "Here is your read:\n```json\n" + good + "\n```\nEnjoy!", 74,
            { "short", "lowercase" }, "Same all day." },
        { "only } before {", "} oops {", std::nullopt },
        { "no braces", "I cannot help with that.", std::nullopt },
        { "not an object between the braces", "{ nope }", std::nullopt },
        { "score string with spaces", reply(kVoice, "\"  73.6  \""), 74, { "short", "lowercase" },
            "Same all day." },
        { "negative score", reply(kVoice, "-5"), 0, { "short", "lowercase" }, "Same all day." },
        { "score above 100", reply(kVoice, "250"), 100, { "short", "lowercase" }, "Same all day." },
        { "zero", reply(kVoice, "0"), 0, { "short", "lowercase" }, "Same all day." },
        { "half rounds away from zero", reply(kVoice, "62.5"), 63, { "short", "lowercase" },
            "Same all day." },
        { "boolean score", reply(kVoice, "true"), std::nullopt },
        { "score text that is not a number", reply(kVoice, "\"high\""), std::nullopt },
        { "score with trailing text", reply(kVoice, "\"73 points\""), std::nullopt },
        { "infinite score text", reply(kVoice, "\"inf\""), std::nullopt },
        { "score missing", reply(kVoice, "null"), std::nullopt },
        { "voice instead of voice_signature", reply("\"voice\": {\"traits\": [\"a\"]}"), 74, { "a" },
            "Same all day." },
        { "null voice_signature hides voice",
            reply("\"voice_signature\": null, \"voice\": {\"traits\": [\"a\"]}"), std::nullopt },
        { "traits as one string", reply("\"voice\": {\"traits\": \" one trait \"}"), 74, { "one trait" },
            "Same all day." },
        { "empty traits with a summary", reply("\"voice\": {\"traits\": [], \"summary\": \"Only this.\"}"),
            74, {}, "Same all day." },
        { "empty traits and summary", reply("\"voice\": {\"traits\": [\" \"], \"summary\": \"\"}"),
            std::nullopt },
        { "voice not an object", reply("\"voice_signature\": [\"a\"]"), std::nullopt },
        { "oneLiner spelling", reply(kVoice, "50", "\"oneLiner\": \"Camel.\""), 50, { "short", "lowercase" },
            "Camel." },
        { "no one-liner", reply(kVoice, "50", "\"other\": 1"), 50, { "short", "lowercase" }, "" },
        { "blank headline", reply(kVoice, "50", "\"one_liner\": \"x\"", "\"   \""), std::nullopt },
        { "headline not a string", reply(kVoice, "50", "\"one_liner\": \"x\"", "7"), std::nullopt },
    };
    for (const Case &c : cases) {
        const auto parsed = DeepReadParser::parse(c.text, "m", kStamp);
        // A failing row must give exactly invalidResponse. The continue matters, because the
        // checks below dereference both c.score and parsed.value.
        if (!c.score) {
            EXPECT_EQ(parsed.error, DeepReadError::invalidResponse()) << c.name;
            continue;
        }
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed.value->rorivazir.score, *c.score) << c.name;
        EXPECT_EQ(parsed.value->voice.traits, c.traits) << c.name;
        EXPECT_EQ(parsed.value->rorivazir.oneLiner, c.oneLiner) << c.name;
    }
}

TEST(DeepReadParser, MissingPartsFailTheReply)
{
    for (const char *part : { "voice_signature", "ghosting", "vibe", "rorivazir" }) {
        // Parsed afresh on each pass, so exactly one part is missing at a time.
        nlohmann::json object = nlohmann::json::parse(reply().toStdString());
        object.erase(part);
        EXPECT_FALSE(DeepReadParser::parse(QString::fromStdString(object.dump()), "m", kStamp)) << part;
    }
    nlohmann::json noArchetype = nlohmann::json::parse(reply().toStdString());
    // The vibe part is present here but lacks its archetype, which is enough to fail the reply.
    noArchetype["vibe"] = { { "evidence", "only evidence" } };
    EXPECT_FALSE(DeepReadParser::parse(QString::fromStdString(noArchetype.dump()), "m", kStamp));
}

} // namespace
} // namespace zarvo
