#include "analytics/AnalyticsVocabulary.h"
#include "analytics/AnalyticsClient.h"
#include "analytics/AnalyticsFeature.h"
#include "analytics/AnalyticsLab.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

using Kind = AnalyticsValidationError::Kind;
using Raw = AnalyticsVocabulary::Properties;

AnalyticsValue text(const char *value)
{
    return AnalyticsValue::string(QString::fromUtf8(value));
}

} // namespace

TEST(AnalyticsVocabularyTest, NamesAreTheRecordedWireNames)
{
    EXPECT_EQ(toString(AnalyticsEvent::draftStaged), QStringLiteral("draft_staged"));
    EXPECT_EQ(toString(AnalyticsEvent::draftDiscarded), QStringLiteral("draft_discarded"));
    EXPECT_EQ(toString(AnalyticsEvent::scheduledMessageCreated), QStringLiteral("scheduled_message_created"));
    EXPECT_EQ(toString(AnalyticsEvent::draftSent), QStringLiteral("draft_sent"));
    EXPECT_EQ(toString(AnalyticsProperty::editMagnitude), QStringLiteral("edit_magnitude"));
    EXPECT_EQ(toString(AnalyticsProperty::scheduledDelayBucket), QStringLiteral("scheduled_delay_bucket"));
    EXPECT_EQ(toString(AnalyticsProperty::processPersonProfile), QStringLiteral("$process_person_profile"));

    // Every name reads back as its own case, and no property key trips the forbidden-key rule.
    QSet<QString> eventNames;
    for (const AnalyticsEvent event : kAllAnalyticsEvents) {
        EXPECT_EQ(analyticsEventFromString(toString(event)), event);
        eventNames.insert(toString(event));
    }
    EXPECT_EQ(eventNames.size(), qsizetype(kAllAnalyticsEvents.size()));
    for (const AnalyticsProperty property : kAllAnalyticsProperties) {
        EXPECT_EQ(analyticsPropertyFromString(toString(property)), property);
        EXPECT_FALSE(AnalyticsVocabulary::isForbiddenKey(toString(property)))
            << toString(property).toStdString();
    }
    EXPECT_FALSE(analyticsEventFromString(QStringLiteral("Draft_Sent")));
}

