/*
 * Holds two readings of a report against each other: one that goes through the JSON events and one
 * that builds a tree first. The event reading may decline a document, but if it answers, the
 * report must equal the tree's, and Report::decode() must always match the tree in report and
 * error. readsAlike() makes that comparison for hand-written documents, for generated reports in
 * several layouts, and for a generated report changed one place at a time. One test spells out
 * values instead, because two readings that shared a mistake would still agree.
 */
#include "labs/textinganalytics/TextingAnalyticsReportEventDecoder.h"

#include "GeneratedAnalyticsReport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zarvo {
namespace {

using Report = TextingAnalyticsReport;
using Decoder = TextingAnalyticsReportEventDecoder;
using nlohmann::json;

// Reads `bytes` every way and checks they agree: the event reading gives the tree's report or no
// answer, and decode() gives the tree's answer, report or error word for word. Tells whether the
// event reading answered itself.
bool readsAlike(const QByteArray &bytes, const std::string &label)
{
    // The tree's answer is the reference for both of the others.
    const Report::DecodeResult tree = Report::decodeFromTree(bytes);
    const std::optional<Report> events = Decoder::decode(bytes);
    // Declining is not a failure here. The caller learns of it from the result and decides whether
    // it was expected.
    if (events) {
        // EXPECT is used because ASSERT can't return from a function that gives a bool. The report
        // is therefore dereferenced only behind a check of its own.
        EXPECT_TRUE(tree) << label << ": answered a document the tree refuses (" << tree.error.toStdString()
                          << ")";
        if (tree) {
            EXPECT_TRUE(*events == *tree.report) << label << ": another report than the tree's";
        }
    }
    const Report::DecodeResult combined = Report::decode(bytes);
    EXPECT_EQ(bool(combined), bool(tree)) << label;
    // Compared after a success as well as after a failure, so decode() can't leave behind an error
    // text that the tree doesn't give.
    EXPECT_EQ(combined.error.toStdString(), tree.error.toStdString()) << label;
    if (combined && tree) {
        EXPECT_TRUE(*combined.report == *tree.report) << label << ": decode() differs from the tree";
    }
    return events.has_value();
}

// nested(2) gives [[]]. The object around it in a test document counts as a level too, so
// {"extra": nested(cap - 1)} reaches the cap exactly, and inside a section, one object deeper, it
// takes cap - 2.
QByteArray nested(int levels, const char *inside = "")
{
    return QByteArray(levels, '[') + inside + QByteArray(levels, ']');
}

// Every member of every section, the rare ones too.
const char *const kFullDocument = R"({
  "schema_version": "3", "generated_at_ms": 1741600000000.5, "window_label": "Past year",
  "window_days": 365, "total_sent": 12345,
  "archetype": {"name": "The Closer", "short": "closer", "verdict": "v", "why": "w"},
  "latency": {"total_reply_pairs": 10, "pct_within_5min": 40, "pct_within_30min": 55.5, "pct_within_1hr": 60,
              "pct_within_4hr": 80, "mean_minutes": 31.5, "median_minutes": 9, "thread_count": 4},
  "ball_in_court": {"total_threads_sampled": 9, "threads_with_ball_in_court": 3, "pct_ball_in_court": 33.3,
                    "live_conversations_estimate": 5},
  "group_contribution": {"total_groups_analyzed": 2, "total_messages_in_groups": 800,
      "user_messages_in_groups": 90, "user_contribution_pct": 11.25, "user_reaction_rate_pct": 3.5,
      "groups_where_user_silent": 1, "groups_mostly_reactions": 0, "per_thread": [
      {"thread_label": "Soccer", "participant_count": 8, "total": 120, "user_count": 9, "user_pct": 7.5,
       "fair_share_ratio": 0.6}, {}]},
  "top_people": [{"name": "Ana", "count": 42, "chars": 900}], "top_people_l30": [{"name": "Bo", "count": 7}],
  "top_people_by_chars": [{"name": "Ana", "chars": 900}],
  "talk_listen": {"you_words": 100, "them_words": 300, "your_share_pct": 25,
                  "per_thread": [{"name": "Ana", "you_words": 1, "them_words": 2, "your_share_pct": 33.3}]},
  "activity_trend": {"granularity": "week", "rows": [{"period": "2025-01-06", "label": "Jan 6", "sent": 5,
      "received": 7, "one_to_one_sent": 4, "one_to_one_received": 6, "group_sent": 1, "group_received": 1}]},
  "rhythm": {"buckets": [{"weekday": 1, "hour": 9, "sent": 3, "received": 4, "total": 7}],
             "peak_sent": {"weekday": 1, "hour": 9, "sent": 3}},
  "conversation_mix": {"one_to_one": {"sent": 30, "received": 40}, "groups": {"sent": 10},
                       "kinds": {"text": {"sent": 1, "received": 2}, "reaction": {}}},
  "comparison": {"mode": "prior", "metrics": [{"key": "sent", "label": "Sent", "unit": "count",
      "current": 10, "previous": 8, "delta": 2}, {"current": 1}]},
  "initiators": {"conversations": 17, "you_started": 7, "they_started": 10, "pct_you_start": 41.2,
                 "per_contact": [{"name": "Ana", "conversations": 5, "you_started": 2, "they_started": 3,
                                  "pct_you_start": 40}]},
  "streaks": {"best": {"name": "Ana", "days": 12, "ended": "2025-02-01"}, "per_contact": [{"name": "Bo", "days": 2}]},
  "double_texts": {"double_texts": 3, "outbound_messages": 40, "rate_pct": 7.5,
                   "per_contact": [{"name": "Ana", "double_texts": 3, "outbound": 40, "rate_pct": 7.5}]},
  "busiest_day": {"date": "2025-03-07", "total": 88, "sent": 40, "received": 48},
  "hours": {"buckets": [{"hour": 22, "sent": 5, "received": 6}], "night_owl_pct": 12.5, "peak_hour": 22},
  "top_share": {"total": 900, "people": [{"name": "Ana", "count": 300, "pct": 33.3}],
                "others_count": 600, "others_pct": 66.7},
  "emoji": {"pct_messages_with_emoji": 12, "top_emoji": ["a", "b"]},
  "style": {"pct_no_terminal_punct": 61, "median_chars": 24},
  "age": {"estimated_age": 31, "confidence": "medium"},
  "filters": {"excluded_business_1to1_threads": 4}
})";

