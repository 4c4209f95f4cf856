#pragma once

#include "core/LocalCalendar.h"
#include "labs/deepread/DeepReadRawMessage.h"
#include "labs/deepread/DeepReadStats.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <optional>

namespace zarvo {

// Reduces the raw messages of one scan to the statistics the model sees: the user's outbound
// style overall, in weekday work hours (Monday to Friday, 09:00 to 17:59) and off hours; reply
// latencies and hanging threads; and an evenly spread sample of at most 120 metadata records
// under positional pseudonyms. Pure.
namespace DeepReadAggregator {

inline constexpr int kMaxSample = 120;
inline constexpr int kLongestReplyMinutes = 10080; // seven days
inline constexpr int kOver24hMinutes = 1440;
inline constexpr double kHangingDays = 3.0;

// Messages in any order; weekdays and hours are read in `calendar`.
[[nodiscard]] DeepReadStats aggregate(const QList<DeepReadRawMessage> &messages, const QDateTime &now,
    const LocalCalendar &calendar, int windowDays);

// The style of a list of messages; every field 0 for an empty list.
[[nodiscard]] DeepReadStats::Style style(const QList<DeepReadRawMessage> &messages);

// The element at index round(p × (count − 1)), halves away from zero; none for an empty list.
[[nodiscard]] std::optional<int> percentile(const QList<int> &ascending, double p);

// The indexes kept of `count` time-ordered candidates: all of them up to 120, else 120 evenly
// spread ones, the first and the last included.
[[nodiscard]] QList<qsizetype> sampleIndexes(qsizetype count);

} // namespace DeepReadAggregator
} // namespace zarvo
