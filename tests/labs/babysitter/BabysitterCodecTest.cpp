/*
 * Checks the conversion between JSON and the in-memory babysitter database in both directions. All
 * tests but the last start from one known document and pass it, whole or slightly changed, to
 * decode, which returns a variant: either a database or a text that refuses the document. Several
 * then encode the database again, so a field that was lost, added or rewritten shows up in the
 * written JSON. The tests share no state, because golden() parses a new copy on each call and a
 * test may change its copy freely.
 */
#include "labs/babysitter/BabysitterCodec.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using json = nlohmann::json;

// A document holding one of every record, with the optional fields both set and left out.
json golden()
{
    // Some values are irregular and still have to survive the round trip: sentAt has no
    // milliseconds, and the partner's dates are just "x", so dates must pass through as text
    // instead of being parsed and reformatted. The group carries no chat_guid, which makes it the
    // left-out optional that the round trip test looks at.
    return json::parse(R"({
  "profiles": [{
    "contact": {"addedAt": "2026-01-02T03:04:05.006Z", "bestHandle": "+15550100001", "canonicalKey": "+15550100001",
                "handles": ["+15550100001", "ana@example.com"], "name": "Ana Lima", "updatedAt": "2026-01-02T03:04:05.006Z"},
    "createdAt": "2026-01-02T03:04:05.006Z", "defaultRank": 0, "isActive": true, "notes": "Knows the kids",
    "preferredHandle": "ana@example.com", "rate": "$20/h", "tags": ["CPR", "drives"],
    "stats": {"accepts": 1, "asksSent": 2, "cancellations": 0, "declines": 1, "lastAcceptedAt": "2026-01-03T00:00:00.000Z",
              "recentOutcomes": [{"id": "r1", "outcome": "accepted", "recordedAt": "2026-01-03T00:00:00.000Z",
                                  "requestID": "q1", "responseSeconds": 451}],
              "responseTimesSeconds": [60, 451.5], "timeouts": 0},
    "updatedAt": "2026-01-03T00:00:00.000Z"
  }],
  "requests": [{
    "createdAt": "2026-01-02T03:04:05.006Z", "currentIndex": 0, "endsAt": "2026-01-10T23:00:00.000Z", "id": "q1",
    "note": "Two kids", "orderedSitterIDs": ["+15550100001"],
    "outreaches": [{"deadlineAt": "2026-01-02T04:00:00.000Z", "draftID": "d1", "id": "o1", "outcome": "timed_out",
                    "sentAt": "2026-01-02T03:30:00Z", "sitterID": "+15550100001", "stagedAt": "2026-01-02T03:05:00.000Z",
                    "status": "timed_out",
                    "target": {"imessageGroup": {"participant_handles": ["+15550100001", "pat@example.com"],
                                                 "participant_names": ["Ana Lima", "Pat"]},
                               "partner": {"addedAt": "x", "bestHandle": "pat@example.com", "canonicalKey": "pat@example.com",
                                           "handles": ["pat@example.com"], "name": "Pat", "updatedAt": "x"},
                               "sitterHandle": "ana@example.com", "sitterID": "+15550100001"}}],
    "replyTimeoutMinutes": 120, "startsAt": "2026-01-10T19:00:00.000Z", "status": "needs_user",
    "updatedAt": "2026-01-02T04:00:00.000Z"
  }],
  "schemaVersion": 1
})");
}

TEST(BabysitterCodec, TheGoldenDocumentRoundTripsUnchanged)
{
    const auto decoded = BabysitterCodec::decode(golden());
    // The refusal text is only evaluated when the assertion fails, so std::get does not throw here
    // after a successful decode.
    ASSERT_TRUE(std::holds_alternative<BabysitterDatabase>(decoded)) << std::get<QString>(decoded).toStdString();
    const auto &db = std::get<BabysitterDatabase>(decoded);
    ASSERT_EQ(db.profiles.size(), 1);
    EXPECT_EQ(db.profiles[0].preferredHandle, "ana@example.com");
    EXPECT_EQ(db.profiles[0].stats.responseTimesSeconds, QList<double>({ 60, 451.5 }));
    EXPECT_EQ(db.requests[0].status, BabysitterRequestStatus::needsUser);
    // The stored text is "timed_out" while the enumerator is timedOut, so the codec has to map
    // between the two spellings and cannot reuse the C++ name.
    EXPECT_EQ(db.requests[0].outreaches[0].status, BabysitterOutreachStatus::timedOut);
    EXPECT_FALSE(db.requests[0].outreaches[0].target->imessageGroup->chat_guid);
    // The JSON library compares numbers by value, so the 60 in responseTimesSeconds, held as a
    // double after decoding, still equals the integer 60 in the golden text.
    EXPECT_EQ(BabysitterCodec::encode(db), golden()) << "nothing added, nothing lost, no chat_guid written";
}

