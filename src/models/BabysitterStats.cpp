/*
 * Folds outcome records one at a time into a sitter's counters, response times and recent list,
 * and derives the median reply time on demand. Accepted and declined records alone contribute
 * response times.
 */
#include "models/BabysitterStats.h"

#include <algorithm>
#include <cmath>

namespace zarvo {

void BabysitterStats::record(const BabysitterOutcomeRecord &record, int maxRecent)
{
    switch (record.outcome) {
    case BabysitterOutcome::asked:
        ++asksSent;
        lastAskedAt = record.askedAt.value_or(record.recordedAt);
        break;
    case BabysitterOutcome::accepted:
        ++accepts;
        lastAcceptedAt = record.resolvedAt.value_or(record.recordedAt);
        appendResponseTime(record.responseSeconds);
        break;
    case BabysitterOutcome::declined:
        ++declines;
        appendResponseTime(record.responseSeconds);
        break;
    case BabysitterOutcome::timedOut:
        ++timeouts;
        break;
    case BabysitterOutcome::cancelled:
        ++cancellations;
        break;
    // No counter changes, yet the record still joins the recent outcomes below.
    case BabysitterOutcome::needsUser:
        break;
    }
    recentOutcomes.prepend(record);
    // A negative maxRecent acts as 0, which leaves the list empty.
    if (recentOutcomes.size() > std::max(0, maxRecent))
        recentOutcomes.resize(std::max(0, maxRecent));
}

void BabysitterStats::appendResponseTime(std::optional<double> seconds)
{
    // NaN needs its own test because NaN < 0 is false, and a NaN in the list would break the
    // ordering std::sort relies on.
    if (!seconds || std::isnan(*seconds) || *seconds < 0)
        return;
    responseTimesSeconds.append(*seconds);
    if (responseTimesSeconds.size() > kMaxResponseTimes)
        responseTimesSeconds.remove(0, responseTimesSeconds.size() - kMaxResponseTimes);
}

std::optional<double> BabysitterStats::medianResponseSeconds() const
{
    if (responseTimesSeconds.isEmpty())
        return std::nullopt;
    // Sorts a copy, since trimming to the last 50 depends on arrival order.
    QList<double> sorted = responseTimesSeconds;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype n = sorted.size();
    if (n % 2 == 1)
        return sorted[n / 2];
    // For 10, 20, 40, 60, n is 4 and the elements at 1 and 2 give 30.
    return (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

} // namespace zarvo
