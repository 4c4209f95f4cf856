/*
 * Pins down the stored form of a texting profile: its exact JSON text, which files are accepted
 * when read back, and when encoding refuses. Most tests start from one filled-in sample, encode
 * it, change a single thing in the JSON or the struct, and look at what decode or encode makes of
 * it. Decoding is strict about required keys and their types but lenient about extra keys. The
 * handle list is the optional part and may be absent or null.
 */
#include "textingstyle/VadivozArireProfile.h"

#include "core/JsonReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zarvo;
using json = nlohmann::json;

namespace {

// Values within a group differ from one another, so two swapped keys would show up in the
// comparison. The warnings are left empty to show that an empty list is still written.
VadivozArireProfile sampleProfile()
{
    VadivozArireProfile p;
    p.kind = QStringLiteral("conversation-texting-voice");
    p.profile_id = QStringLiteral("chat-12");
    p.display_name = QStringLiteral("Coach");
    p.participant_handles = QStringList { QStringLiteral("+1 (555) 010-2000"), QStringLiteral("coach@example.com") };
    p.scope = QStringLiteral("conversation-outbound-imessage");
    p.generated_at = QStringLiteral("2026-03-01T09:15:00Z");
    p.sample_size = 120;
    p.window_start = QStringLiteral("2026-01-01T08:00:00Z");
    p.window_end = QStringLiteral("2026-02-28T22:10:05Z");
    p.source = QStringLiteral("local-imessage-outbound");
    p.privacy = QStringLiteral("aggregate-only; no raw message bodies stored");
    // Filled by position: median, p25, p75, share under 20. Reordering the struct's fields would
    // silently move these numbers, and the same goes for the groups below.
    p.length = { 24, 11, 48, 0.37 };
    p.capitalization = { 0.62, 0.41 };
    p.punctuation = { 0.18, 0.07, 0.12, 0.63 };
    p.emoji = { 0.29, { { QStringLiteral("\U0001F602"), 9 }, { QStringLiteral("\u2764\uFE0F"), 4 } } };
    p.abbreviations = { { QStringLiteral("lol"), 12 }, { QStringLiteral("omg"), 3 } };
    p.openers = { { QStringLiteral("hey"), 20 } };
    p.closers = { { QStringLiteral("thanks"), 5 } };
    p.bursts = { 2, 1, 3 };
    return p;
}

// The result of encode() is dereferenced unchecked, so pass only profiles whose shares are finite;
// otherwise there is no value to take.
json encoded(const VadivozArireProfile &profile)
{
    return *profile.encode();
}

} // namespace

TEST(VadivozArireProfileTest, FileFormIsPrettyWithSortedKeys)
{
    const QByteArray file = *sampleProfile().encodeFile();
    // Keys come out sorted at each level, indented by two spaces, with emoji as plain UTF-8
    // instead of escapes. The literal closes on its own line, so the file must end with a line
    // feed.
    const QByteArray expected = R"({
  "abbreviations": [
    {
      "count": 12,
      "token": "lol"
    },
    {
      "count": 3,
      "token": "omg"
    }
  ],
  "bursts": {
    "burst_definition_minutes": 2,
    "median_messages_per_burst": 1,
    "p75_messages_per_burst": 3
  },
  "capitalization": {
    "pct_all_lowercase": 0.41,
    "pct_lowercase_start": 0.62
  },
  "closers": [
    {
      "count": 5,
      "token": "thanks"
    }
  ],
  "display_name": "Coach",
  "emoji": {
    "pct_messages_with_emoji": 0.29,
    "top": [
      {
        "count": 9,
        "token": "😂"
      },
      {
        "count": 4,
        "token": "❤️"
      }
    ]
  },
  "generated_at": "2026-03-01T09:15:00Z",
  "kind": "conversation-texting-voice",
  "length": {
    "median": 24,
    "p25": 11,
    "p75": 48,
    "pct_under_20": 0.37
  },
  "openers": [
    {
      "count": 20,
      "token": "hey"
    }
  ],
  "participant_handles": [
    "+1 (555) 010-2000",
    "coach@example.com"
  ],
  "privacy": "aggregate-only; no raw message bodies stored",
  "profile_id": "chat-12",
  "punctuation": {
    "pct_ending_exclaim": 0.07,
    "pct_ending_none": 0.63,
    "pct_ending_period": 0.18,
    "pct_ending_question": 0.12
  },
  "sample_size": 120,
  "scope": "conversation-outbound-imessage",
  "source": "local-imessage-outbound",
  "warnings": [],
  "window_end": "2026-02-28T22:10:05Z",
  "window_start": "2026-01-01T08:00:00Z"
}
)";
    EXPECT_EQ(QString::fromUtf8(file), QString::fromUtf8(expected));
    const JsonReadResult parsed = JsonReader::parse(file);
    ASSERT_TRUE(parsed);
    // Equality after the round trip shows that no field is lost, which the text comparison alone
    // would not prove for decode.
    EXPECT_EQ(VadivozArireProfile::decode(*parsed.value), sampleProfile());
}

