/*
 * Builds the analytics settings from environment variables first and the values built into the
 * program second. The host text from either source goes through the same check, and a refused one
 * gives way to the default host.
 */
#include "preferences/AnalyticsClientConfig.h"

#include "platform/BuildInfo.h"

namespace zarvo {

namespace {
QString fromStd(std::string_view text)
{
    // A string_view need not end in a zero byte, so the length is passed along.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
} // namespace

QUrl AnalyticsClientConfig::defaultHost()
{
    return QUrl(QStringLiteral("https://us.i.posthog.com"));
}

std::optional<QUrl> AnalyticsClientConfig::parseHost(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    return url;
}

AnalyticsClientConfig AnalyticsClientConfig::fromBundle(const QProcessEnvironment &environment)
{
    AnalyticsClientConfig config;
    const QString tokenVariable = QStringLiteral("POSTHOG_PROJECT_TOKEN");
    config.projectToken = environment.contains(tokenVariable) ? environment.value(tokenVariable)
                                                              : fromStd(BuildInfo::analyticsToken());
    const QString hostVariable = QStringLiteral("POSTHOG_HOST");
    // A variable that is set but empty still hides the build's value: the host then becomes the
    // default, not the build's host.
    const QString hostText = environment.contains(hostVariable) ? environment.value(hostVariable)
                                                                : fromStd(BuildInfo::analyticsHost());
    config.host = parseHost(hostText).value_or(defaultHost());
    return config;
}

} // namespace zarvo
