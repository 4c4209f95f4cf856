#include "textingstyle/VadivozArireGuideGeneration.h"

#include "StyleFixtures.h"
#include "core/AppStoragePaths.h"
#include "support/TempHome.h"
#include "textingstyle/VadivozArireGuideParsing.h"

#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::VadivozArireGuideGeneration;
using namespace zarvo::VadivozArireGuideParsing;
using namespace zarvo::style_fixtures;

namespace {

QList<VadivozArireProfile> profiles(bool withBase, int others)
{
    QList<VadivozArireProfile> list;
    if (withBase)
        list.append(profile(QStringLiteral("base"), QStringLiteral("Base texting style"), 500));
    for (int i = 1; i <= others; ++i)
        list.append(profile(QStringLiteral("chat-%1").arg(i), QStringLiteral("Person %1").arg(i), 40));
    return list;
}

QStringList targetsOf(const QList<Chunk> &chunks)
{
    QStringList all;
    for (const Chunk &chunk : chunks)
        all.append(chunk.targets.join(QLatin1Char(',')));
    return all;
}

} // namespace

TEST(VadivozArireGuideGenerationTest, ChunksOfProfileCounts)
{
    struct Case {
        bool base;
        int others;
        QStringList targets;
        int payloadOfLast;
    };
    const std::vector<Case> cases = {
        { false, 0, {}, 0 },
        { true, 0, { QStringLiteral("base") }, 1 },
        { true, 4, { QStringLiteral("base"), QStringLiteral("chat-1,chat-2,chat-3,chat-4") }, 5 },
        { false, 5, { QStringLiteral("chat-1,chat-2,chat-3,chat-4"), QStringLiteral("chat-5") }, 1 },
        { true, 16, { QStringLiteral("base"), QStringLiteral("chat-1,chat-2,chat-3,chat-4"),
                        QStringLiteral("chat-5,chat-6,chat-7,chat-8"), QStringLiteral("chat-9,chat-10,chat-11,chat-12"),
                        QStringLiteral("chat-13,chat-14,chat-15,chat-16") },
            5 },
        // 19 profiles: only the first 18 count, so chat-18 gets no guide.
        { true, 18, { QStringLiteral("base"), QStringLiteral("chat-1,chat-2,chat-3,chat-4"),
                        QStringLiteral("chat-5,chat-6,chat-7,chat-8"), QStringLiteral("chat-9,chat-10,chat-11,chat-12"),
                        QStringLiteral("chat-13,chat-14,chat-15,chat-16"), QStringLiteral("chat-17") },
            2 },
    };
    for (const Case &c : cases) {
        const QList<Chunk> chunks = generationChunks(profiles(c.base, c.others), 4);
        EXPECT_EQ(targetsOf(chunks), c.targets) << c.others;
        if (!chunks.isEmpty()) {
            EXPECT_EQ(chunks.back().payload.size(), c.payloadOfLast) << c.others;
            if (c.base) {
                EXPECT_EQ(chunks.back().payload.front().profile_id, QStringLiteral("base"));
            }
        }
    }
}

TEST(VadivozArireGuideGenerationTest, PseudonymsCountPositionsInTheRequest)
{
    const VadivozArireProfile base = profile(QStringLiteral("base"), QStringLiteral("Base texting style"), 500);
    const VadivozArireProfile type = profile(QStringLiteral("type-group-chats"), QStringLiteral("Group-chat voice"), 40);
    const VadivozArireProfile chat = profile(QStringLiteral("chat-9"), QStringLiteral("Ann"), 40);
    EXPECT_EQ(scrubbedDisplayName(base, 0), QStringLiteral("Base texting style"));
    EXPECT_EQ(scrubbedDisplayName(type, 1), QStringLiteral("People-type style 2"));
    EXPECT_EQ(scrubbedDisplayName(chat, 0), QStringLiteral("Frequent conversation style 1"));

    const nlohmann::json entry = profilePayload(chat, 2, false);
    EXPECT_EQ(entry["display_name"], "Frequent conversation style 3");
    EXPECT_EQ(entry["scope_kind"], "person_specific");
    EXPECT_FALSE(entry.contains("identity_hint"));
    EXPECT_FALSE(entry.contains("participant_handles"));
    EXPECT_FALSE(entry.contains("privacy"));
    EXPECT_FALSE(entry["bursts"].contains("burst_definition_minutes"));
    EXPECT_EQ(profilePayload(type, 1, false)["scope_kind"], "people_type");
}