// `answered` is checked in both directions: a document that the event reading unexpectedly takes
// fails the test just like one it unexpectedly declines.
struct Case {
    std::string what;
    QByteArray json;
    // The event reading answers it itself; otherwise it leaves it to the tree.
    bool answered;
};

// The documents come in two groups by the route expected of them, followed by a pair at the size
// cap. To add one, work out its route first: a misfit in a member that is read, or a member given
// twice, sends the whole document to the tree, even where the tree then accepts it.
std::vector<Case> cases()
{
    // The whole-number rows turn on the value, not the spelling: 1e3 and 30.0 are taken, 30.5 is
    // not. The range is that of a signed 64-bit number, so -9.2e18 fits while -9.3e18 lies below
    // -2^63, about -9.22e18. Members no one reads may hold anything within the depth cap. A misfit
    // still counts when its member would go unused, as with a text in pct_end_period beside a
    // valid pct_no_terminal_punct.
    std::vector<Case> out = {
        // Documents the event reading takes itself.
        { "every member of every section", kFullDocument, true },
        { "an empty object", "{}", true },
        { "white space around", " \n\t{ } \r\n", true },
        { "null members, sections and list elements' members",
            R"({"window_days": null, "latency": null, "top_people": null, "streaks": {"best": null,
                "per_contact": [{"name": null, "days": null}]}, "conversation_mix": {"kinds": null}})",
            true },
        { "empty sections and lists", R"({"latency": {}, "top_people": [], "rhythm": {"buckets": [{}, {}]}})",
            true },
        { "members no one reads, of every type and at every level",
            R"({"extra": {"x": [1, "y", {"z": [null, true]}]}, "extra": 2, "latency": {"note": [[{}]],
                "mean_minutes": 3, "flag": false}, "top_people": [{"name": "Ana", "rank": {"a": [1]}}],
                "conversation_mix": {"kinds": {"text": {"sent": 1, "other": "x"}}}})",
            true },
        { "whole numbers in every JSON form",
            R"({"window_days": 1e3, "total_sent": -0, "latency": {"total_reply_pairs": -0.0,
                "thread_count": 30.0}, "hours": {"peak_hour": 1E+1}, "filters":
                {"excluded_business_1to1_threads": 9223372036854775807}, "busiest_day": {"total":
                -9223372036854775808, "sent": 9.2e18, "received": -9.2e18}})",
            true },
        { "numbers at the edges of a double",
            R"({"generated_at_ms": 5e-324, "latency": {"mean_minutes": 1.7976931348623157e308,
                "median_minutes": -0.0, "pct_within_5min": 18446744073709551615, "pct_within_30min":
                18446744073709551616, "pct_within_1hr": 0.1, "pct_within_4hr": -1e-7}})",
            true },
        { "confidence as a whole number", R"({"age": {"confidence": 1}})", true },
        { "confidence as fractions and exponents", R"({"age": {"confidence": 0.1, "estimated_age": 40}})",
            true },
        { "confidence beyond 64 bits", R"({"age": {"confidence": 18446744073709551615}})", true },
        { "confidence large and tiny", R"({"age": {"confidence": 1e21}, "style": {"median_chars": 5e-324}})",
            true },
        { "confidence negative zero", R"({"age": {"confidence": -0.0}})", true },
        { "confidence of a type it ignores", R"({"age": {"confidence": true, "estimated_age": 3}})", true },
        { "confidence a list", R"({"age": {"confidence": [1, [2], {"a": 3}]}})", true },
        { "confidence an object", R"({"age": {"confidence": {"level": "high"}}})", true },
        { "unicode escapes and raw UTF-8 in texts",
            "{\"window_label\": \"caf\\u00e9 \\ud83d\\ude00 \\u0000 end\", \"top_people\": [{\"name\": "
            "\"Zo\xC3\xAB "
            "\xE2\x9D\xA4\xEF\xB8\x8F\"}], \"archetype\": {\"name\": \"\\\"q\\\" \\\\ \\/ "
            "\\b\\f\\n\\r\\t\"}}",
            true },
        { "a member name written with escapes", R"({"window_\u006cabel": "escaped", "na\u006de": 1})", true },
        { "kinds under names that sort apart in UTF-8 and UTF-16",
            R"({"conversation_mix": {"kinds": {"\uffff": {"sent": 1}, "\ud83d\ude00": {"sent": 2}, "": {}}}})",
            true },
        { "emoji texts win over the objects",
            R"({"emoji": {"top_emoji": ["a", "b"], "top": [{"emoji": "c"}]}})", true },
        { "an empty emoji list wins too", R"({"emoji": {"top_emoji": [], "top": [{"emoji": "a"}]}})", true },
        { "emoji texts in another shape give way to the objects",
            R"({"emoji": {"top_emoji": "x", "top": [{"emoji": "a", "count": 3}, {"count": 2}, {"emoji": null}]}})",
            true },
        { "emoji texts with a number among them",
            R"({"emoji": {"top_emoji": ["a", 4], "top": [{"emoji": "b"}]}})", true },
        { "emoji texts with lists, objects and nulls among them",
            R"({"emoji": {"top": [{"emoji": "b"}], "top_emoji": ["a", [["x"]], {"y": "z"}, null, true]}})",
            true },
        { "emoji texts as an object", R"({"emoji": {"top_emoji": {"a": ["b"]}}})", true },
        { "emoji objects that are not a list",
            R"({"emoji": {"top": {"emoji": "a"}, "pct_messages_with_emoji": 2}})", true },
        { "no emoji list at all", R"({"emoji": {"top": 3, "top_emoji": null}})", true },
        { "the end-period share stands in", R"({"style": {"pct_end_period": 35}})", true },
        { "the end-period share clamped high", R"({"style": {"pct_end_period": -10}})", true },
        { "the end-period share clamped low", R"({"style": {"pct_end_period": 130, "median_chars": 2}})",
            true },
        { "the end-period share unused", R"({"style": {"pct_end_period": 35, "pct_no_terminal_punct": 12}})",
            true },
        { "the no-terminal share null", R"({"style": {"pct_no_terminal_punct": null, "pct_end_period": 35}})",
            true },
        { "nesting at the cap", "{\"extra\": " + nested(Report::kMaxReportDepth - 1) + "}", true },
        { "nesting at the cap in a section",
            "{\"latency\": {\"x\": " + nested(Report::kMaxReportDepth - 2) + ", \"thread_count\": 2}}",
            true },

        // Documents it leaves to the tree: the answer is the tree's, report or error.
        { "not JSON", "not json", false },
        { "no text at all", "", false },
        { "only white space", "  \n", false },
        { "a list at the top", "[1, 2]", false },
        { "a text at the top", "\"text\"", false },
        { "a number at the top", "3", false },
        { "null at the top", "null", false },
        { "text after the object", "{} x", false },
        { "a second object", "{}{}", false },
        { "a cut-off document", R"({"latency": {"thread_count": 2)", false },
        { "a lone surrogate", R"({"window_label": "\ud800"})", false },
        { "invalid UTF-8", "{\"window_label\": \"\xFF\"}", false },
        { "a number beyond a double", R"({"generated_at_ms": 1e400})", false },
        { "a comment", "{/* no */}", false },
        { "a fraction for a whole number", R"({"window_days": 30.5})", false },
        { "a text for a whole number", R"({"window_days": "30"})", false },
        { "a boolean for a whole number", R"({"window_days": true})", false },
        { "2^63 for a whole number", R"({"window_days": 9223372036854775808})", false },
        { "2^64 - 1 for a whole number", R"({"window_days": 18446744073709551615})", false },
        { "2^64 for a whole number", R"({"window_days": 18446744073709551616})", false },
        { "a float beyond 64 bits for a whole number", R"({"total_sent": -9.3e18})", false },
        { "a text for a number", R"({"generated_at_ms": "soon"})", false },
        { "a boolean for a number", R"({"latency": {"mean_minutes": false}})", false },
        { "a number for a text", R"({"window_label": 3})", false },
        { "a list for a text", R"({"window_label": ["a"]})", false },
        { "an object for a text", R"({"archetype": {"name": {}}})", false },
        { "a list for a section", R"({"latency": []})", false },
        { "a number for a section", R"({"latency": 1})", false },
        { "an object for a list", R"({"top_people": {"name": "Ana"}})", false },
        { "a text for a list", R"({"top_people": "Ana"})", false },
        { "a number in a list of objects", R"({"top_people": [{"name": "Ana"}, 7]})", false },
        { "null in a list of objects", R"({"top_people": [null]})", false },
        { "a list in a list of objects", R"({"top_people": [[]]})", false },
        { "a misfit deep in a list", R"({"group_contribution": {"per_thread": [{}, {"user_pct": "x"}]}})",
            false },
        { "a list for the peak cell", R"({"rhythm": {"peak_sent": [1]}})", false },
        { "a number among the kinds", R"({"conversation_mix": {"kinds": {"text": 4}}})", false },
        { "null among the kinds", R"({"conversation_mix": {"kinds": {"text": null}}})", false },
        { "a list for the kinds", R"({"conversation_mix": {"kinds": []}})", false },
        { "a misfit in a kind", R"({"conversation_mix": {"kinds": {"text": {"sent": "1"}}}})", false },
        { "an emoji object that is not one", R"({"emoji": {"top": [{"emoji": "a"}, 7]}})", false },
        { "an emoji glyph that is not a text", R"({"emoji": {"top": [{"emoji": 5}]}})", false },
        { "a misfit in the emoji objects the texts outrank",
            R"({"emoji": {"top_emoji": ["a"], "top": [7, {"emoji": 5}]}})", false },
        { "a misfit emoji share", R"({"emoji": {"pct_messages_with_emoji": "lots"}})", false },
        { "a misfit end-period share", R"({"style": {"pct_end_period": "x"}})", false },
        { "a misfit end-period share unused",
            R"({"style": {"pct_no_terminal_punct": 12, "pct_end_period": "x"}})", false },
        { "a misfit with a valid member after it",
            R"({"style": {"median_chars": "x", "pct_no_terminal_punct": 1}})", false },
        { "a misfit whole number in the age", R"({"age": {"estimated_age": "31"}})", false },
        { "a repeated member", R"({"window_days": 1, "window_days": 2})", false },
        { "a repeated member, the first null", R"({"window_label": null, "window_label": "kept"})", false },
        { "a repeated member, the last null", R"({"window_label": "lost", "window_label": null})", false },
        { "a repeated member, the first a misfit", R"({"window_days": "x", "window_days": 3})", false },
        { "a repeated member, the last a misfit", R"({"window_days": 3, "window_days": "x"})", false },
        { "a repeated section", R"({"latency": {"thread_count": 1}, "latency": {"mean_minutes": 2}})",
            false },
        { "a repeated member in a list element",
            R"({"top_people": [{"name": "A", "count": 1, "name": "B"}]})", false },
        { "a repeated kind", R"({"conversation_mix": {"kinds": {"text": {"sent": 1}, "text": {"sent": 2}}}})",
            false },
        { "a repeated emoji list", R"({"emoji": {"top_emoji": ["a"], "top_emoji": 3}})", false },
        { "a repeated glyph", R"({"emoji": {"top": [{"emoji": "a", "emoji": "b"}]}})", false },
        { "a repeated confidence", R"({"age": {"confidence": "low", "confidence": [1]}})", false },
        { "nesting past the cap", "{\"extra\": " + nested(Report::kMaxReportDepth) + "}", false },
        { "nesting past the cap in a section",
            "{\"latency\": {\"x\": " + nested(Report::kMaxReportDepth - 1) + "}}", false },
        { "nesting far past the cap", "{\"extra\": " + nested(10000) + "}", false },
    };
    // The size cap: a document of exactly the cap reads, one byte more does not.
    const QByteArray head = R"({"window_label": ")";
    const QByteArray tail = R"("})";
    // The text is filled with as many letters as the cap leaves after head and tail, so the whole
    // document, not the text alone, has exactly kMaxReportBytes bytes.
    const QByteArray atCap
        = head + QByteArray(Report::kMaxReportBytes - head.size() - tail.size(), 'a') + tail;
    out.push_back({ "a document of exactly the size cap", atCap, true });
    // One more letter goes in right after the opening quote, so the document is still valid JSON
    // and only its size can be the reason to decline it.
    out.push_back({ "a document one byte over the size cap", head + 'a' + atCap.mid(head.size()), false });
    return out;
}