TEST(BabysitterCodec, NullAndMissingOptionalsReadAsAbsentAndAreNeverWritten)
{
    // An explicit null and an absent key must lead to the same database, so both forms go through
    // the same checks below.
    for (const bool asNull : { true, false }) {
        json doc = golden();
        if (asNull) {
            doc["profiles"][0]["preferredHandle"] = nullptr;
            doc["profiles"][0]["stats"]["lastAcceptedAt"] = nullptr;
        } else {
            doc["profiles"][0].erase("preferredHandle");
            doc["profiles"][0]["stats"].erase("lastAcceptedAt");
        }
        const auto decoded = BabysitterCodec::decode(doc);
        ASSERT_TRUE(std::holds_alternative<BabysitterDatabase>(decoded));
        const auto &db = std::get<BabysitterDatabase>(decoded);
        EXPECT_FALSE(db.profiles[0].preferredHandle);
        // Encoding shows that a null is not carried through: the key is left out of the output in
        // both runs.
        const json written = BabysitterCodec::encode(db);
        EXPECT_FALSE(written["profiles"][0].contains("preferredHandle"));
        EXPECT_FALSE(written["profiles"][0]["stats"].contains("lastAcceptedAt"));
    }
}

TEST(BabysitterCodec, UnknownKeysAreDroppedAndTheSchemaVersionKept)
{
    json doc = golden();
    // A version other than the golden 1 is accepted and has to come back as 7, so encode must
    // write the decoded number and not a constant.
    doc["schemaVersion"] = 7;
    doc["profiles"][0]["favouriteColour"] = "green";
    const auto decoded = BabysitterCodec::decode(doc);
    ASSERT_TRUE(std::holds_alternative<BabysitterDatabase>(decoded));
    const json written = BabysitterCodec::encode(std::get<BabysitterDatabase>(decoded));
    EXPECT_EQ(written["schemaVersion"], 7);
    EXPECT_FALSE(written["profiles"][0].contains("favouriteColour"));
}

TEST(BabysitterCodec, AnyBrokenRecordRefusesTheWholeDocument)
{
    // Each entry makes one change to an otherwise valid document, so a refusal can only come from
    // that change. Type checks are strict: 30.0 is refused although its value is whole, because
    // the parser keeps it as a float. The large integer is 2^64 - 1, which fits an unsigned 64-bit
    // number but not a signed one.
    const struct {
        const char *what;
        std::function<void(json &)> spoil;
    } cases[] = {
        { "case name for an enum string", [](json &d) { d["requests"][0]["outreaches"][0]["status"] = "timedOut"; } },
        { "unknown request status", [](json &d) { d["requests"][0]["status"] = "Waiting"; } },
        { "unknown outcome", [](json &d) { d["requests"][0]["outreaches"][0]["outcome"] = "needsUser"; } },
        { "missing recentOutcomes", [](json &d) { d["profiles"][0]["stats"].erase("recentOutcomes"); } },
        { "missing counter", [](json &d) { d["profiles"][0]["stats"].erase("timeouts"); } },
        { "missing responseTimesSeconds", [](json &d) { d["profiles"][0]["stats"].erase("responseTimesSeconds"); } },
        { "null required key", [](json &d) { d["profiles"][0]["rate"] = nullptr; } },
        { "fraction in an integer", [](json &d) { d["requests"][0]["currentIndex"] = 0.5; } },
        { "float form of an integer", [](json &d) { d["requests"][0]["replyTimeoutMinutes"] = 30.0; } },
        { "integer beyond 64 bits", [](json &d) { d["schemaVersion"] = json::parse("18446744073709551615"); } },
        { "string for a boolean", [](json &d) { d["profiles"][0]["isActive"] = "true"; } },
        { "number in a string list", [](json &d) { d["profiles"][0]["tags"][1] = 3; } },
        { "missing group handles", [](json &d) {
             d["requests"][0]["outreaches"][0]["target"]["imessageGroup"].erase("participant_handles");
         } },
        { "missing profiles", [](json &d) { d.erase("profiles"); } },
        { "array at the top", [](json &d) { d = json::array(); } },
    };
    for (const auto &c : cases) {
        // A new copy for each case keeps one case's damage out of the next.
        json doc = golden();
        c.spoil(doc);
        const auto decoded = BabysitterCodec::decode(doc);
        // This assertion ends the whole test at the first document that decodes, since the
        // std::get below would throw on a database. The label names the case.
        ASSERT_TRUE(std::holds_alternative<QString>(decoded)) << c.what;
        EXPECT_FALSE(std::get<QString>(decoded).isEmpty()) << c.what;
    }
}

TEST(BabysitterCodec, AnEmptyDocumentReadsAsAnEmptyRoster)
{
    const auto decoded = BabysitterCodec::decode(json::parse(R"({"schemaVersion": 1, "profiles": [], "requests": []})"));
    ASSERT_TRUE(std::holds_alternative<BabysitterDatabase>(decoded));
    // Holds only while a default-constructed database equals one read from version 1 with two
    // empty lists, so a changed default in the struct shows up here.
    EXPECT_EQ(std::get<BabysitterDatabase>(decoded), BabysitterDatabase {});
}

} // namespace
} // namespace zarvo