TEST(VadivozArireProfileTest, AbsentOrNullHandlesRoundTripWithoutTheKey)
{
    VadivozArireProfile withoutHandles = sampleProfile();
    // An unset list leaves the key out altogether, unlike the empty warnings list, which is
    // written as [].
    withoutHandles.participant_handles.reset();
    const json encodedWithout = encoded(withoutHandles);
    EXPECT_FALSE(encodedWithout.contains("participant_handles"));
    EXPECT_EQ(VadivozArireProfile::decode(encodedWithout), withoutHandles);

    json withNull = encoded(sampleProfile());
    // An explicit null reads as absent, and encoding again drops the key, so null does not survive
    // a round trip.
    withNull["participant_handles"] = nullptr;
    const std::optional<VadivozArireProfile> decoded = VadivozArireProfile::decode(withNull);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->participant_handles);
    EXPECT_FALSE(encoded(*decoded).contains("participant_handles"));
    EXPECT_NE(*decoded, sampleProfile()); // absent equals only absent
}

TEST(VadivozArireProfileTest, UnknownKeysAreIgnoredAndWholeSharesAccepted)
{
    json file = encoded(sampleProfile());
    // Extra keys are tolerated at the top level and inside a group, so files with added fields
    // stay readable. They are not kept in the decoded profile.
    file["added_by_a_newer_writer"] = json { { "x", 1 } };
    file["length"]["extra"] = "ignored";
    EXPECT_EQ(VadivozArireProfile::decode(file), sampleProfile());

    // A share of exactly 1 may be written as a JSON integer and must still read as 1.0. The
    // reverse does not hold: a count with a fraction is rejected below.
    file["capitalization"]["pct_all_lowercase"] = 1;
    const std::optional<VadivozArireProfile> whole = VadivozArireProfile::decode(file);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->capitalization.pct_all_lowercase, 1.0);
}

TEST(VadivozArireProfileTest, RejectsFilesMissingOrMistypingAnyRequiredKey)
{
    struct Case {
        const char *name;
        std::function<void(json &)> damage;
    };
    // Each row breaks one thing, in the top level, a nested group or a list element. A null
    // display_name is refused, though null handles are accepted. The last row uses 4294967296,
    // which is 2^32 and would become 0 if cut to 32 bits, so the range must be checked before
    // narrowing.
    const std::vector<Case> cases = {
        { "no warnings", [](json &j) { j.erase("warnings"); } },
        { "no kind", [](json &j) { j.erase("kind"); } },
        { "no window_end", [](json &j) { j.erase("window_end"); } },
        { "no length.p75", [](json &j) { j["length"].erase("p75"); } },
        { "no bursts.burst_definition_minutes", [](json &j) { j["bursts"].erase("burst_definition_minutes"); } },
        { "no emoji.top", [](json &j) { j["emoji"].erase("top"); } },
        { "no punctuation.pct_ending_none", [](json &j) { j["punctuation"].erase("pct_ending_none"); } },
        { "sample_size as text", [](json &j) { j["sample_size"] = "120"; } },
        { "sample_size with a fraction", [](json &j) { j["sample_size"] = 120.5; } },
        { "median with a fraction", [](json &j) { j["length"]["median"] = 2.5; } },
        { "token count with a fraction", [](json &j) { j["openers"][0]["count"] = 1.5; } },
        { "share as text", [](json &j) { j["length"]["pct_under_20"] = "0.37"; } },
        { "length as array", [](json &j) { j["length"] = json::array(); } },
        { "warnings holding a number", [](json &j) { j["warnings"] = json::array({ 1 }); } },
        { "handles holding a number", [](json &j) { j["participant_handles"] = json::array({ 7 }); } },
        { "token without its count", [](json &j) { j["abbreviations"][0].erase("count"); } },
        { "display_name null", [](json &j) { j["display_name"] = nullptr; } },
        { "sample_size past int", [](json &j) { j["sample_size"] = 4294967296LL; } },
    };
    for (const Case &c : cases) {
        // A fresh encoding for each row keeps one row's damage from hiding the effect of the next.
        json file = encoded(sampleProfile());
        c.damage(file);
        EXPECT_FALSE(VadivozArireProfile::decode(file)) << c.name;
    }
    // A top level that is not an object gives no profile.
    EXPECT_FALSE(VadivozArireProfile::decode(json::array()));
}

TEST(VadivozArireProfileTest, NonFiniteShareFailsTheEncoding)
{
    VadivozArireProfile p = sampleProfile();
    // JSON has no form for NaN or infinity, and the library would write null, which is not a
    // number when read back. Encoding therefore fails as a whole.
    p.emoji.pct_messages_with_emoji = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(p.encode());
    // Made finite again so that the infinite length share is the only possible cause of the next
    // failure. It also checks that encodeFile() passes on the refusal.
    p.emoji.pct_messages_with_emoji = 0.5;
    p.length.pct_under_20 = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(p.encodeFile());
}

TEST(VadivozArireProfileTest, SummariesCompareEveryField)
{
    const VadivozArireProfileSummary a { QStringLiteral("chat-1"), QStringLiteral("Coach"),
        QStringLiteral("conversation-outbound-imessage"), 40, QStringLiteral("s"), QStringLiteral("e"), 20 };
    // The copy differs in medianLength alone, 21 against 20, so an equality that left that field
    // out would fail here.
    VadivozArireProfileSummary b = a;
    EXPECT_EQ(a, b);
    b.medianLength = 21;
    EXPECT_NE(a, b);
}