TEST(TextingAnalyticsReportEventDecoder, ReadsEveryDocumentAsTheTreeDoes)
{
    for (const Case &c : cases()) {
        const bool answered = readsAlike(c.json, c.what);
        // A change of route alone would leave decode() with the same answer, so only this line
        // notices it.
        EXPECT_EQ(answered, c.answered) << c.what;
    }
}

TEST(TextingAnalyticsReportEventDecoder, GivesTheKnownAnswersOfTheTolerantAndStrictMembers)
{
    // A few answers spelled out, so the agreement above is not an agreement on a wrong reading.
    const std::optional<Report> r = Decoder::decode(kFullDocument);
    // Stops the test here, because the lines below dereference sections without asking whether
    // they are there.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->windowDays, 365);
    // The second element is an empty object. It still counts, as an element with no members set.
    EXPECT_EQ(r->groupContribution->perThread->size(), 2);
    EXPECT_EQ(r->groupContribution->userMessagesInGroups, 90);
    EXPECT_EQ(r->conversationMix->kinds->value("text").received, 2);
    // This metric gives only `current`, so the members it lacks don't cost it its place in the
    // list.
    EXPECT_EQ(r->comparison->metrics->at(1).current, 1.0);
    EXPECT_EQ(r->emoji->topEmoji, (QStringList { "a", "b" }));

    // An empty expectation means that the member, or its whole section, is absent. The number 1 as
    // confidence becomes the text "1.0", and a list there is ignored. The end-period share is
    // turned round: 35 gives 100 - 35 = 65, and 130 gives -30, which is raised to 0. The 4 among
    // the emoji texts drops that whole list in favour of the objects, where {} adds nothing and
    // "b" is left.
    const struct {
        const char *json;
        std::optional<QString> confidence;
        std::optional<double> noTerminal;
        std::optional<QStringList> emoji;
    } tolerant[] = {
        { R"({"age": {"confidence": 1}})", QString("1.0"), {}, {} },
        { R"({"age": {"confidence": 0.75}})", QString("0.75"), {}, {} },
        { R"({"age": {"confidence": [1]}})", std::nullopt, {}, {} },
        { R"({"style": {"pct_end_period": 35}})", {}, 65.0, {} },
        { R"({"style": {"pct_end_period": 130}})", {}, 0.0, {} },
        { R"({"emoji": {"top_emoji": ["a", 4], "top": [{"emoji": "b"}, {}]}})", {}, {}, QStringList { "b" } },
    };
    for (const auto &c : tolerant) {
        const std::optional<Report> t = Decoder::decode(QByteArray(c.json));
        ASSERT_TRUE(t) << c.json;
        // An absent section is treated like an absent member, so one row can leave out the
        // sections it isn't about.
        EXPECT_EQ(t->age ? t->age->confidence : std::nullopt, c.confidence) << c.json;
        EXPECT_EQ(t->style ? t->style->pctNoTerminalPunct : std::nullopt, c.noTerminal) << c.json;
        EXPECT_EQ(t->emoji ? t->emoji->topEmoji : std::nullopt, c.emoji) << c.json;
    }
    // This goes through decode() because the event reading declines a repeated member; in the tree
    // the later value wins, so 2 is kept.
    const Report::DecodeResult repeated = Report::decode(R"({"window_days": 1, "window_days": 2})");
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated.report->windowDays, 2);
    // The strict side: a fraction in a whole-number member refuses the document instead of being
    // rounded or dropped.
    EXPECT_FALSE(Report::decode(R"({"window_days": 30.5})"));
}

