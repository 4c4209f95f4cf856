/*
 * Feeds JSON texts to Report::decode and checks what comes out: a report of optional sections and
 * fields, or a refusal with an error text. Tests of readable documents go mainly through the
 * helper decoded(), while tests of refusals and integer limits call decode directly and look at
 * its result. The rule behind them is that absent, zero and empty stay three different things, and
 * that a wrongly typed value refuses the document unless its field is one of the few that tolerate
 * it. The last two tests build rows by hand, without JSON, to pin their ids and equality. The
 * tests share no state and can run in any order.
 */
#include "labs/textinganalytics/TextingAnalyticsReport.h"

#include <QSet>
#include <gtest/gtest.h>

// The identity cases name only the fields that matter to them.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zarvo {
namespace {

using Report = TextingAnalyticsReport;

// A refused document is recorded as a failure together with its JSON and error, and an empty
// Report is returned. EXPECT does not stop the test, so a caller that then reads a section without
// checking it would read an empty optional.
Report decoded(const char *json)
{
    Report::DecodeResult result = Report::decode(QByteArray(json));
    EXPECT_TRUE(result) << json << " -> " << result.error.toStdString();
    return result ? *result.report : Report {};
}

TEST(TextingAnalyticsReport, AnEmptyObjectHasEverySectionAbsentAndUnknownMembersAreIgnored)
{
    // A null member counts as absent, not as a type mismatch: "window_label" accepts null here,
    // while the number 3 in the same place refuses the document. The unknown section mixes a
    // number and a text in one array to show that its content is not held to any shape.
    const Report r = decoded(R"({"extra_section": {"x": [1, "y"]}, "window_label": null})");
    EXPECT_FALSE(r.schemaVersion || r.generatedAtMs || r.windowLabel || r.windowDays || r.totalSent);
    EXPECT_FALSE(r.archetype || r.latency || r.ballInCourt || r.groupContribution || r.topPeople || r.topPeopleL30
        || r.topPeopleByChars || r.talkListen || r.activityTrend || r.rhythm || r.conversationMix || r.comparison
        || r.initiators || r.streaks || r.doubleTexts || r.busiestDay || r.hours || r.topShare || r.emoji || r.style
        || r.age || r.filters);
}

TEST(TextingAnalyticsReport, AFullDocumentReadsEverySectionByItsExactKeys)
{
    // Some members are left out on purpose so that gaps can be checked inside sections that are
    // present: "peak_sent" and "groups" have no "received", and the "reaction" kind is an empty
    // object. The timestamp ends in .5, so reading it as an integer would lose the fraction and
    // fail the test.
    const Report r = decoded(R"({
      "schema_version": "3", "generated_at_ms": 1741600000000.5, "window_label": "Past year",
      "window_days": 365, "total_sent": 12345,
      "archetype": {"name": "The Closer", "short": "closer", "verdict": "v", "why": "w"},
      "latency": {"total_reply_pairs": 10, "pct_within_5min": 40, "pct_within_30min": 55.5,
                  "pct_within_1hr": 60, "pct_within_4hr": 80, "mean_minutes": 31.5, "median_minutes": 9,
                  "thread_count": 4},
      "ball_in_court": {"total_threads_sampled": 9, "threads_with_ball_in_court": 3,
                        "pct_ball_in_court": 33.3, "live_conversations_estimate": 5},
      "group_contribution": {"total_groups_analyzed": 2, "per_thread": [
          {"thread_label": "Soccer", "participant_count": 8, "total": 120, "user_count": 9,
           "user_pct": 7.5, "fair_share_ratio": 0.6}]},
      "top_people": [{"name": "Ana", "count": 42}], "top_people_l30": [{"name": "Bo", "count": 7}],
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
          "current": 10, "previous": 8, "delta": 2}]},
      "initiators": {"conversations": 17, "you_started": 7, "they_started": 10, "pct_you_start": 41.2,
                     "per_contact": [{"name": "Ana", "conversations": 5, "you_started": 2, "they_started": 3,
                                      "pct_you_start": 40}]},
      "streaks": {"best": {"name": "Ana", "days": 12, "ended": "2025-02-01"}, "per_contact": []},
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
    })");
    EXPECT_EQ(r.schemaVersion, QString("3"));
    EXPECT_DOUBLE_EQ(*r.generatedAtMs, 1741600000000.5);
    EXPECT_EQ(r.windowDays, 365);
    EXPECT_EQ(r.totalSent, 12345);
    EXPECT_EQ(r.archetype->shortForm, QString("closer"));
    EXPECT_DOUBLE_EQ(*r.latency->pctWithin30Min, 55.5);
    EXPECT_EQ(r.latency->threadCount, 4);
    EXPECT_EQ(r.ballInCourt->liveConversationsEstimate, 5);
    EXPECT_EQ(r.groupContribution->perThread->at(0).participantCount, 8);
    EXPECT_DOUBLE_EQ(*r.groupContribution->perThread->at(0).fairShareRatio, 0.6);
    EXPECT_EQ(r.topPeopleL30->at(0).name, QString("Bo"));
    EXPECT_EQ(r.topPeopleByChars->at(0).chars, 900);
    EXPECT_EQ(r.talkListen->perThread->at(0).themWords, 2);
    EXPECT_EQ(r.activityTrend->rows->at(0).groupReceived, 1);
    EXPECT_EQ(r.rhythm->peakSent->hour, 9);
    EXPECT_FALSE(r.rhythm->peakSent->received);
    EXPECT_FALSE(r.conversationMix->groups->received);
    // The size has to be checked as well, because value() gives a default entry for a missing key.
    // Without it, the next line would also pass if "reaction" had been dropped.
    EXPECT_EQ(r.conversationMix->kinds->size(), 2);
    EXPECT_FALSE(r.conversationMix->kinds->value("reaction").sent);
    EXPECT_EQ(r.comparison->metrics->at(0).unit, QString("count"));
    EXPECT_EQ(r.initiators->perContact->at(0).theyStarted, 3);
    EXPECT_EQ(r.streaks->best->ended, QString("2025-02-01"));
    // An empty JSON array gives a list that is present but empty, which is not the same as a
    // missing "per_contact".
    EXPECT_TRUE(r.streaks->perContact->isEmpty());
    EXPECT_EQ(r.doubleTexts->perContact->at(0).outbound, 40);
    EXPECT_EQ(r.busiestDay->received, 48);
    EXPECT_EQ(r.hours->peakHour, 22);
    EXPECT_DOUBLE_EQ(*r.topShare->othersPct, 66.7);
    EXPECT_EQ(r.emoji->topEmoji, (QStringList { "a", "b" }));
    EXPECT_DOUBLE_EQ(*r.style->medianChars, 24);
    EXPECT_EQ(r.age->confidence, QString("medium"));
    EXPECT_EQ(r.filters->excludedBusinessThreads, 4);
}

