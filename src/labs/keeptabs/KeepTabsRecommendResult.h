#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

class EngineReplyReader;

// One person the engine proposes for the watchlist.
struct KeepTabsRecommendation {
    QString name;
    std::optional<QString> bestHandle;
    qint64 outCount = 0;
    qint64 callCount = 0;
    std::optional<qint64> lastTextedDays;
    std::optional<qint64> lastCallDays;
    qint64 suggestedFrequencyDays = 0;
    QString why;

    // The best handle (empty when absent), "|" and the name.
    [[nodiscard]] QString id() const { return bestHandle.value_or(QString()) + QLatin1Char('|') + name; }

    bool operator==(const KeepTabsRecommendation &) const = default;
    [[nodiscard]] static KeepTabsRecommendation fromJson(const nlohmann::json &json, EngineReplyReader &reader);
};

// The engine's reply to "--keep-tabs-recommend".
struct KeepTabsRecommendResult {
    bool contactsAvailable = false;
    bool signalsAvailable = false;
    qint64 count = 0;
    QList<KeepTabsRecommendation> recommendations;

    bool operator==(const KeepTabsRecommendResult &) const = default;
    [[nodiscard]] static KeepTabsRecommendResult fromJson(const nlohmann::json &json, EngineReplyReader &reader);
};

} // namespace zarvo