// A member given twice: the first member (by name) of the object at `at` appears once more with
// `value`, before its own (the tree keeps its own) or after it (the tree keeps `value`).
struct Repeat {
    // An empty pointer stands for the document itself.
    json::json_pointer at;
    json value;
    bool before = false;
};

// The library writes members sorted by name; the engine need not. This writes every object's
// members in reverse order, and the repeated member if there is one.
void write(const json &value, std::string &out, const json::json_pointer &at, const Repeat *repeat)
{
    if (value.is_object()) {
        // An empty object has no first member to repeat, and asking begin() for its key would not
        // be valid. Such an object is written as it is.
        const bool repeatHere = repeat && repeat->at == at && !value.empty();
        // The key goes through dump() to get its quotes and escapes. begin() is the first member
        // by name, which the reversed loop below writes last. With null as the repeated value,
        // {"a":1,"b":2} becomes {"a":null,"b":2,"a":1} when `before` is set, and
        // {"b":2,"a":1,"a":null} when it isn't.
        const std::string again
            = repeatHere ? json(value.begin().key()).dump() + ':' + repeat->value.dump() : std::string();
        out += '{';
        bool first = true;
        if (repeatHere && repeat->before) {
            out += again;
            // The repeated member already stands in the object, so the next one needs a comma.
            first = false;
        }
        for (auto it = value.rbegin(); it != value.rend(); ++it) {
            if (!first)
                out += ',';
            first = false;
            out += json(it.key()).dump() + ':';
            // The path grows with each step down, so a Repeat matches the one object it names and
            // not others with the same member names.
            write(it.value(), out, at / it.key(), repeat);
        }
        // No test for a comma is needed: the object has at least one member here, and it has just
        // been written.
        if (repeatHere && !repeat->before)
            out += ',' + again;
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i)
                out += ',';
            write(value[i], out, at / i, repeat);
        }
        out += ']';
    } else {
        // Texts, numbers, booleans and null are left to the library, which keeps the point in
        // 30.0, so a float with a whole value stays a float in the document.
        out += value.dump();
    }
}

