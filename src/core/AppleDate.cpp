#include "core/AppleDate.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zarvo::AppleDate {

namespace {

qint64 saturatingTruncate(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value); // truncates toward zero
}

} // namespace

double toUnixSeconds(qint64 raw)
{
    // Magnitude in unsigned arithmetic, so that the most negative value has one too.
    const std::uint64_t magnitude = raw < 0 ? std::uint64_t(0) - std::uint64_t(raw) : std::uint64_t(raw);
    const double value = static_cast<double>(raw);
    if (magnitude <= 100000000ULL)
        return value;
    if (magnitude <= 10000000000000ULL)
        return value + kSecondsFrom1970To2001;
    return value / 1000000000.0 + kSecondsFrom1970To2001;
}

QDateTime toDateTime(qint64 raw)
{
    const double ms = std::floor(toUnixSeconds(raw) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(saturatingTruncate(ms), Qt::UTC);
}

qint64 chatDbCursor(double unixSeconds)
{
    return saturatingTruncate((unixSeconds - kSecondsFrom1970To2001) * 1000000000.0);
}

qint64 millisecondsCursor(double unixSeconds)
{
    return saturatingTruncate(unixSeconds * 1000.0);
}

} // namespace zarvo::AppleDate