TEST(VadivozArireGuideGenerationTest, IdentityHintsOnlyFromNameLikeLabels)
{
    TempHome home;
    writeFile(AppStoragePaths::orrinDataFolder() + QStringLiteral("/contacts-cache.json"), "{\"handles\": {}}");
    VadivozArireProfile club = profile(QStringLiteral("chat-3"), QStringLiteral("Book-Club Crew 2"), 40);
    EXPECT_EQ(identityHint(club), QStringLiteral("possible first name: Book Club Crew 2"));
    nlohmann::json entry = profilePayload(club, 1, true);
    EXPECT_EQ(entry["display_name"], "Book-Club Crew 2");
    EXPECT_EQ(entry["identity_hint"], "possible first name: Book Club Crew 2");

    VadivozArireProfile phone = profile(QStringLiteral("chat-4"), QStringLiteral("+1 555 010 2000"), 40);
    phone.participant_handles = QStringList { QStringLiteral("+15550102000") };
    entry = profilePayload(phone, 1, true);
    EXPECT_EQ(entry["display_name"], "Frequent conversation style 2");
    EXPECT_FALSE(entry.contains("identity_hint"));

    const VadivozArireProfile type = profile(QStringLiteral("type-close-contacts"), QStringLiteral("Close-contact voice"), 40);
    EXPECT_EQ(identityHint(type), QStringLiteral("conversation label: Close contact voice"));
    EXPECT_EQ(identityHint(profile(QStringLiteral("base"), QStringLiteral("Base texting style"), 1)), std::nullopt);
    EXPECT_EQ(identityHint(profile(QStringLiteral("chat-5"), QStringLiteral("A b c d e f"), 1)),
        QStringLiteral("possible first name: A b c d"));
}

TEST(VadivozArireGuideGenerationTest, GoldenPrompt)
{
    VadivozArireProfile base = profile(QStringLiteral("base"), QStringLiteral("Base texting style"), 500);
    base.emoji.top = {};
    base.abbreviations = {};
    base.openers = {};
    const QString text = prompt({ base }, { QStringLiteral("base") }, false);
    const QString expected = QStringLiteral(
        "Build concise, inspectable texting style guides from privacy-scrubbed aggregate texting fingerprints only.\n"
        "\n"
        "Privacy constraints:\n"
        "- You are not receiving message bodies.\n"
        "- You are not receiving phone numbers, emails, or raw recipient labels.\n"
        "- Profile display names are pseudonyms unless identity hints are enabled, in which case they may be "
        "contact-resolved labels with phone numbers, emails, and raw handles removed.\n"
        "- If identity_hint appears, use it only to infer broad tone context such as likely gender, group/family/work "
        "shape, or relationship formality. Do not quote it outside the guide title.\n"
        "- Do not ask for message bodies.\n"
        "- Do not invent specific events, memories, opinions, or relationships.\n"
        "- Convert the aggregate data into useful drafting judgment: warmth, brevity, punctuation, when to mirror "
        "context, and what to avoid.\n"
        "\n"
        "Return strict JSON only:\n"
        "{\n"
        "  \"guides\": [\n"
        "    {\n"
        "      \"profile_id\": \"base\",\n"
        "      \"markdown\": \"# ...\\n...\"\n"
        "    }\n"
        "  ]\n"
        "}\n"
        "\n"
        "Target profile IDs:\n"
        "[\n  \"base\"\n]"
        "\n\n"
        "Return one guide for each target profile ID only. Use any base profile in the payload as reference context, "
        "but do not return an extra base guide unless \"base\" is a target profile ID.\n"
        "\n"
        "Each markdown guide should have:\n"
        "- a one-paragraph voice summary\n"
        "- \"Draft like this\" bullets\n"
        "- \"Avoid\" bullets\n"
        "- \"When context should override this\" bullets\n"
        "- for people-specific and people-type profiles, how this differs from the base voice\n"
        "- a final privacy note saying it was generated from privacy-scrubbed aggregate metadata, not stored message "
        "bodies, phone numbers, or emails\n"
        "\n"
        "Profiles:\n"
        "[\n"
        "  {\n"
        "    \"abbreviations\": [],\n"
        "    \"bursts\": {\n"
        "      \"median_messages_per_burst\": 1,\n"
        "      \"p75_messages_per_burst\": 3\n"
        "    },\n"
        "    \"capitalization\": {\n"
        "      \"pct_all_lowercase\": 0.41,\n"
        "      \"pct_lowercase_start\": 0.62\n"
        "    },\n"
        "    \"closers\": [],\n"
        "    \"display_name\": \"Base texting style\",\n"
        "    \"emoji\": {\n"
        "      \"pct_messages_with_emoji\": 0.29,\n"
        "      \"top\": []\n"
        "    },\n"
        "    \"kind\": \"base-texting-voice\",\n"
        "    \"length\": {\n"
        "      \"median\": 24,\n"
        "      \"p25\": 11,\n"
        "      \"p75\": 48,\n"
        "      \"pct_under_20\": 0.37\n"
        "    },\n"
        "    \"openers\": [],\n"
        "    \"profile_id\": \"base\",\n"
        "    \"punctuation\": {\n"
        "      \"pct_ending_exclaim\": 0.07,\n"
        "      \"pct_ending_none\": 0.63,\n"
        "      \"pct_ending_period\": 0.18,\n"
        "      \"pct_ending_question\": 0.12\n"
        "    },\n"
        "    \"sample_size\": 500,\n"
        "    \"scope_kind\": \"base\",\n"
        "    \"warnings\": [],\n"
        "    \"window_end\": \"2026-02-28T22:10:05Z\",\n"
        "    \"window_start\": \"2026-01-01T08:00:00Z\"\n"
        "  }\n"
        "]");
    EXPECT_EQ(text, expected);
}

