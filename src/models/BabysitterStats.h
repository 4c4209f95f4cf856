#pragma once

#include "models/BabysitterOutcomeRecord.h"

#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// One sitter's running statistics: counters that only grow, the latest response times and the
// latest outcome records.
struct BabysitterStats {
    static constexpr int kMaxResponseTimes = 50;

    qint64 asksSent = 0;
    qint64 accepts = 0;
    qint64 declines = 0;
    qint64 timeouts = 0;
    qint64 cancellations = 0;
    // Oldest first, at most 50.
    QList<double> responseTimesSeconds;
    std::optional<QString> lastAskedAt;
    std::optional<QString> lastAcceptedAt;
    // Newest first.
    QList<BabysitterOutcomeRecord> recentOutcomes;

    // Counts the record by its outcome and puts it first among the recent outcomes, keeping at
    // most maxRecent of them. A record given twice counts twice.
    void record(const BabysitterOutcomeRecord &record, int maxRecent);
    // Keeps a response time that is present, a number and not negative; at most the last 50.
    void appendResponseTime(std::optional<double> seconds);
    // The median of the response times; none without any.
    [[nodiscard]] std::optional<double> medianResponseSeconds() const;

    friend bool operator==(const BabysitterStats &, const BabysitterStats &) = default;
};

} // namespace zarvo
