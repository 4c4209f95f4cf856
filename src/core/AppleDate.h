#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace zarvo {

// Dates in the Messages database come in three units, told apart by magnitude: seconds since
// 1970 (up to 10^8), seconds since 2001 (up to 10^13) and nanoseconds since 2001 (above).
namespace AppleDate {

inline constexpr double kSecondsFrom1970To2001 = 978307200.0;

// Seconds since 1970-01-01 UTC that a raw chat.db date stands for; negative values follow the
// same table and stay negative. The most negative 64-bit value counts as nanoseconds.
[[nodiscard]] double toUnixSeconds(qint64 raw);
// The same, as a UTC date-time to the millisecond (rounded toward the past).
[[nodiscard]] QDateTime toDateTime(qint64 raw);

// A paging cursor for chat.db: nanoseconds since 2001, truncated toward zero; saturates at
// the 64-bit range instead of overflowing.
[[nodiscard]] qint64 chatDbCursor(double unixSeconds);
// A paging cursor for the WhatsApp cache: milliseconds since 1970, truncated, saturating.
[[nodiscard]] qint64 millisecondsCursor(double unixSeconds);

} // namespace AppleDate
} // namespace zarvo
