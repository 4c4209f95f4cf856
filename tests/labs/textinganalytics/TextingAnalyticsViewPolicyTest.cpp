/*
 * Checks the path from a decoded report to the texts, rows and panels that are displayed. The
 * Policy functions are tested one at a time with plain values, and
 * TextingAnalyticsReportView::build is tested on whole reports, where its result is a nested
 * QVariantMap read by key. Numbers and dates are written in the default locale, so tests that
 * depend on separators or month names first create a UsEnglish object. Times are passed in as
 * arguments, which keeps the relative texts independent of the clock.
 */
#include "labs/textinganalytics/TextingAnalyticsReportView.h"
#include "labs/textinganalytics/TextingAnalyticsViewPolicy.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

namespace Policy = TextingAnalyticsViewPolicy;
using Report = TextingAnalyticsReport;
using Kind = TextingAnalyticsWindow::Kind;

// Switches the default locale to US English for as long as the object lives. It has to be a named
// local variable: a temporary would be destroyed at the end of its statement and the switch undone
// before the checks ran.
struct UsEnglish {
    // Default construction copies the default locale of that moment. Members are initialised
    // before the constructor body runs, so this holds the old locale, which the destructor then
    // puts back for later tests.
    QLocale previous;
    UsEnglish() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~UsEnglish() { QLocale::setDefault(previous); }
};

// A refused document fails the test but still returns an empty Report, so the checks that follow
// run against empty sections.
Report decodedReport(const char *json)
{
    auto result = Report::decode(QByteArray(json));
    EXPECT_TRUE(result) << result.error.toStdString();
    return result ? *result.report : Report {};
}

