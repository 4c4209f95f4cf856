#pragma once

#include "labs/dontghost/DontGhostKind.h"
#include "models/Platform.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

struct DontGhostSuggestion;

// One row of the cache file: a published suggestion without its transcript and status line.
struct DontGhostCachedSuggestion {
    qint64 threadID = 0;
    std::optional<Platform> platform; // absent: iMessage
    QString displayName;
    QString handle;
    QString lastInboundKey; // date text
    QString lastMessageKey;
    std::optional<DontGhostKind> kind; // absent: owed reply
    QString reason;
    double confidence = 0;
    QString draftText;
    QString cachedAt;

    bool operator==(const DontGhostCachedSuggestion &) const = default;

    [[nodiscard]] Platform effectivePlatform() const { return platform.value_or(Platform::IMessage); }
    [[nodiscard]] DontGhostKind effectiveKind() const { return kind.value_or(DontGhostKind::OwedReply); }
    [[nodiscard]] QString id() const;

    [[nodiscard]] static DontGhostCachedSuggestion from(const DontGhostSuggestion &suggestion, const QString &cachedAt);
    // Every required key with its type; none otherwise.
    [[nodiscard]] static std::optional<DontGhostCachedSuggestion> fromJson(const nlohmann::json &json);
    // camelCase keys in field order.
    [[nodiscard]] nlohmann::ordered_json toJson() const;
};

} // namespace zarvo
