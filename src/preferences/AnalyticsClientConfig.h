#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>
#include <optional>

namespace zarvo {

// The product-analytics configuration: the project token (possibly empty) and the service's
// address. Only what the feature flags need; the analytics client itself builds on this value.
struct AnalyticsClientConfig {
    QString projectToken;
    QUrl host;

    // The analytics service's own endpoint, used when nothing valid is configured.
    static QUrl defaultHost();

    // POSTHOG_PROJECT_TOKEN when it is set (even empty), else the build's analytics token, else
    // empty. POSTHOG_HOST when set, else the build's analytics host, else the default; a text
    // that is no absolute http(s) address with a host also gives the default. Never fails.
    static AnalyticsClientConfig fromBundle(const QProcessEnvironment &environment);

    // An absolute http or https address with a host; nothing otherwise.
    static std::optional<QUrl> parseHost(const QString &text);

    friend bool operator==(const AnalyticsClientConfig &, const AnalyticsClientConfig &) = default;
};

} // namespace zarvo