TEST(TextingAnalyticsViewPolicy, MinutesReadAsMinutesBelowAnHourAndHoursFromThere)
{
    // The size without its sign picks the unit, and it does so before rounding: 59.97 is still
    // below an hour and then rounds to "60 min", not "1 hr". Values keep one decimal and drop a
    // trailing zero, so 61 minutes, or 1.017 hours, reads "1 hr". Negative zero must not show a
    // minus sign.
    const struct {
        std::optional<double> minutes;
        const char *text;
    } cases[] = {
        { std::nullopt, "0 min" }, { 45, "45 min" }, { 90, "1.5 hr" }, { 61, "1 hr" }, { 59.97, "60 min" },
        { 120, "2 hr" }, { -30, "-30 min" }, { -0.0, "0 min" }, { -90, "-1.5 hr" }, { 0.5, "0.5 min" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Policy::minutesText(c.minutes), QString(c.text));
}

TEST(TextingAnalyticsViewPolicy, ComparisonValuesAndChangesFollowTheirUnit)
{
    UsEnglish locale;
    const std::optional<QString> percent = QString("percent"), minutes = QString("minutes"), count = QString("count"),
                                 other = QString("score"), none;
    // Units match by exact case, so "Percent" gets no sign and falls back to a plain number. A
    // missing value reads "0" even for percent. Counts round to whole numbers (1234.5 to 1,235),
    // and large ones are shortened. 1e30 does not fit 64 bits and is held at 9223372036854775807,
    // which gives 9223372036854.8M.
    const struct {
        std::optional<double> value;
        std::optional<QString> unit;
        const char *text;
    } values[] = {
        { std::nullopt, percent, "0" }, { 12.5, percent, "12.5%" }, { 45, minutes, "45 min" }, { 90, minutes, "1.5 hr" },
        { -30, minutes, "-30 min" }, { 1234.5, count, "1,235" }, { 15400, count, "15.4K" }, { 0.333, other, "0.3" },
        { 0.333, none, "0.3" }, { 12.5, QString("Percent"), "12.5" }, { 1e30, count, "9223372036854.8M" },
    };
    for (const auto &c : values)
        EXPECT_EQ(Policy::compareValue(c.value, c.unit), QString(c.text)) << c.text;

    // Only a rise gets an added sign; zero stays bare. The short form applies to large positive
    // counts alone: 12345 becomes "+12.3K" but -12345 is written out. 0.25 lies exactly between
    // two tenths and goes to the even one, giving "+0.2".
    const struct {
        std::optional<double> delta;
        std::optional<QString> unit;
        const char *text;
    } deltas[] = {
        { 2.5, percent, "+2.5 pts" }, { 0, percent, "0 pts" }, { -3, percent, "-3 pts" }, { 90, minutes, "+1.5 hr" },
        { -12345, count, "-12,345" }, { 12345, count, "+12.3K" }, { std::nullopt, percent, "0 pts" },
        { 0.25, other, "+0.2" },
    };
    for (const auto &c : deltas)
        EXPECT_EQ(Policy::compareDelta(c.delta, c.unit), QString(c.text)) << c.text;

    EXPECT_EQ(Policy::compareDeltaTone(std::nullopt), Policy::DeltaTone::neutral);
    // Tiny changes in either direction stay neutral in tone.
    EXPECT_EQ(Policy::compareDeltaTone(0.03), Policy::DeltaTone::neutral);
    EXPECT_EQ(Policy::compareDeltaTone(-0.03), Policy::DeltaTone::neutral);
    EXPECT_EQ(Policy::compareDeltaTone(-0.2), Policy::DeltaTone::down);
    EXPECT_EQ(Policy::compareDeltaTone(0.2), Policy::DeltaTone::up);
    // Direction goes by the sign alone, so a drop too small to change the tone still counts as
    // falling. A missing change does not.
    EXPECT_TRUE(Policy::compareDeltaFalls(-0.03));
    EXPECT_FALSE(Policy::compareDeltaFalls(std::nullopt));
}

TEST(TextingAnalyticsViewPolicy, ReplyDistributionRowsAreTheStepsBetweenCumulativeShares)
{
    const auto values = [](const std::optional<Report::Latency> &latency) {
        QList<double> out;
        for (const auto &row : Policy::replyDistributionRows(latency))
            out << row.value;
        return out;
    };
    // With no data the four steps are 0 and the remainder up to 100 lands in the last row.
    EXPECT_EQ(values(std::nullopt), (QList<double> { 0, 0, 0, 0, 100 }));
    Report::Latency l;
    l.pctWithin5Min = 40;
    // The 30-minute share is below the 5-minute one, which cumulative shares should not allow.
    // That step would be -5 and is held at 0. The next step still subtracts the raw 35, giving 60
    // - 35 = 25, so the rows here add up to 105 rather than 100.
    l.pctWithin30Min = 35;
    l.pctWithin1Hr = 60;
    l.pctWithin4Hr = 80;
    EXPECT_EQ(values(l), (QList<double> { 40, 0, 25, 20, 20 }));
    // The last row is 100 minus the 4-hour share, so 120 would give -20 and is held at 0.
    l.pctWithin4Hr = 120;
    EXPECT_EQ(values(l).last(), 0);
    // NaN has to become 0 here; left alone it would compare unequal to everything and spread into
    // later sums.
    l.pctWithin5Min = std::nan("");
    l.pctWithin30Min = -5;
    EXPECT_EQ(values(l).first(), 0);
    const auto rows = Policy::replyDistributionRows(std::nullopt);
    EXPECT_EQ(rows[0].label, "<5m");
    EXPECT_EQ(rows[3].tint, "amber");
    EXPECT_EQ(rows[4].label, ">4h");
    EXPECT_EQ(rows[4].tint, "red");
}

TEST(TextingAnalyticsViewPolicy, TheOneToOneShareOfSentMessages)
{
    const auto share = [](std::optional<qint64> one, std::optional<qint64> groups) {
        Report::ConversationMix mix;
        // The 99 received messages are there to show that they do not count: 30 and 10 sent give
        // 30 / 40 = 75%.
        mix.oneToOne = Report::DirectionCounts { one, 99 };
        mix.groups = Report::DirectionCounts { groups, 99 };
        return Policy::outboundOneToOnePct(mix);
    };
    EXPECT_EQ(share(30, 10), 75.0);
    EXPECT_NEAR(*share(1, 2), 33.333, 0.001);
    // Nothing sent leaves no total to divide by, so the share is absent rather than 0. Only
    // percentText turns that absence into "0%".
    EXPECT_EQ(share(0, 0), std::nullopt);
    EXPECT_EQ(share(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(Policy::outboundOneToOnePct(std::nullopt), std::nullopt);
    EXPECT_EQ(Policy::percentText(Policy::outboundOneToOnePct(std::nullopt)), "0%");
    EXPECT_EQ(Policy::percentText(share(1, 2)), "33.3%");
}

TEST(TextingAnalyticsViewPolicy, DetailPanelsFollowTheSectionsOfTheReport)
{
    using P = Policy::DetailPanel;
    // These ten panels appear even for an empty report, in this order.
    const QList<P> base { P::activityTrend, P::replySpeed, P::ballInCourt, P::rhythm, P::conversationMix,
        P::mostMessages, P::mostWords, P::talkListen, P::groupPresence, P::styleSignals };
    // Sections that hold lists add a panel only when there is something to list, so empty
    // "buckets" or "top_people_l30" add none. An empty object is enough for "busiest_day",
    // "initiators", "double_texts" and "top_share".
    const struct {
        const char *json;
        QList<P> extra; // after the base panels, or hours in its place
    } cases[] = {
        { "{}", {} },
        { R"({"hours": {"buckets": []}})", {} },
        { R"({"streaks": {"per_contact": []}})", {} },
        { R"({"top_people_l30": []})", {} },
        { R"({"busiest_day": {}})", { P::records } },
        { R"({"streaks": {"best": {"days": 3}}})", { P::records } },
        { R"({"initiators": {}, "double_texts": {}, "top_share": {}, "top_people_l30": [{"name": "a"}]})",
            { P::initiators, P::doubleTexts, P::topShare, P::recentMomentum } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Policy::detailCharts(decodedReport(c.json)), base + c.extra) << c.json;
    const auto withHours = Policy::detailCharts(decodedReport(R"({"hours": {"buckets": [{"hour": 1}]}})"));
    EXPECT_EQ(withHours.size(), 11);
    // Hours goes in right after rhythm and moves the later panels down by one, instead of being
    // appended like the other extras.
    EXPECT_EQ(withHours[4], P::hours);
    EXPECT_TRUE(Policy::spansBothColumns(P::hours));
    EXPECT_FALSE(Policy::spansBothColumns(P::records));
}

TEST(TextingAnalyticsViewPolicy, TheReportHeaderAndTilesOfAnEmptyReport)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1741600000000);
    const QVariantMap view = TextingAnalyticsReportView::build(Report {}, true, now);
    EXPECT_EQ(view["title"], "Texting analytics");
    EXPECT_EQ(view["generated"], "Generated locally");
    QStringList values;
    for (const auto &tile : view["tiles"].toList())
        values << tile.toMap()["value"].toString();
    EXPECT_EQ(values, (QStringList { "0", "0 min", "0%", "0" }));
    EXPECT_FALSE(view.contains("archetype"));
    EXPECT_FALSE(view.contains("comparison"));
    EXPECT_EQ(view["panels"].toList().size(), 10);

    Report aged;
    aged.generatedAtMs = double(now.toMSecsSinceEpoch() - 5 * 60 * 1000);
    EXPECT_EQ(Policy::generatedText(aged, now), "Generated 5 minutes ago");
    // A timestamp ahead of now is worded as the future instead of being cut to zero.
    aged.generatedAtMs = double(now.toMSecsSinceEpoch() + 3 * 3600 * 1000);
    EXPECT_EQ(Policy::generatedText(aged, now), "Generated in 3 hours");
    aged.generatedAtMs = double(now.toMSecsSinceEpoch() - 2 * 86400 * 1000);
    EXPECT_EQ(Policy::generatedText(aged, now), "Generated 2 days ago");
}

TEST(TextingAnalyticsViewPolicy, TheBlocksOfAReportFollowTheirTextRules)
{
    UsEnglish locale;
    const Report r = decodedReport(R"({
      "ball_in_court": {"pct_ball_in_court": 33.333},
      "conversation_mix": {"one_to_one": {"sent": 30}, "groups": {"sent": 10},
                           "kinds": {"text": {"sent": 900}, "reaction": {"sent": 2}, "link": {"sent": 1},
                                     "attachment": {"received": 3}}},
      "initiators": {"conversations": 17, "pct_you_start": 12.96,
                     "per_contact": [{"name": "Ana", "conversations": 17, "pct_you_start": 42.0}]},
      "double_texts": {"outbound_messages": 40, "per_contact": [{"double_texts": 0}]},
      "top_share": {"total": 900, "people": [{"name": "Ana", "count": 12400, "pct": 18.3}], "others_pct": 40,
                    "others_count": 3},
      "busiest_day": {"date": "2025-03-07", "total": 88},
      "talk_listen": {"your_share_pct": 61.04, "per_thread": [{}, {}, {}, {}, {}, {}, {}, {}, {}]},
      "emoji": {"top_emoji": ["1", "2", "3", "4", "5", "6", "7"]},
      "top_people": [{"name": "a", "count": 0}, {"count": 0}, {}, {}, {}, {}, {}, {}]
    })");
    // The false says that contact names are not available, which is what brings up the two notes
    // about hidden names checked below.
    const QVariantMap v = TextingAnalyticsReportView::build(r, false, QDateTime::currentDateTime());
    EXPECT_EQ(v["tiles"].toList()[2].toMap()["value"], "33.3%");

    const QVariantMap mix = v["conversationMix"].toMap();
    EXPECT_EQ(mix["figures"].toList()[0].toMap()["value"], "75%");
    QStringList kinds;
    for (const auto &row : mix["kindRows"].toList())
        kinds << row.toMap()["label"].toString() + ":" + row.toMap()["tint"].toString() + ":"
                + row.toMap()["maxValue"].toString();
    // Text gets no row of its own, yet its 900 sent messages still set the scale for the others.
    // Attachment was only received and is listed all the same.
    EXPECT_EQ(kinds, (QStringList { "Attachment:cyan:900", "Link:cyan:900", "Reaction:violet:900" }));

    const QVariantMap initiators = v["initiators"].toMap();
    EXPECT_EQ(initiators["figure"].toMap()["value"], "13%");
    EXPECT_EQ(initiators["rows"].toList()[0].toMap()["valueLabel"], "42% of 17");

    const QVariantMap doubles = v["doubleTexts"].toMap();
    // The only count is 0, so the scale is raised to 1; the mostMessages rows further down keep a
    // scale of 0.
    EXPECT_EQ(doubles["rows"].toList()[0].toMap()["maxValue"], 1.0);

    const QVariantList share = v["topShare"].toMap()["rows"].toList();
    EXPECT_EQ(share[0].toMap()["valueLabel"], QString::fromUtf8("18.3% \u00B7 12.4K"));
    // The remainder is added as a last row and takes part in the scale: its 40% exceeds Ana's
    // 18.3%, so bars are measured against 40.
    EXPECT_EQ(share[0].toMap()["maxValue"], 40.0);
    EXPECT_EQ(share[1].toMap()["valueLabel"], QString::fromUtf8("40% \u00B7 3"));

    const QVariantMap records = v["records"].toMap();
    EXPECT_EQ(records["busiest"].toMap()["figure"].toMap()["label"], "messages on Mar 7, 2025");
    EXPECT_EQ(records["note"], "Streaks need contact names; they're hidden for this report.");

    // Nine threads are cut to four; the emoji and the people below are likewise cut, from seven to
    // five and from eight to six.
    EXPECT_EQ(v["talkListen"].toMap()["rows"].toList().size(), 4);
    EXPECT_EQ(v["talkListen"].toMap()["figure"].toMap()["value"], "61%");
    EXPECT_EQ(v["styleSignals"].toMap()["emoji"], "1 2 3 4 5");

    const QVariantMap most = v["mostMessages"].toMap();
    EXPECT_EQ(most["rows"].toList().size(), 6);
    EXPECT_EQ(most["rows"].toList()[1].toMap()["label"], "Unknown");
    EXPECT_EQ(most["rows"].toList()[0].toMap()["maxValue"], 0.0);
    EXPECT_EQ(v["mostWords"].toMap()["note"], "Contact names are hidden for this report.");
}

TEST(TextingAnalyticsViewPolicy, BusiestDaysAndFilterSummaries)
{
    UsEnglish locale;
    EXPECT_EQ(Policy::busiestDayText(QString("2025-03-07")), "Mar 7, 2025");
    // A date in another format is shown as it came rather than dropped.
    EXPECT_EQ(Policy::busiestDayText(QString("2025/03/07")), "2025/03/07");
    EXPECT_EQ(Policy::busiestDayText(std::nullopt), "your busiest day");

    EXPECT_EQ(Policy::filterSummary(Kind::pastYear, "", false), "Past year");
    EXPECT_EQ(Policy::filterSummary(Kind::lastMonth, "", true), "Last month / compared");
    // The search text is trimmed before it is shown, and one made only of spaces adds no part. All
    // time has no earlier period to compare with, so the compare choice is ignored there even when
    // it is switched on.
    EXPECT_EQ(Policy::filterSummary(Kind::custom, "  book club ", true), "Custom / matching book club / compared");
    EXPECT_EQ(Policy::filterSummary(Kind::allTime, "   ", true), "All time");
    EXPECT_FALSE(Policy::effectiveComparePrevious(true, Kind::allTime));
    EXPECT_TRUE(Policy::effectiveComparePrevious(true, Kind::custom));
}

} // namespace
} // namespace zarvo