// `repeat` is only read during the call, so it may point to a local of the caller.
QByteArray written(const json &value, const Repeat *repeat = nullptr)
{
    std::string out;
    write(value, out, json::json_pointer(), repeat);
    return QByteArray::fromStdString(out);
}

// Every place of the document but its top; inside a list, only the first element's own places
// (the elements after it are alike).
void collectPaths(const json &value, const json::json_pointer &at, std::vector<json::json_pointer> &out)
{
    // The top is left out because a replacement there would throw away the whole report. The test
    // that repeats members adds the empty path itself.
    if (!at.empty())
        out.push_back(at);
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            collectPaths(it.value(), at / it.key(), out);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            // For a list of two people this gives /top_people/0, each place below it, and then
            // /top_people/1 as a whole. The second element is thus replaced too, which tries a
            // misfit that follows a good element.
            if (i == 0)
                collectPaths(value[i], at / i, out);
            else
                out.push_back(at / i);
        }
    }
}

// The generated report with every list cut to its first two elements, so that every place in it
// can be varied.
json trimmed(json value)
{
    // Lists of one or two elements stay as they are. Two are kept so that an element after the
    // first can be varied as well.
    if (value.is_array() && value.size() > 2)
        value.erase(value.begin() + 2, value.end());
    // True for objects and lists alike. The argument is a copy, so the caller's report is not
    // changed, and each shortened element is put back in its place.
    if (value.is_structured()) {
        for (auto &element : value)
            element = trimmed(element);
    }
    return value;
}