TEST(VadivozArireGuideGenerationTest, GenerationMergesRepliesAndStopsAtTheFirstFailure)
{
    int sent = 0;
    const QList<VadivozArireProfile> five = profiles(true, 8); // three chunks
    QList<std::pair<int, int>> progress;
    auto replies = [&](QStringList texts) {
        return [&sent, texts](const QString &) {
            const QString reply = texts.value(sent++);
            return reply.isNull() ? LLMResult<QString>::failure(VadivozArireLLMError::timedOut(QStringLiteral("slow")))
                                  : LLMResult<QString>::success(reply);
        };
    };
    const auto ok = generateGuides(five, 4, false,
        replies({ QStringLiteral(R"({"guides":[{"profile_id":"base","markdown":"first"}]})"),
            QStringLiteral(R"({"guides":[{"profile_id":"chat-1","markdown":"one"},{"profile_id":"base","markdown":"later"}]})"),
            QStringLiteral(R"({"guides":[{"profile_id":"other-id","markdown":"outside the targets"}]})") }),
        [&](int chunk, int count) { progress.append({ chunk, count }); });
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.value->value(QStringLiteral("base")), QStringLiteral("later"));
    EXPECT_EQ(ok.value->value(QStringLiteral("other-id")), QStringLiteral("outside the targets"));
    EXPECT_EQ(progress, (QList<std::pair<int, int>> { { 1, 3 }, { 2, 3 }, { 3, 3 } }));

    sent = 0;
    const auto unusable = generateGuides(five, 4, false,
        replies({ QStringLiteral(R"({"guides":[{"profile_id":"base","markdown":"first"}]})"),
            QStringLiteral(R"({"guides":[{"profile_id":"chat-1","markdown":"   "}]})"), QStringLiteral("never sent") }),
        {});
    ASSERT_TRUE(unusable.error);
    EXPECT_EQ(unusable.error->kind, VadivozArireLLMError::Kind::NoGuides);
    EXPECT_EQ(sent, 2);

    sent = 0;
    const auto failed = generateGuides(five, 4, false, replies({}), {});
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->kind, VadivozArireLLMError::Kind::TimedOut);
    EXPECT_EQ(sent, 1);

    const auto none = generateGuides({}, 4, false, replies({}), {});
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->kind, VadivozArireLLMError::Kind::NoGuides);
}

