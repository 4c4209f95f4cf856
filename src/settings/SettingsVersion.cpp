/*
 * Gathers the values this build was configured with and words them for the version footer. Fields
 * left unset in current() make the wording functions use their fallbacks.
 */
#include "settings/SettingsVersion.h"

#include "platform/BuildInfo.h"

namespace zarvo {

namespace {
QString fromView(std::string_view value)
{
    // A string view need not end in a null character, so the length goes along with the pointer.
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}
} // namespace

SettingsBuildValues SettingsBuildValues::current()
{
    SettingsBuildValues values;
    if (!BuildInfo::shortVersion().empty())
        values.shortVersion = fromView(BuildInfo::shortVersion());
    if (BuildInfo::buildShaKnown())
        values.buildSha = fromView(BuildInfo::buildSha());
    if (!BuildInfo::buildNumber().empty())
        values.bundleVersion = fromView(BuildInfo::buildNumber());
    return values;
}

namespace SettingsVersion {

QString appVersion(const SettingsBuildValues &values)
{
    return values.shortVersion.value_or(QStringLiteral("dev"));
}

QString buildStamp(const SettingsBuildValues &values)
{
    QString identifier = QStringLiteral("\u2014");
    // Being present decides, not being non-empty: an empty commit still wins over the build
    // number. Commit "abc" with time "10:00" gives "build abc · 10:00"; no values at all give
    // "build —".
    if (values.buildSha)
        identifier = *values.buildSha;
    else if (values.bundleVersion)
        identifier = *values.bundleVersion;
    QString stamp = QStringLiteral("build ") + identifier;
    if (values.buildTime && !values.buildTime->isEmpty())
        stamp += QStringLiteral(" \u00b7 ") + *values.buildTime;
    return stamp;
}

QString copyright()
{
    return QStringLiteral("\u00a9 2026 Zarvo. All rights reserved.");
}

} // namespace SettingsVersion

} // namespace zarvo
