/*
 * Decides whether one analytics capture may pass. sanitize drives the work and takes the entries
 * through the key-word check, the event's allowlist, the property's value domain and a scan of the
 * text, stopping at the first failure. The rules live in two places: allowlist says which
 * properties go with an event, while textDomain and isBooleanProperty say which values a property
 * takes. A new property needs an entry in both places, or captures that carry it are refused. No
 * state is kept between calls except constant tables and a per-thread pattern.
 */
#include "analytics/AnalyticsVocabulary.h"

#include "analytics/AnalyticsDraftSource.h"
#include "analytics/AnalyticsEditMagnitude.h"
#include "analytics/AnalyticsErrorCategory.h"
#include "analytics/AnalyticsFeature.h"
#include "analytics/AnalyticsLab.h"
#include "analytics/AnalyticsResult.h"
#include "analytics/AnalyticsTransportName.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>

namespace zarvo {

namespace {

using P = AnalyticsProperty;
using E = AnalyticsEvent;

// The table is built on the first call, under the language's guarantee for local statics, and is
// only read afterwards, so callers can share the reference. An empty set is a real rule: the event
// is accepted only without properties. draftSent, for example, takes transport, result, source and
// editMagnitude, and a feature beside them refuses the capture.
const std::map<AnalyticsEvent, std::set<AnalyticsProperty>> &allowlist()
{
    static const std::map<AnalyticsEvent, std::set<AnalyticsProperty>> table = {
        { E::appLaunched, {} },
        { E::appVersionSeen, {} },
        { E::onboardingCompleted, { P::experienceMode } },
        { E::transportEnabled, { P::transport } },
        { E::setupWalkthroughCompleted, {} },
        { E::setupWalkthroughSkipped, {} },
        { E::settingsOpened, {} },
        { E::telemetryEnabled, {} },
        { E::telemetryDisabled, {} },
        { E::featureViewed, { P::feature } },
        { E::fdaGranted, {} },
        { E::mcpVerified, { P::transport } },
        { E::firstAha, { P::feature, P::timeToAhaBucket } },
        { E::draftStaged, { P::transport, P::source } },
        { E::draftSent, { P::transport, P::result, P::source, P::editMagnitude } },
        { E::draftDiscarded, { P::transport, P::source } },
        { E::scheduledMessageCreated, { P::cadence, P::scheduledDelayBucket } },
        { E::labScanStarted, { P::lab } },
        { E::labScanCompleted, { P::lab, P::resultCountBucket, P::durationBucket } },
        { E::labScanFailed, { P::lab, P::errorCategory } },
        { E::chatterfoldPreviewInteraction, { P::lab, P::action } },
        { E::diagnosticsExportCreated,
            { P::includedCrashReports, P::includedLocalEvents, P::includedDaemonLogs } },
    };
    return table;
}

// Takes the texts from toString over the enum's own array, so a value added to that array joins
// the domain without a change here.
template <typename Enum, std::size_t N> QStringList rawValues(const std::array<Enum, N> &all)
{
    QStringList out;
    for (const Enum value : all)
        out.append(toString(value));
    return out;
}

const QStringList kBuckets
    = { QStringLiteral("lt_1h"), QStringLiteral("1h_24h"), QStringLiteral("1d_7d"), QStringLiteral("gt_7d") };

// The fixed texts a property accepts; none for the boolean and reserved properties.
std::optional<QStringList> textDomain(AnalyticsProperty property)
{
    switch (property) {
    case P::feature:
        return rawValues(kAllAnalyticsFeatures);
    case P::transport:
        return rawValues(kAllAnalyticsTransportNames);
    case P::source:
        return rawValues(kAllAnalyticsDraftSources);
    case P::result:
        return rawValues(kAllAnalyticsResults);
    case P::experienceMode:
        return QStringList { QStringLiteral("chatterfold_only"), QStringLiteral("full") };
    case P::cadence:
        return QStringList { QStringLiteral("one_time") };
    case P::scheduledDelayBucket:
        // Five texts in all: "past" and the four shared buckets.
        return QStringList { QStringLiteral("past") } + kBuckets;
    case P::lab:
        return rawValues(kAllAnalyticsLabs);
    case P::resultCountBucket:
        return QStringList { QStringLiteral("unknown"), QStringLiteral("0"), QStringLiteral("1_5"),
            QStringLiteral("6_20"), QStringLiteral("21_50"), QStringLiteral("51_plus") };
    case P::durationBucket:
        return QStringList { QStringLiteral("unknown"), QStringLiteral("lt_1s"), QStringLiteral("1s_5s"),
            QStringLiteral("5s_30s"), QStringLiteral("30s_2m"), QStringLiteral("gt_2m") };
    case P::errorCategory:
        return rawValues(kAllAnalyticsErrorCategories);
    case P::action:
        return QStringList { QStringLiteral("loaded"), QStringLiteral("advance"), QStringLiteral("share"),
            QStringLiteral("share_all"), QStringLiteral("toggle_window") };
    case P::timeToAhaBucket:
        return QStringList { QStringLiteral("unknown") } + kBuckets;
    case P::editMagnitude:
        return rawValues(kAllAnalyticsEditMagnitudes);
    // Also reached by a property that was added without a case here. It then has no domain, and
    // valueIsAllowed refuses its values instead of letting them through.
    default:
        return std::nullopt;
    }
}

// Kept apart from textDomain because these take a flag, not a text: the text "true" is refused for
// them.
bool isBooleanProperty(AnalyticsProperty property)
{
    return property == P::includedCrashReports || property == P::includedLocalEvents
        || property == P::includedDaemonLogs;
}

} // namespace

const std::set<AnalyticsProperty> &AnalyticsVocabulary::allowedProperties(AnalyticsEvent event)
{
    // Static because the function returns a reference, which must outlive the call. An event
    // missing from the table thus behaves like one with an empty allowlist.
    static const std::set<AnalyticsProperty> none;
    const auto found = allowlist().find(event);
    return found == allowlist().end() ? none : found->second;
}

// Matches parts of words, so "context" is forbidden because it contains "text". sanitize asks this
// before it looks at the allowlist, so a property whose key contains one of the words could not be
// sent even if an event allowed it.
bool AnalyticsVocabulary::isForbiddenKey(const QString &key)
{
    // The size must equal the number of words. A larger one would leave null entries, which act as
    // empty words, and an empty word is contained in any key.
    static const std::array<const char *, 24> words = { "message_body", "draft_text", "prompt",
        "response_text", "recipient", "contact_name", "phone", "email", "apple_id", "whatsapp_id", "chat_id",
        "message_id", "thread_id", "handle", "raw_identifier", "api_key", "access_token", "file_path",
        "calendar_event_title", "body", "text", "tip_amount", "amount_cents", "stripe_session" };
    const QString lower = key.toLower();
    for (const char *word : words) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

bool AnalyticsVocabulary::valueIsAllowed(const AnalyticsValue &value, AnalyticsProperty property)
{
    if (isBooleanProperty(property))
        return value.flag() != nullptr;
    const std::optional<QStringList> domain = textDomain(property);
    // The order matters: the domain and the text are tested for presence before either is
    // dereferenced. A flag offered for a text property has no text and is refused.
    return domain && value.text() && domain->contains(*value.text(), Qt::CaseSensitive);
}

bool AnalyticsVocabulary::looksSensitive(const QString &text)
{
    // Lower-casing lets the prefixes match in any case, such as "SK-".
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("phc_")) || lower.contains(QLatin1String("sk-"))
        || lower.contains(QLatin1Char('@')))
        return true;
    // One pattern object per thread: matching never shares state between threads.
    thread_local const QRegularExpression numberRun(
        QStringLiteral(R"(\+?\d[\d\s().-]{6,}\d)"), QRegularExpression::UseUnicodePropertiesOption);
    // The pattern needs a digit, six or more characters of the class and a closing digit.
    // "555-0100" has eight characters and matches; "555-010" has seven and does not. With the
    // Unicode option, digits of other scripts count too.
    return numberRun.match(text).hasMatch();
}

