/*
 * Builds one large analytics report as a JSON value in memory, with made-up but plausible figures.
 * Loops fill the lists of people, groups, weeks and hours first, and the finished lists are then
 * copied into the sections that use them. The seed alters just the generation time and the total
 * sent, so reports of different seeds differ in content while keeping the same structure. The same
 * seed gives the same report each time.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace zarvo::test {

// An analytics report of realistic size and shape, varied by the seed: every section, 25 people
// in each people list, 72 trend rows, 168 rhythm cells. The cache benchmark writes 500 of them;
// the decoding tests read them both ways.
inline nlohmann::json generatedAnalyticsReport(int seed)
{
    using J = nlohmann::json;
    // Starts as null and becomes an object at the first assignment by key. In the braces below, a
    // list made up of pairs that begin with a string turns into an object, other lists into
    // arrays.
    J r;
    r["schema_version"] = "1";
    // The .0 makes this a floating-point number in the JSON, unlike total_sent, which is an
    // integer; a decoder has to accept both forms.
    r["generated_at_ms"] = 1741600000000.0 + seed;
    r["window_label"] = "Past year";
    r["window_days"] = 365;
    r["total_sent"] = 18000 + seed;
    r["archetype"] = { { "name", "The Steady Responder" }, { "short", "steady" },
        { "verdict", "Quick and steady." }, { "why", "Most replies land within half an hour." } };
    r["latency"] = { { "total_reply_pairs", 6120 }, { "pct_within_5min", 38.4 }, { "pct_within_30min", 61.2 },
        { "pct_within_1hr", 72.5 }, { "pct_within_4hr", 88.1 }, { "mean_minutes", 74.3 },
        { "median_minutes", 12.5 }, { "thread_count", 41 } };
    // The percentage fits the counts: 9 of 40 threads is 22.5.
    r["ball_in_court"] = { { "total_threads_sampled", 40 }, { "threads_with_ball_in_court", 9 },
        { "pct_ball_in_court", 22.5 }, { "live_conversations_estimate", 14 } };
    J people = J::array(), shares = J::array(), contacts = J::array(), groups = J::array();
    for (int i = 0; i < 25; ++i) {
        const std::string name = "Person " + std::to_string(i);
        // The counts fall with the index, so the list is already sorted from largest to smallest:
        // 2400 down to 960 messages, and 90000 down to 42000 characters.
        people.push_back({ { "name", name }, { "count", 2400 - i * 60 }, { "chars", 90000 - i * 2000 } });
        shares.push_back({ { "name", name }, { "you_words", 4000 + i }, { "them_words", 5000 + i },
            { "your_share_pct", 44.5 } });
        // One entry carries the keys of several sections, because initiators, streaks,
        // double_texts and top_share all reuse this list. The starts add up to the conversations:
        // at index 10, 30 and 20 make 50. The days use integer division, so they drop by one at
        // every second person, from 20 to 8.
        contacts.push_back({ { "name", name }, { "conversations", 60 - i }, { "you_started", 30 },
            { "they_started", 30 - i }, { "pct_you_start", 50.5 }, { "double_texts", 12 },
            { "outbound", 400 }, { "rate_pct", 3.1 }, { "days", 20 - i / 2 }, { "ended", "2025-02-14" },
            { "pct", 4.2 } });
        // The ratio compares the user's share with an equal one: 8.9 percent against a sixth,
        // about 16.7 percent, gives 0.53.
        groups.push_back({ { "thread_label", "Group " + std::to_string(i) }, { "participant_count", 6 },
            { "total", 900 }, { "user_count", 80 }, { "user_pct", 8.9 }, { "fair_share_ratio", 0.53 } });
    }
    r["group_contribution"]
        = { { "total_groups_analyzed", 25 }, { "user_contribution_pct", 17.3 }, { "per_thread", groups } };
    r["top_people"] = people;
    r["top_people_l30"] = people;
    r["top_people_by_chars"] = people;
    r["talk_listen"] = { { "you_words", 210400 }, { "them_words", 251900 }, { "your_share_pct", 45.5 },
        { "per_thread", shares } };
    J rows = J::array();
    // The week is a running number from 0 to 71, so periods go past the weeks of a real year and
    // are labels rather than calendar weeks. Sent rises from 260 to 331 while the split into
    // one-to-one and group stays fixed.
    for (int week = 0; week < 72; ++week)
        rows.push_back(
            { { "period", "2025-W" + std::to_string(week) }, { "label", "Week " + std::to_string(week) },
                { "sent", 260 + week }, { "received", 300 + week }, { "one_to_one_sent", 200 },
                { "one_to_one_received", 220 }, { "group_sent", 60 }, { "group_received", 80 } });
    r["activity_trend"] = { { "granularity", "week" }, { "rows", rows } };
    J buckets = J::array();
    // Weekday 2 at hour 3 has 6 sent and 5 received, 11 in total. Weekday 0 has nothing sent at
    // any hour, so zeros occur too.
    for (int d = 0; d < 7; ++d) {
        for (int h = 0; h < 24; ++h)
            buckets.push_back({ { "weekday", d }, { "hour", h }, { "sent", d * h }, { "received", d + h },
                { "total", d * h + d + h } });
    }
    // The last cell, weekday 6 at hour 23, has the highest sent value, 6 times 23 or 138, so it
    // can serve as the peak without a search.
    r["rhythm"] = { { "buckets", buckets }, { "peak_sent", buckets.back() } };
    // The reaction kind has no received key, so a reader of this report meets an entry with one of
    // its two counts absent.
    r["conversation_mix"] = { { "one_to_one", { { "sent", 13900 }, { "received", 15800 } } },
        { "groups", { { "sent", 4532 }, { "received", 7800 } } },
        { "kinds",
            { { "text", { { "sent", 15200 }, { "received", 19100 } } },
                { "reaction", { { "sent", 2100 } } } } } };
    // J::array states that metrics is a list, which bare braces around a single object would leave
    // open to another reading.
    r["comparison"] = { { "mode", "previous" },
        { "metrics",
            J::array({ { { "key", "sent" }, { "label", "Sent" }, { "unit", "count" }, { "current", 1 },
                { "previous", 2 }, { "delta", -1 } } }) } };
    r["initiators"] = { { "conversations", 410 }, { "pct_you_start", 45.9 }, { "per_contact", contacts } };
    // The first contact has the most days, 20, and so is the best streak.
    r["streaks"] = { { "best", contacts.front() }, { "per_contact", contacts } };
    r["double_texts"] = { { "double_texts", 612 }, { "outbound_messages", 13900 }, { "rate_pct", 4.4 },
        { "per_contact", contacts } };
    r["busiest_day"] = { { "date", "2025-01-07" }, { "total", 412 }, { "sent", 190 }, { "received", 222 } };
    J hours = J::array();
    for (int h = 0; h < 24; ++h)
        hours.push_back({ { "hour", h }, { "sent", 40 + h }, { "received", 50 + h } });
    r["hours"] = { { "buckets", hours }, { "night_owl_pct", 6.8 }, { "peak_hour", 21 } };
    r["top_share"]
        = { { "total", 29700 }, { "people", contacts }, { "others_count", 15800 }, { "others_pct", 53.2 } };
    r["emoji"]
        = { { "pct_messages_with_emoji", 18.6 }, { "top_emoji", J::array({ "a", "b", "c", "d", "e" }) } };
    r["style"] = { { "pct_no_terminal_punct", 64.2 }, { "median_chars", 31 } };
    r["age"] = { { "estimated_age", 34 }, { "confidence", 0.6 } };
    r["filters"] = { { "excluded_business_1to1_threads", 7 } };
    return r;
}

} // namespace zarvo::test
