#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

class EngineReplyReader;

// What the engine knows of one watched person.
struct KeepTabsStatusRow {
    QString canon;
    // The row id of the person's iMessage conversation: the key of its priority flag.
    std::optional<qint64> threadId;
    std::optional<qint64> lastTextedDays;
    std::optional<qint64> lastCallDays;

    bool operator==(const KeepTabsStatusRow &) const = default;
    [[nodiscard]] static KeepTabsStatusRow fromJson(const nlohmann::json &json, EngineReplyReader &reader);
};

// The engine's reply to "--keep-tabs-status".
struct KeepTabsStatusResult {
    bool signalsAvailable = false;
    qint64 count = 0;
    QList<KeepTabsStatusRow> statuses;

    bool operator==(const KeepTabsStatusResult &) const = default;
    [[nodiscard]] static KeepTabsStatusResult fromJson(const nlohmann::json &json, EngineReplyReader &reader);
};

} // namespace zarvo