AnalyticsVocabulary::SanitizeResult AnalyticsVocabulary::sanitize(
    AnalyticsEvent event, const Properties &properties)
{
    using Kind = AnalyticsValidationError::Kind;
    const std::set<AnalyticsProperty> &allowed = allowedProperties(event);
    const QString eventName = toString(event);
    SanitizeResult result;
    // Shared exit for the four refusals. Entries ahead of the failing one are already in the
    // result, so they are cleared to keep a refused capture empty. The event name is filled in
    // only when the property is not allowed.
    const auto refuse = [&](Kind kind, const QString &key) {
        result.properties.clear();
        result.error = AnalyticsValidationError { kind,
            kind == Kind::PropertyNotAllowed ? eventName : QString(), key };
        return result;
    };
    for (const auto &[key, value] : properties) {
        if (isForbiddenKey(key))
            return refuse(Kind::ForbiddenProperty, key);
        const std::optional<AnalyticsProperty> property = analyticsPropertyFromString(key);
        // A key that names no property and a known property the event does not list give the same
        // error.
        if (!property || !allowed.contains(*property))
            return refuse(Kind::PropertyNotAllowed, key);
        if (!valueIsAllowed(value, *property))
            return refuse(Kind::InvalidValue, key);
        // Runs even after the text has matched its domain, so a sensitive-looking text added to a
        // domain would still be refused.
        if (value.text() && looksSensitive(*value.text()))
            return refuse(Kind::ForbiddenString, key);
        result.properties.emplace(key, value);
    }
    return result;
}

} // namespace zarvo