TEST(TextingAnalyticsReportEventDecoder, ReadsGeneratedReportsInAnyMemberOrderAsTheTreeDoes)
{
    for (int seed : { 0, 1, 7, 499 }) {
        const json report = test::generatedAnalyticsReport(seed);
        const std::string label = "seed " + std::to_string(seed);
        // The result has to be true in all three layouts: for a well-formed report it isn't enough
        // to agree, the event reading must answer it without the tree. The third layout, in
        // reverse order of names, shows that no member relies on coming after another.
        EXPECT_TRUE(readsAlike(QByteArray::fromStdString(report.dump()), label + ", sorted"));
        EXPECT_TRUE(readsAlike(QByteArray::fromStdString(report.dump(2)), label + ", indented"));
        EXPECT_TRUE(readsAlike(written(report), label + ", reversed"));
    }
    const std::optional<Report> r
        = Decoder::decode(QByteArray::fromStdString(test::generatedAnalyticsReport(3).dump()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->activityTrend->rows->size(), 72);
    // One cell for each hour of each weekday: 7 * 24 = 168.
    EXPECT_EQ(r->rhythm->buckets->size(), 168);
    EXPECT_EQ(r->streaks->perContact->size(), 25);
    EXPECT_EQ(r->totalSent, 18003);
}

TEST(TextingAnalyticsReportEventDecoder, ReadsEveryVariedPlaceOfAGeneratedReportAsTheTreeDoes)
{
    // The lists are cut first because every place is multiplied by every replacement, and each of
    // those documents is then read three times.
    const json base = trimmed(test::generatedAnalyticsReport(11));
    std::vector<json::json_pointer> paths;
    collectPaths(base, json::json_pointer(), paths);
    // These cover every JSON type, with a few edges: 30.0 is a float with a whole value, and
    // 9223372036854775808 is 2^63, one more than a signed 64-bit number holds. Some fit some of
    // the places, so a replacement is not always a misfit.
    const json replacements[]
        = { nullptr, true, "x", 1.5, 30.0, -1, std::uint64_t(9223372036854775808ULL), json::array(),
              json::object(), json::array({ json::object() }), json { { "x", 1 } }, json::array({ "a" }) };
    // Each comparison adds to one of these two. They are checked at the end because a decoder that
    // declined everything would still pass readsAlike(), and one that declined nothing would leave
    // the way back to the tree untried.
    int answered = 0;
    int leftToTree = 0;
    for (const json::json_pointer &path : paths) {
        for (const json &replacement : replacements) {
            // A fresh copy each time, so a document differs from the base in one place only and a
            // failure can be traced to it.
            json varied = base;
            // The path was collected from the same report, so it exists and this replaces a value
            // instead of adding one.
            varied[path] = replacement;
            const std::string label = path.to_string() + " = " + replacement.dump();
            (readsAlike(written(varied), label) ? answered : leftToTree)++;
        }
    }
    // Every object's first member given twice, once as null or as a text.
    paths.insert(paths.begin(), json::json_pointer());
    // The top is now among the paths, since its first member can be repeated like that of any
    // other object.
    for (const json::json_pointer &path : paths) {
        if (!base[path].is_object())
            continue;
        // Null is accepted as an absent value by many members, while a text is a misfit for those
        // that hold numbers, lists or sections. With both orders, the tree's kept value is
        // sometimes the original and sometimes the repeated one.
        for (const json &again : { json(nullptr), json("twice") }) {
            for (const bool before : { true, false }) {
                const Repeat repeat { path, again, before };
                // Names the object, the repeated value and its side, since a failure inside
                // readsAlike() shows nothing else to tell these documents apart.
                const std::string label = (path.empty() ? std::string("the top") : path.to_string())
                    + " with its first member again as " + again.dump()
                    + (before ? " before it" : " after it");
                (readsAlike(written(base, &repeat), label) ? answered : leftToTree)++;
            }
        }
    }
    // Both ways were taken many times over.
    EXPECT_GT(answered, 100);
    EXPECT_GT(leftToTree, 100);
}

} // namespace
} // namespace zarvo
