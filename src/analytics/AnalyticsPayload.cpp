/*
 * Turns a captured event into the JSON object that is queued and later sent. The vocabulary check
 * runs first, and a refusal ends the build with no value. Accepted properties are then copied in,
 * and the client's own keys are written last, so those hold the client's values whatever was
 * copied before. App details arrive as an AppInfo, so a caller can work them out once and reuse
 * them for many events.
 */
#include "analytics/AnalyticsPayload.h"

#include "core/IsoDate.h"
#include "platform/BuildInfo.h"

#include <QSysInfo>
#include <QUuid>

namespace zarvo::AnalyticsPayload {

namespace {

QString fromStd(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

nlohmann::json plain(const AnalyticsValue &value)
{
    // Only text needs a conversion: nlohmann::json does not take a QString, so it goes through a
    // UTF-8 std::string. Integers, booleans and doubles keep their own JSON types.
    return std::visit(
        [](const auto &payload) -> nlohmann::json {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, QString>)
                return payload.toStdString();
            else
                return payload;
        },
        value.payload());
}

} // namespace

AppInfo AppInfo::current()
{
    AppInfo info;
    const QString version = fromStd(BuildInfo::shortVersion());
    info.appVersion = version.isEmpty() ? QStringLiteral("dev") : version;
    if (BuildInfo::buildShaKnown() && !BuildInfo::buildSha().empty())
        info.build = fromStd(BuildInfo::buildSha());
    else if (!BuildInfo::buildNumber().empty())
        info.build = fromStd(BuildInfo::buildNumber());
    else
        info.build = QStringLiteral("unknown");
    info.osVersion = QSysInfo::prettyProductName();
    return info;
}

std::optional<nlohmann::json> build(AnalyticsEvent event, const AnalyticsVocabulary::Properties &properties,
    const QString &distinctID, const QDateTime &now, const AppInfo &app)
{
    const AnalyticsVocabulary::SanitizeResult checked = AnalyticsVocabulary::sanitize(event, properties);
    if (!checked.ok())
        return std::nullopt;
    nlohmann::json props = nlohmann::json::object();
    for (const auto &[key, value] : checked.properties)
        props[key.toStdString()] = plain(value);
    props["analytics_schema_version"] = 1;
    props["app_platform"] = kPlatform;
    props["app_version"] = app.appVersion.toStdString();
    props["build"] = app.build.toStdString();
    props["os_version"] = app.osVersion.toStdString();
    props["$process_person_profile"] = false;
    props["distinct_id"] = distinctID.toStdString();
    // A new id for each build keeps two captures of the same event apart. The queue file finds
    // events by this key when an accepted batch is removed.
    props["$insert_id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();

    nlohmann::json payload = nlohmann::json::object();
    payload["event"] = toString(event).toStdString();
    payload["properties"] = std::move(props);
    payload["timestamp"] = IsoDate::format(now, IsoDate::Precision::Seconds).toStdString();
    return payload;
}

} // namespace zarvo::AnalyticsPayload
