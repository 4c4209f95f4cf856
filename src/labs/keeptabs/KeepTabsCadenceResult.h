/*
 * Plain value types for the engine's cadence reply: a result holds a list of rows. Both are built
 * by a static fromJson() from parsed JSON and a reader, and compare field by field.
 */
#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

class EngineReplyReader;

// The cadence the engine proposes for one contact.
struct KeepTabsCadenceRow {
    QString canon;
    qint64 suggestedFrequencyDays = 0;
    // Optional, so that an absent day count stays distinct from zero days.
    std::optional<qint64> lastContactedDays;

    bool operator==(const KeepTabsCadenceRow &) const = default;
    [[nodiscard]] static KeepTabsCadenceRow fromJson(const nlohmann::json &json, EngineReplyReader &reader);
};

// The engine's reply to "--keep-tabs-cadence".
struct KeepTabsCadenceResult {
    bool signalsAvailable = false;
    qint64 count = 0;
    QList<KeepTabsCadenceRow> cadences;

    bool operator==(const KeepTabsCadenceResult &) const = default;
    [[nodiscard]] static KeepTabsCadenceResult fromJson(const nlohmann::json &json, EngineReplyReader &reader);
};

} // namespace zarvo