TEST(TextingAnalyticsReport, AnIntegerTakesWholeNumbersInAnyJsonFormWithin64Bits)
{
    // What counts is the value, not how it is written: 30.0 and 1e3 are whole, so they give 30 and
    // 1000. The two limits must come through exactly. A double cannot hold 9223372036854775807 and
    // rounds it up to 9223372036854775808, so a decoder that sent integers through double would
    // fail here.
    const struct {
        const char *value;
        std::optional<qint64> expected;
    } cases[] = {
        { "30", 30 },
        { "30.0", 30 },
        { "-4", -4 },
        { "9223372036854775807", std::numeric_limits<qint64>::max() },
        { "-9223372036854775808", std::numeric_limits<qint64>::min() },
        { "1e3", 1000 },
    };
    for (const auto &c : cases) {
        const QByteArray json = QByteArray(R"({"window_days": )") + c.value + "}";
        const Report::DecodeResult result = Report::decode(json);
        // ASSERT rather than EXPECT, because the next line dereferences the report, which a
        // refused document does not have.
        ASSERT_TRUE(result) << c.value;
        EXPECT_EQ(result.report->windowDays, c.expected) << c.value;
    }
}

// Each of these makes the whole document unreadable.
TEST(TextingAnalyticsReport, AMisfitAnywhereRefusesTheWholeDocument)
{
    // The numeric cases sit just past the edges: 9223372036854775808 is one above the signed
    // maximum, 18446744073709551615 and 1e19 fit only an unsigned 64-bit integer, and -9.3e18 lies
    // below the minimum of about -9.22e18. The nested cases show that one bad element is enough:
    // the 7 after a good entry in "top_people" refuses the whole document instead of being
    // skipped.
    const char *cases[] = {
        "not json",
        "[1, 2]",
        "\"text\"",
        R"({"window_days": 30.5})",
        R"({"window_days": "30"})",
        R"({"window_days": true})",
        R"({"window_days": 9223372036854775808})",
        R"({"window_days": 18446744073709551615})",
        R"({"window_days": 1e19})",
        R"({"total_sent": -9.3e18})",
        R"({"generated_at_ms": "soon"})",
        R"({"window_label": 3})",
        R"({"latency": []})",
        R"({"latency": {"mean_minutes": "9"}})",
        R"({"top_people": {"name": "Ana"}})",
        R"({"top_people": [{"name": "Ana"}, 7]})",
        R"({"top_people": [{"name": "Ana", "count": 1.5}]})",
        R"({"rhythm": {"peak_sent": [1]}})",
        R"({"conversation_mix": {"kinds": {"text": 4}}})",
        R"({"conversation_mix": {"kinds": []}})",
        R"({"emoji": {"pct_messages_with_emoji": "lots"}})",
        R"({"emoji": {"top": [{"emoji": "a"}, 7]}})",
        R"({"emoji": {"top": [{"emoji": 5}]}})",
        R"({"style": {"pct_end_period": "x"}})",
        R"({"style": {"median_chars": "x", "pct_no_terminal_punct": 1}})",
        R"({"age": {"estimated_age": "31"}})",
        R"({"streaks": {"best": {"days": 2.5}}})",
        R"({"comparison": {"metrics": [{"current": "high"}]}})",
    };
    for (const char *json : cases) {
        const Report::DecodeResult result = Report::decode(QByteArray(json));
        EXPECT_FALSE(result) << json;
        // A refusal must also carry a reason, since the error text is what a caller has to show
        // for it.
        EXPECT_FALSE(result.error.isEmpty()) << json;
    }
}

