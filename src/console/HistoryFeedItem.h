#pragma once

#include "models/Platform.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// The colour role of a History row's icon.
enum class HistoryTint { blue, green, amber, neutral };

[[nodiscard]] QString toString(HistoryTint tint);

// One row of the History feed: a sent draft, a send audit record or an MCP tool call.
struct HistoryFeedItem {
    enum class Kind { sentMessage, sendAudit, mcpActivity };

    QString id;
    Kind kind = Kind::sentMessage;
    QDateTime date; // when it happened; the sort key
    QString title;
    QString detail;
    std::optional<QString> preview;
    std::optional<Platform> platform;
    std::optional<QString> activityTransport; // MCP rows: the raw transport word
    std::optional<QString> activityTool; // MCP rows: the raw tool name
    QString systemImage;
    HistoryTint tint = HistoryTint::neutral;

    bool operator==(const HistoryFeedItem &) const = default;
};

// "sentMessage", "sendAudit", "mcpActivity".
[[nodiscard]] QString toString(HistoryFeedItem::Kind kind);
[[nodiscard]] std::optional<HistoryFeedItem::Kind> historyFeedKindFromString(const QString &raw);

} // namespace zarvo