TEST(AnalyticsVocabularyTest, OneBadEntryRefusesTheWholeCapture)
{
    const struct {
        const char *name;
        AnalyticsEvent event;
        Raw properties;
        std::optional<Kind> refusal;
        const char *property = "";
    } cases[] = {
        { "a sent draft with every allowed property", AnalyticsEvent::draftSent,
            { { "transport", text("imessage") }, { "result", text("success") },
                { "source", text("assistant") }, { "edit_magnitude", text("light") } },
            std::nullopt },
        { "a scheduled message", AnalyticsEvent::scheduledMessageCreated,
            { { "cadence", text("one_time") }, { "scheduled_delay_bucket", text("1h_24h") } }, std::nullopt },
        { "lab failure", AnalyticsEvent::labScanFailed,
            { { "lab", text("eq") }, { "error_category", text("timeout") } }, std::nullopt },
        { "lab failure with a duration", AnalyticsEvent::labScanFailed,
            { { "lab", text("eq") }, { "error_category", text("timeout") },
                { "duration_bucket", text("lt_1s") } },
            Kind::PropertyNotAllowed, "duration_bucket" },
        { "launch with a property", AnalyticsEvent::appLaunched, { { "feature", text("messages") } },
            Kind::PropertyNotAllowed, "feature" },
        { "a reserved key from the caller", AnalyticsEvent::draftStaged, { { "app_version", text("1.0") } },
            Kind::PropertyNotAllowed, "app_version" },
        { "an insert id from the caller", AnalyticsEvent::draftStaged, { { "$insert_id", text("x") } },
            Kind::PropertyNotAllowed, "$insert_id" },
        { "an unknown key", AnalyticsEvent::draftStaged, { { "colour", text("red") } },
            Kind::PropertyNotAllowed, "colour" },
        { "a body key before the allowlist", AnalyticsEvent::draftStaged, { { "body_length", text("ui") } },
            Kind::ForbiddenProperty, "body_length" },
        { "text in any letter case", AnalyticsEvent::draftStaged, { { "Draft_TeXt", text("ui") } },
            Kind::ForbiddenProperty, "Draft_TeXt" },
        { "a handle key", AnalyticsEvent::draftSent, { { "to_handle", text("ui") } }, Kind::ForbiddenProperty,
            "to_handle" },
        { "bucket in upper case", AnalyticsEvent::labScanCompleted, { { "duration_bucket", text("1S_5S") } },
            Kind::InvalidValue, "duration_bucket" },
        { "bucket with a blank", AnalyticsEvent::labScanCompleted, { { "duration_bucket", text(" 1s_5s") } },
            Kind::InvalidValue, "duration_bucket" },
        { "a made-up bucket", AnalyticsEvent::labScanCompleted, { { "duration_bucket", text("2s") } },
            Kind::InvalidValue, "duration_bucket" },
        { "an integer", AnalyticsEvent::labScanCompleted,
            { { "result_count_bucket", AnalyticsValue::integer(0) } }, Kind::InvalidValue,
            "result_count_bucket" },
        { "a floating number", AnalyticsEvent::draftSent, { { "result", AnalyticsValue::floating(1.0) } },
            Kind::InvalidValue, "result" },
        { "a boolean where a text belongs", AnalyticsEvent::draftSent,
            { { "result", AnalyticsValue::boolean(true) } }, Kind::InvalidValue, "result" },
        { "a boolean where one belongs", AnalyticsEvent::diagnosticsExportCreated,
            { { "included_daemon_logs", AnalyticsValue::boolean(true) } }, std::nullopt },
        { "a text where a boolean belongs", AnalyticsEvent::diagnosticsExportCreated,
            { { "included_daemon_logs", text("true") } }, Kind::InvalidValue, "included_daemon_logs" },
        { "an edit magnitude outside the three", AnalyticsEvent::draftSent,
            { { "edit_magnitude", text("some") } }, Kind::InvalidValue, "edit_magnitude" },
    };
    for (const auto &c : cases) {
        const AnalyticsVocabulary::SanitizeResult result
            = AnalyticsVocabulary::sanitize(c.event, c.properties);
        if (!c.refusal) {
            EXPECT_TRUE(result.ok()) << c.name;
            EXPECT_EQ(result.properties, c.properties) << c.name;
            continue;
        }
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(result.error->kind, *c.refusal) << c.name;
        EXPECT_EQ(result.error->property, QString::fromUtf8(c.property)) << c.name;
        EXPECT_TRUE(result.properties.empty()) << c.name;
    }
}