TEST(VadivozArireGuideParsingTest, SafeProfileIDs)
{
    for (const QString &id : { QStringLiteral("base"), QStringLiteral("chat-12"), QStringLiteral("type_x"),
             QStringLiteral("\u00E9t\u00E9"), QString(80, QLatin1Char('a')) })
        EXPECT_TRUE(isSafeProfileID(id)) << id.toStdString();
    for (const QString &id : { QString(), QString(81, QLatin1Char('a')), QStringLiteral("a/b"), QStringLiteral(".."),
             QStringLiteral("a.b"), QStringLiteral("a b"), QStringLiteral("a\\b") })
        EXPECT_FALSE(isSafeProfileID(id)) << id.toStdString();
}

TEST(VadivozArireGuideParsingTest, CodeFences)
{
    EXPECT_EQ(stripCodeFence(QStringLiteral("  {\"a\":1} \n")), QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(stripCodeFence(QStringLiteral("```json\n{\"a\":1}\n```")), QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(stripCodeFence(QStringLiteral("```\n{\"a\":1}")), QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(stripCodeFence(QStringLiteral("```json {\"a\":1}")), QString());
}

TEST(VadivozArireGuideParsingTest, GenerationReplies)
{
    const auto parsed = parseGuides(QStringLiteral(
        "```json\n{\"guides\": [{\"profile_id\": \"base\", \"markdown\": \"# A\\n\"}, {\"profile_id\": \"../x\", "
        "\"markdown\": \"bad\"}, {\"profile_id\": \"chat-1\", \"markdown\": \"  \"}, {\"profile_id\": 3, \"markdown\": "
        "\"n\"}, {\"profile_id\": \"base\", \"markdown\": \"# B\\n\"}]}\n```"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (QHash<QString, QString> { { QStringLiteral("base"), QStringLiteral("# B\n") } }));
    EXPECT_FALSE(parseGuides(QStringLiteral("not json")));
    EXPECT_FALSE(parseGuides(QStringLiteral("{\"guides\": {}}")));
    EXPECT_FALSE(parseGuides(QStringLiteral("{\"guides\": [1]}")));
    EXPECT_FALSE(parseGuides(QStringLiteral("[]")));
    EXPECT_TRUE(parseGuides(QStringLiteral("{\"guides\": []}"))->isEmpty());
}

TEST(VadivozArireGuideParsingTest, RevisionReplies)
{
    EXPECT_EQ(parseSingleGuide(QStringLiteral("{\"profile_id\": \"chat-1\", \"markdown\": \" # x \"}"), QStringLiteral("chat-1")),
        QStringLiteral(" # x "));
    EXPECT_FALSE(parseSingleGuide(QStringLiteral("{\"profile_id\": \"Chat-1\", \"markdown\": \"x\"}"), QStringLiteral("chat-1")));
    EXPECT_FALSE(parseSingleGuide(QStringLiteral("{\"profile_id\": \"chat-1\", \"markdown\": \" \\n\"}"), QStringLiteral("chat-1")));
    EXPECT_FALSE(parseSingleGuide(QStringLiteral("{\"markdown\": \"x\"}"), QStringLiteral("chat-1")));
}

TEST(VadivozArireGuideParsingTest, SanitiserTable)
{
    struct Case {
        QString id;
        QString in;
        QString out;
    };
    const std::vector<Case> cases = {
        { QStringLiteral("chat-1"), QStringLiteral("Mail ANN.Lee@Example.COM now"), QStringLiteral("Mail [redacted email] now") },
        { QStringLiteral("chat-1"), QStringLiteral("Call +1 555-010-2000."), QStringLiteral("Call [redacted phone].") },
        { QStringLiteral("chat-1"), QStringLiteral("On 2026-03-01 we"), QStringLiteral("On [redacted phone] we") },
        { QStringLiteral("chat-1"), QStringLiteral("Room 12-34 ok"), QStringLiteral("Room 12-34 ok") },
        { QStringLiteral("chat-1"), QStringLiteral("Arabic \u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668"),
            QStringLiteral("Arabic [redacted phone]") },
        { QStringLiteral("base"), QStringLiteral("intro\n# Ann's style\n# Second"), QStringLiteral("intro\n# Base texting style\n# Second") },
        { QStringLiteral("type-x"), QStringLiteral("## Kept\n# Ann"), QStringLiteral("## Kept\n# People-type style") },
        { QStringLiteral("chat-2"), QStringLiteral("#No space\nbody"), QStringLiteral("#No space\nbody") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(sanitizeGuideForLLM(c.in, c.id), c.out) << c.in.toStdString();
}
