/*
 * Builds a sample report as JSON and wraps a pane model around it, so a gallery page can show the
 * dashboard in a chosen state. Each call for a pane makes a new controller and a new model over
 * it, and the state word then picks the preview pushed into the controller. The report state runs
 * the sample through the same decoder as real reports, so the JSON keys and value types here have
 * to fit what that decoder reads. Both objects are children of this singleton and live until it is
 * destroyed.
 */
#include "labs/textinganalytics/TextingAnalyticsGallerySamples.h"

#include "labs/textinganalytics/TextingAnalyticsController.h"
#include "labs/textinganalytics/TextingAnalyticsPaneModel.h"
#include "platform/PlatformWording.h"

#include <nlohmann/json.hpp>

namespace zarvo {

// The figures come from fixed values and loop counters, so each call returns the same bytes. Some
// optional keys are left out, such as "short" in the archetype and "total" in the rhythm buckets,
// and these decode to empty fields.
QByteArray TextingAnalyticsGallerySamples::sampleReportJson()
{
    using J = nlohmann::json;
    J r;
    r["window_label"] = "Past year";
    r["generated_at_ms"] = 1765800000000.0;
    r["total_sent"] = 18432;
    // nlohmann turns a brace list into an object when every element is a pair that starts with a
    // string. A change that breaks this pattern silently yields an array instead, which the
    // decoder then rejects.
    r["archetype"] = { { "name", "The Steady Responder" }, { "verdict", "You answer quickly and keep threads moving." },
        { "why", "Most replies land within half an hour, and you start almost half of your conversations." } };
    r["latency"] = { { "total_reply_pairs", 6120 }, { "pct_within_5min", 38.4 }, { "pct_within_30min", 61.2 },
        { "pct_within_1hr", 72.5 }, { "pct_within_4hr", 88.1 }, { "mean_minutes", 74.3 }, { "median_minutes", 12.5 },
        { "thread_count", 41 } };
    r["ball_in_court"] = { { "total_threads_sampled", 40 }, { "threads_with_ball_in_court", 9 },
        { "pct_ball_in_court", 22.5 }, { "live_conversations_estimate", 14 } };
    const char *names[] = { "Maya Lindqvist", "Theo Park", "Ines Duarte", "Rafa Moreno", "June Okafor", "Sam Reyes",
        "Lena Weiss" };
    J people = J::array(), shares = J::array(), initiators = J::array(), doubles = J::array(), streaks = J::array(),
      top = J::array();
    // Values fall with i, so the lists come out sorted and stay positive: the count runs from 2400
    // down to 2400 - 6 * 260 = 840.
    for (int i = 0; i < 7; ++i) {
        people.push_back({ { "name", names[i] }, { "count", 2400 - i * 260 }, { "chars", (2400 - i * 260) * 41 } });
        shares.push_back({ { "name", names[i] }, { "your_share_pct", 46.0 + i * 1.5 } });
        initiators.push_back({ { "name", names[i] }, { "conversations", 60 - i * 5 }, { "pct_you_start", 50.0 + i * 2.5 } });
        doubles.push_back({ { "name", names[i] }, { "double_texts", 40 - i * 4 }, { "rate_pct", 4.5 - i * 0.3 } });
        streaks.push_back({ { "name", names[i] }, { "days", 34 - i * 3 } });
        if (i < 4)
            top.push_back({ { "name", names[i] }, { "count", 2400 - i * 260 }, { "pct", 14.0 - i * 1.8 } });
    }
    r["top_people"] = people;
    r["top_people_l30"] = people;
    r["top_people_by_chars"] = people;
    r["group_contribution"] = { { "total_groups_analyzed", 6 }, { "user_contribution_pct", 17.3 },
        { "groups_where_user_silent", 1 }, { "groups_mostly_reactions", 2 },
        { "per_thread", J::array({ { { "thread_label", "Family" }, { "user_pct", 21.9 } }, { { "user_pct", 4.4 } } }) } };
    r["talk_listen"] = { { "you_words", 210400 }, { "them_words", 251900 }, { "your_share_pct", 45.5 }, { "per_thread", shares } };
    J rows = J::array();
    // The remainder scatters the bars without random numbers: week 5 sends 260 + 185 = 445, while
    // week 6 wraps round to 260 + 32 = 292.
    for (int week = 0; week < 26; ++week)
        rows.push_back({ { "period", "2025-W" + std::to_string(week + 1) }, { "sent", 260 + (week * 37) % 190 },
            { "received", 300 + (week * 53) % 210 } });
    r["activity_trend"] = { { "granularity", "week" }, { "rows", rows } };
    J buckets = J::array();
    for (int d = 0; d < 7; ++d) {
        // One bucket for each of the 7 × 24 cells, with quiet hours before seven: on day 0, hour 3
        // sends 2 + 9 = 11 and hour 21 sends 41 + 12 = 53.
        for (int h = 0; h < 24; ++h)
            buckets.push_back({ { "weekday", d }, { "hour", h }, { "sent", (h < 7 ? 2 : 20 + h) + (d * 7 + h * 3) % 17 },
                { "received", 10 + h } });
    }
    r["rhythm"] = { { "buckets", buckets }, { "peak_sent", { { "weekday", 5 }, { "hour", 21 }, { "sent", 57 }, { "received", 31 } } } };
    r["conversation_mix"] = { { "one_to_one", { { "sent", 13900 }, { "received", 15800 } } },
        { "groups", { { "sent", 4532 }, { "received", 7800 } } },
        { "kinds", { { "text", { { "sent", 15200 }, { "received", 19100 } } }, { "reaction", { { "sent", 2100 }, { "received", 2600 } } },
                       { "attachment", { { "sent", 1132 }, { "received", 1900 } } } } } };
    // The three rows show a rise, a fall and a change close to zero, each in another unit.
    r["comparison"] = { { "metrics",
        J::array({ { { "key", "sent" }, { "label", "Sent" }, { "unit", "count" }, { "current", 18432 }, { "previous", 16990 }, { "delta", 1442 } },
            { { "key", "median" }, { "label", "Median reply" }, { "unit", "minutes" }, { "current", 12.5 }, { "previous", 15 }, { "delta", -2.5 } },
            { { "key", "ball" }, { "label", "Ball in court" }, { "unit", "percent" }, { "current", 22.5 }, { "previous", 22.52 }, { "delta", -0.02 } } }) } };
    r["initiators"] = { { "conversations", 410 }, { "you_started", 188 }, { "they_started", 222 }, { "pct_you_start", 45.9 },
        { "per_contact", initiators } };
    // The first entry has the most days, 34, so the best streak agrees with the list.
    r["streaks"] = { { "best", streaks.front() }, { "per_contact", streaks } };
    r["double_texts"] = { { "double_texts", 612 }, { "outbound_messages", 13900 }, { "rate_pct", 4.4 }, { "per_contact", doubles } };
    r["busiest_day"] = { { "date", "2025-11-08" }, { "total", 412 }, { "sent", 190 }, { "received", 222 } };
    J hours = J::array();
    for (int h = 0; h < 24; ++h)
        hours.push_back({ { "hour", h }, { "sent", 40 + (h * 29) % 120 }, { "received", 50 + (h * 31) % 130 } });
    r["hours"] = { { "buckets", hours }, { "night_owl_pct", 6.8 }, { "peak_hour", 21 } };
    r["top_share"] = { { "total", 29700 }, { "people", top }, { "others_count", 15800 }, { "others_pct", 53.2 } };
    // The glyphs are written as UTF-8 bytes. Each sequence has to stay whole, because dump()
    // throws on invalid UTF-8.
    r["emoji"] = { { "pct_messages_with_emoji", 18.6 }, { "top_emoji", J::array({ "\xF0\x9F\x98\x82", "\xF0\x9F\x99\x8F", "\xF0\x9F\x94\xA5" }) } };
    r["style"] = { { "pct_no_terminal_punct", 64.2 }, { "median_chars", 31 } };
    return QByteArray::fromStdString(r.dump());
}

// Any word not matched below, "empty" among them, pushes no preview and leaves the controller as
// it was constructed. The result has a parent, so the QML engine does not take ownership of it,
// and each call adds another pair that stays until the singleton goes.
QObject *TextingAnalyticsGallerySamples::pane(const QString &state)
{
    TextingAnalyticsController::Dependencies deps;
    deps.loadCacheAtStart = false;
    deps.resolveBinary = [] { return std::optional<QString>(); };
    auto *controller = new TextingAnalyticsController(std::move(deps), this);
    // Without a scheduler the model drops its delayed requests, so changing a filter in the
    // gallery starts no run. Its clock is then the system clock.
    TextingAnalyticsPaneModel::Dependencies paneDeps;
    paneDeps.controller = controller;
    auto *model = new TextingAnalyticsPaneModel(std::move(paneDeps), this);
    if (state == QLatin1String("report")) {
        // If the sample no longer decodes, no preview is pushed and the pane looks the same as the
        // empty one.
        auto decoded = TextingAnalyticsReport::decode(sampleReportJson());
        if (decoded)
            controller->preview(TextingAnalyticsController::State::done,
                std::make_shared<const TextingAnalyticsReport>(std::move(*decoded.report)),
                QStringLiteral("/tmp/texting-analytics-past-year-names-all-single-20251215-090000.json"));
    } else if (state == QLatin1String("generating")) {
        controller->preview(TextingAnalyticsController::State::generating);
    } else if (state == QLatin1String("failure")) {
        // The empty arguments stand where the report state passes its report and file path.
        controller->preview(TextingAnalyticsController::State::failed, {}, {},
            PlatformWording::textingAnalyticsDatabaseUnreadable(), true);
    }
    return model;
}

} // namespace zarvo