TEST(AnalyticsVocabularyTest, SensitiveLookingTextIsRecognised)
{
    const struct {
        const char *text;
        bool sensitive;
    } cases[] = {
        { "2026-03-01", true },
        { "+1 (555) 123-4567", true },
        { "5551234", false }, // seven digits
        { "55512345", true },
        { "ann@example.com", true },
        { "sk-ant-123", true },
        { "PHC_abc", true },
        { "1h_24h", false },
        { "51_plus", false },
        { "first_party_direct", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnalyticsVocabulary::looksSensitive(QString::fromUtf8(c.text)), c.sensitive) << c.text;
}

TEST(AnalyticsVocabularyTest, DraftSourcesAreClassifiedBySubstring)
{
    const struct {
        std::optional<QString> source;
        AnalyticsDraftSource expected;
    } cases[] = {
        { std::nullopt, AnalyticsDraftSource::unknown },
        { QStringLiteral(""), AnalyticsDraftSource::unknown },
        { QStringLiteral("Zarvo UI"), AnalyticsDraftSource::ui },
        { QStringLiteral("lumaro ui composer"), AnalyticsDraftSource::ui },
        { QStringLiteral("Birthday Texts"), AnalyticsDraftSource::lab },
        { QStringLiteral("Don't Ghost"), AnalyticsDraftSource::lab },
        { QStringLiteral("EQ lab"), AnalyticsDraftSource::lab },
        { QStringLiteral("Claude Desktop"), AnalyticsDraftSource::assistant },
        { QStringLiteral("ChatGPT"), AnalyticsDraftSource::assistant },
        { QStringLiteral("my assistant"), AnalyticsDraftSource::assistant },
        { QStringLiteral("ghost of claude"), AnalyticsDraftSource::lab }, // the lab tests come first
        { QStringLiteral("first_party_direct"), AnalyticsDraftSource::unknown },
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnalyticsClient::draftSource(c.source), c.expected)
            << c.source.value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_EQ(toString(AnalyticsDraftSource::firstPartyDirect), QStringLiteral("first_party_direct"));
}

TEST(AnalyticsVocabularyTest, ScheduledDelaysFallIntoBuckets)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    const struct {
        qint64 seconds;
        const char *bucket;
    } cases[] = {
        { -1, "past" },
        { 0, "lt_1h" },
        { 3599, "lt_1h" },
        { 3600, "1h_24h" },
        { 86399, "1h_24h" },
        { 86400, "1d_7d" },
        { 604799, "1d_7d" },
        { 604800, "gt_7d" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            AnalyticsClient::scheduledDelayBucket(now, now.addSecs(c.seconds)), QString::fromUtf8(c.bucket))
            << c.seconds;
    EXPECT_EQ(AnalyticsClient::scheduledDelayBucket(now, QDateTime()), QStringLiteral("gt_7d"));
}

TEST(AnalyticsVocabularyTest, DurationAndCountBucketsAtTheirLimits)
{
    const std::vector<std::pair<qint64, const char *>> durations = { { -1, "unknown" }, { 0, "lt_1s" },
        { 999, "lt_1s" }, { 1000, "1s_5s" }, { 4999, "1s_5s" }, { 5000, "5s_30s" }, { 29999, "5s_30s" },
        { 30000, "30s_2m" }, { 119999, "30s_2m" }, { 120000, "gt_2m" } };
    for (const auto &[ms, bucket] : durations)
        EXPECT_EQ(AnalyticsClient::durationBucket(ms), bucket) << ms;

    const std::vector<std::pair<qint64, const char *>> counts = { { -1, "unknown" }, { 0, "0" }, { 1, "1_5" },
        { 5, "1_5" }, { 6, "6_20" }, { 20, "6_20" }, { 21, "21_50" }, { 50, "21_50" }, { 51, "51_plus" } };
    for (const auto &[count, bucket] : counts)
        EXPECT_EQ(AnalyticsClient::resultCountBucket(count), bucket) << count;

    // Every bucket text is one the property accepts.
    for (qint64 ms : { -1, 0, 1000, 5000, 30000, 120000 })
        EXPECT_TRUE(AnalyticsVocabulary::valueIsAllowed(
            AnalyticsValue::string(AnalyticsClient::durationBucket(ms)), AnalyticsProperty::durationBucket));
}

TEST(AnalyticsVocabularyTest, TimeToAhaBucketSaysUnknownForThePast)
{
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(AnalyticsClient::timeToAhaBucket(from, from.addSecs(-1)), "unknown");
    EXPECT_EQ(AnalyticsClient::timeToAhaBucket(from, QDateTime()), "unknown");
    EXPECT_EQ(AnalyticsClient::timeToAhaBucket(from, from), "lt_1h");
    EXPECT_EQ(AnalyticsClient::timeToAhaBucket(from, from.addSecs(3600)), "1h_24h");
    EXPECT_EQ(AnalyticsClient::timeToAhaBucket(from, from.addSecs(86400)), "1d_7d");
    EXPECT_EQ(AnalyticsClient::timeToAhaBucket(from, from.addSecs(604800)), "gt_7d");
}

TEST(AnalyticsVocabularyTest, ErrorCategoriesByDescription)
{
    using C = AnalyticsErrorCategory;
    const std::vector<std::pair<const char *, C>> cases = {
        { "The request TIMED OUT.", C::timeout },
        { "sqlite: chatdb_open_failed (14)", C::fullDiskAccess },
        { "Grant Full Disk access first", C::fullDiskAccess },
        { "The API key is invalid", C::missingAPIKey }, // before the invalid test
        { "Network unreachable", C::network },
        { "bad URL", C::network },
        { "could not decode the reply", C::invalidResponse },
        { "Invalid response", C::invalidResponse },
        { "disk full", C::unknown },
        { "", C::unknown },
    };
    for (const auto &[description, category] : cases)
        EXPECT_EQ(AnalyticsClient::errorCategory(QString::fromLatin1(description)), category) << description;

    // Each category's raw value is what the error_category property accepts.
    for (C category : kAllAnalyticsErrorCategories)
        EXPECT_TRUE(AnalyticsVocabulary::valueIsAllowed(
            AnalyticsValue::string(toString(category)), AnalyticsProperty::errorCategory));
    EXPECT_EQ(toString(AnalyticsFeature::birthdayTexts), "birthday_texts");
    EXPECT_EQ(analyticsLabFromString(QStringLiteral("chatterfold_deep_read")), AnalyticsLab::chatterfoldDeepRead);
    EXPECT_FALSE(analyticsLabFromString(QStringLiteral("Chatterfold")));
}