TEST(TextingAnalyticsReport, OverDeepOrOversizedDocumentsAreRefusedBeforeDecoding)
{
    // The nesting sits under an unknown member, which would otherwise be ignored, and the brackets
    // are balanced. The text is therefore valid JSON, and only its depth of 100 arrays inside the
    // object can get it refused.
    QByteArray deep = R"({"extra": )";
    for (int i = 0; i < 100; ++i)
        deep += "[";
    for (int i = 0; i < 100; ++i)
        deep += "]";
    deep += "}";
    EXPECT_FALSE(Report::decode(deep));
    // The label alone takes up the full byte limit, so the JSON around it pushes the document
    // over. It is well formed and has the right type, which leaves size as the only ground for
    // refusal.
    QByteArray large = R"({"window_label": ")" + QByteArray(Report::kMaxReportBytes, 'a') + R"("})";
    EXPECT_FALSE(Report::decode(large));
}

TEST(TextingAnalyticsReport, TheEmojiListToleratesOtherShapes)
{
    // "top_emoji" wins whenever it is a list of texts, even an empty one. Otherwise the list comes
    // from the "emoji" texts in "top", and rows without one are skipped. A mixed list is dropped
    // as a whole: ["a", 4] yields "b" from "top", not "a". If "top" is not an array either, the
    // list is absent but the document still decodes.
    const struct {
        const char *json;
        std::optional<QStringList> expected;
    } cases[] = {
        { R"({"emoji": {"top_emoji": [], "top": [{"emoji": "a"}]}})", QStringList {} },
        { R"({"emoji": {"top_emoji": "x", "top": [{"emoji": "a", "count": 3}, {"count": 2}, {"emoji": null}]}})",
            QStringList { "a" } },
        { R"({"emoji": {"top_emoji": ["a", 4], "top": [{"emoji": "b"}]}})", QStringList { "b" } },
        { R"({"emoji": {"top": {"emoji": "a"}}})", std::nullopt },
        { R"({"emoji": {"top": []}})", QStringList {} },
        { R"({"emoji": {}})", std::nullopt },
    };
    for (const auto &c : cases) {
        const Report r = decoded(c.json);
        ASSERT_TRUE(r.emoji) << c.json;
        EXPECT_EQ(r.emoji->topEmoji, c.expected) << c.json;
    }
}

