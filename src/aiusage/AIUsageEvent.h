#pragma once

#include "aiusage/AICostBasis.h"
#include "aiusage/AIUsageStatus.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace zarvo {

// One language-model call, or one call the budget gate refused. Metadata only: no prompt,
// reply or message text is ever kept.
struct AIUsageEvent {
    QString id; // upper-case UUID text, 36 characters
    QString timestamp; // ISO-8601 in UTC with milliseconds, e.g. 2026-03-01T09:15:00.250Z
    QString lab; // an AILab raw value; any other text is kept as read and counts nowhere
    QString provider; // "openai" or "anthropic"
    QString modelID;
    std::optional<qint64> inputTokens;
    std::optional<qint64> outputTokens;
    std::optional<double> costUSD;
    AICostBasis costBasis = AICostBasis::Estimated;
    AIUsageStatus status = AIUsageStatus::Ok;
    std::optional<QString> runID;

    bool operator==(const AIUsageEvent &) const = default;

    // The time stamp with or without fractional seconds; none when it is neither.
    [[nodiscard]] std::optional<QDateTime> date() const;

    // A fresh event id in the stored form.
    [[nodiscard]] static QString newID();
};

} // namespace zarvo
