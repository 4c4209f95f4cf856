/*
 * Pins how a group draft target turns an optional chat guid, participant handles and participant
 * names into a recipient key, two display texts and JSON. The first two tests build the target
 * directly in the order guid, handles, names and compare the derived strings. The last one goes
 * through fromJson and toJson, where the result carries either a value or an error with the key
 * path of the offending field.
 */
#include "models/IMessageGroupDraftTarget.h"

#include <gtest/gtest.h>

using namespace zarvo;
using Json = nlohmann::ordered_json;

TEST(IMessageGroupDraftTarget, CanonicalRecipient)
{
    struct Case {
        std::optional<QString> guid;
        QStringList handles;
        const char *expected;
    };
    // A guid with text left after trimming wins and the handles are ignored; a blank or absent
    // guid falls back to a key made from the handles. Phone numbers lose punctuation and the
    // leading 1, so "+1 212-555-0150" becomes 2125550150, addresses are lowercased and "hello"
    // drops out. The parts are sorted, so 2125550150 comes before 4155550199 although it was given
    // second.
    const Case cases[] = {
        { QStringLiteral("  iMessage;+;chat123 \n"), { QStringLiteral("x") },
            "imessage-group:iMessage;+;chat123" },
        { QStringLiteral(" \t "), { QStringLiteral("(415) 555-0199"), QStringLiteral("+1 212-555-0150") },
            "imessage-group-pending:2125550150|4155550199" },
        { std::nullopt,
            { QStringLiteral("Zed@Example.com"), QStringLiteral("hello"), QStringLiteral("212 555 0150") },
            "imessage-group-pending:2125550150|zed@example.com" },
        { std::nullopt, {}, "imessage-group-pending:" },
    };
    for (const Case &c : cases) {
        const IMessageGroupDraftTarget target { c.guid, c.handles, {} };
        EXPECT_EQ(target.canonicalRecipient(), QString::fromUtf8(c.expected)) << c.expected;
    }
}

TEST(IMessageGroupDraftTarget, LabelsFromNamesThenHandles)
{
    struct Case {
        QStringList names;
        QStringList handles;
        const char *label;
        const char *displayName;
    };
    // Blank names are dropped before the choice between names and handles, so " Ann " plus a null
    // name gives just "Ann" and the handles stay unused. The label trims handles while the display
    // name joins them as given, which is why " +1 555 " keeps its spaces there, and why two blank
    // handles give a bare "Group thread" but still " , ".
    const Case cases[] = {
        { { QStringLiteral(" Ann "), QString() }, { QStringLiteral("a"), QStringLiteral("b") },
            "Group thread with Ann", "Ann" },
        { { QStringLiteral("Ann"), QStringLiteral("Bea") }, {}, "Group thread with Ann & Bea", "Ann, Bea" },
        { { QStringLiteral("Ann"), QStringLiteral("Bea"), QStringLiteral("Cy") }, {},
            "Group thread with Ann, Bea, Cy", "Ann, Bea, Cy" },
        { { QStringLiteral(" "), QString() }, { QStringLiteral(" +1 555 "), QStringLiteral("b@c.d") },
            "Group thread with +1 555 & b@c.d", " +1 555 , b@c.d" },
        { {}, { QStringLiteral(" "), QString() }, "Group thread", " , " },
    };
    for (const Case &c : cases) {
        const IMessageGroupDraftTarget target { std::nullopt, c.handles, c.names };
        EXPECT_EQ(target.groupDisplayLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(target.displayName(), QString::fromUtf8(c.displayName));
    }
}

TEST(IMessageGroupDraftTarget, CodingKeepsKeysRequiredAndLeavesAbsentGuidOut)
{
    // Names come before handles here and x is unknown. ordered_json keeps insertion order, so the
    // dump shows that toJson fixes the key order, drops x, keeps the empty name and writes no
    // chat_guid.
    const auto pending = IMessageGroupDraftTarget::fromJson(
        Json::parse(R"({"participant_names":["Ann",""],"participant_handles":["+1","b@c.d"],"x":1})"));
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending.value->toJson().dump(),
        R"({"participant_handles":["+1","b@c.d"],"participant_names":["Ann",""]})");

    const auto known = IMessageGroupDraftTarget::fromJson(
        Json::parse(R"({"chat_guid":"g","participant_handles":[],"participant_names":[]})"));
    ASSERT_TRUE(known);
    EXPECT_EQ(
        known.value->toJson().dump(), R"({"chat_guid":"g","participant_handles":[],"participant_names":[]})");
    EXPECT_NE(*known.value, *pending.value);

    struct Bad {
        const char *json;
        const char *path;
    };
    // A required key that is missing or null fails under its own name. A bad element adds its
    // index, so ["a",1] fails at participant_handles[1]. The guid may be absent, but a number is
    // refused.
    const Bad bad[] = {
        { R"({"participant_handles":[]})", "participant_names" },
        { R"({"participant_handles":[],"participant_names":null})", "participant_names" },
        { R"({"participant_handles":"a","participant_names":[]})", "participant_handles" },
        { R"({"participant_handles":["a",1],"participant_names":[]})", "participant_handles[1]" },
        { R"({"chat_guid":5,"participant_handles":[],"participant_names":[]})", "chat_guid" },
    };
    for (const Bad &b : bad) {
        const auto decoded = IMessageGroupDraftTarget::fromJson(Json::parse(b.json));
        ASSERT_FALSE(decoded) << b.json;
        EXPECT_EQ(decoded.error->keyPath.toStdString(), b.path) << b.json;
    }
}