TEST(TextingAnalyticsReport, TheStyleFallsBackToTheEndPeriodShareOnlyWhenNeeded)
{
    // The fallback is 100 minus the end-period share, held within 0 to 100: 35 gives 65, 130 would
    // give -30 and becomes 0, and -10 would give 110 and becomes 100. When the direct share is
    // present the other one is not even type-checked, so the "x" is harmless there, although on
    // its own it refuses the document.
    const struct {
        const char *json;
        std::optional<double> expected;
    } cases[] = {
        { R"({"style": {"pct_end_period": 35}})", 65 },
        { R"({"style": {"pct_end_period": 130}})", 0 },
        { R"({"style": {"pct_end_period": -10}})", 100 },
        { R"({"style": {"pct_no_terminal_punct": 12, "pct_end_period": "x"}})", 12 },
        { R"({"style": {"median_chars": 3}})", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(decoded(c.json).style->pctNoTerminalPunct, c.expected) << c.json;
}

TEST(TextingAnalyticsReport, TheAgeConfidenceTakesTextsAndNumbersAndIgnoresOtherTypes)
{
    // A number becomes text with at least one decimal, so 1 reads "1.0" while 0.75 stays as it is.
    // Booleans, arrays and objects leave the confidence absent without refusing the document,
    // unlike "estimated_age", where a text does refuse it.
    const struct {
        const char *json;
        std::optional<QString> expected;
    } cases[] = {
        { R"({"age": {"confidence": "high"}})", QString("high") },
        { R"({"age": {"confidence": 0.75}})", QString("0.75") },
        { R"({"age": {"confidence": 1}})", QString("1.0") },
        { R"({"age": {"confidence": -2.0}})", QString("-2.0") },
        { R"({"age": {"confidence": 0.1}})", QString("0.1") },
        { R"({"age": {"confidence": true}})", std::nullopt },
        { R"({"age": {"confidence": [1]}})", std::nullopt },
        { R"({"age": {"confidence": {}}})", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(decoded(c.json).age->confidence, c.expected) << c.json;
}

TEST(TextingAnalyticsReport, RowIdentitiesFollowTheirFields)
{
    // The id joins the name, or "person", with the count. Without a count the characters are used,
    // and without either, 0.
    EXPECT_EQ((Report::PersonCount { QString("Ana"), 42, std::nullopt }.id()), "Ana-42");
    EXPECT_EQ((Report::PersonCount { std::nullopt, std::nullopt, 900 }.id()), "person-900");
    EXPECT_EQ((Report::PersonCount {}.id()), "person-0");
    EXPECT_EQ((Report::GroupThread { std::nullopt, 8, 120, 9, {}, {} }.id()), "group-120-9");
    EXPECT_EQ((Report::ActivityTrend::Row { {}, {}, 5, 7 }.id()), "5-7");
    EXPECT_EQ((Report::ActivityTrend::Row { {}, QString("Jan"), 5, 7 }.id()), "Jan");
    EXPECT_EQ((Report::Rhythm::Bucket { -1, 9 }.id()), "-1-9");
    // A missing end date leaves its place empty, so the trailing dash stays.
    EXPECT_EQ((Report::Streaks::Entry { QString("Ana"), 3, {} }.id()), "Ana-3-");
    EXPECT_EQ((Report::Hours::Bucket { {}, 4, 5 }.id()), 0);
    const Report::Comparison::Metric anonymous;
    // With no fields to build on, each call makes a new random id of 36 upper-case characters.
    // Such an id has to be stored once if it is to be compared later, which is why the case check
    // below works on a saved copy.
    EXPECT_NE(anonymous.id(), anonymous.id());
    EXPECT_EQ(anonymous.id().size(), 36);
    const QString fresh = anonymous.id();
    EXPECT_EQ(fresh, fresh.toUpper());
}

TEST(TextingAnalyticsReport, RowsCompareByValueAndAnAbsentFieldDiffersFromZero)
{
    // The two rows differ only in whether "sent" is 0 or missing, so equality must not treat a
    // missing count as zero.
    const Report::ActivityTrend::Row zero { {}, {}, 0, 1 };
    const Report::ActivityTrend::Row absent { {}, {}, std::nullopt, 1 };
    EXPECT_NE(zero, absent);
    EXPECT_EQ(zero, (Report::ActivityTrend::Row { {}, {}, 0, 1 }));
    // The buckets differ only in their fifth value, which shows that the total takes part in
    // equality and is not recomputed from sent and received.
    EXPECT_NE((Report::Rhythm::Bucket { 1, 2, 3, 4, 5 }), (Report::Rhythm::Bucket { 1, 2, 3, 4, 6 }));
}

} // namespace
} // namespace zarvo
