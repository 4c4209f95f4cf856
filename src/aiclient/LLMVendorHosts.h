#pragma once

#include "preferences/VadivozArireProvider.h"

#include <QUrl>
#include <optional>

namespace zarvo {

// The base addresses of the two vendors' APIs. They are settings of the client, not derived
// from anything else; tests point them at a loopback server. A key only ever travels over
// HTTPS, or to this machine's own loopback address.
struct LLMVendorHosts {
    QUrl anthropic { QStringLiteral("https://api.anthropic.com") };
    QUrl openAI { QStringLiteral("https://api.openai.com") };

    QUrl base(VadivozArireProvider provider) const
    {
        return provider == VadivozArireProvider::Anthropic ? anthropic : openAI;
    }

    // The base with the path (and query, when given) put in its place; none when the base is
    // neither HTTPS nor plain HTTP to a loopback address.
    [[nodiscard]] std::optional<QUrl> endpoint(
        VadivozArireProvider provider, const QString &path, const QString &query = {}) const;

    [[nodiscard]] static bool isAllowedBase(const QUrl &base);
};

} // namespace zarvo
