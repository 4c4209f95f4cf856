#pragma once

#include <QHashFunctions>
#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// How far back the conversation list reaches.
enum class MessageLookback { ThreeDays, SevenDays, ThirtyDays, NinetyDays, AllTime };

inline constexpr std::array<MessageLookback, 5> kAllMessageLookbacks { MessageLookback::ThreeDays,
    MessageLookback::SevenDays, MessageLookback::ThirtyDays, MessageLookback::NinetyDays,
    MessageLookback::AllTime };

// "threeDays", "sevenDays", "thirtyDays", "ninetyDays", "allTime".
QString toString(MessageLookback lookback);

// Exactly one of the five raw texts (letter case counts); anything else is none.
std::optional<MessageLookback> messageLookbackFromString(const QString &raw);

// The reach in seconds; none for all time.
std::optional<qint64> reachSeconds(MessageLookback lookback);

// The hash of the raw text.
size_t qHash(MessageLookback lookback, size_t seed = 0);

} // namespace zarvo
