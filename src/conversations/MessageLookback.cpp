/*
 * Maps the lookback choices to raw texts and to seconds, with the text as the common base of
 * parsing and hashing.
 */
#include "conversations/MessageLookback.h"

namespace zarvo {

QString toString(MessageLookback lookback)
{
    switch (lookback) {
    case MessageLookback::ThreeDays:
        return QStringLiteral("threeDays");
    case MessageLookback::SevenDays:
        return QStringLiteral("sevenDays");
    case MessageLookback::ThirtyDays:
        return QStringLiteral("thirtyDays");
    case MessageLookback::NinetyDays:
        return QStringLiteral("ninetyDays");
    case MessageLookback::AllTime:
        return QStringLiteral("allTime");
    }
    // Reached by a value outside the enumerators, which reads as all time.
    return QStringLiteral("allTime");
}

std::optional<MessageLookback> messageLookbackFromString(const QString &raw)
{
    for (MessageLookback lookback : kAllMessageLookbacks) {
        // Comparing with toString() keeps both directions in step: a new choice needs its text
        // there and a place in kAllMessageLookbacks.
        if (raw == toString(lookback))
            return lookback;
    }
    return std::nullopt;
}

std::optional<qint64> reachSeconds(MessageLookback lookback)
{
    constexpr qint64 day = 86400;
    switch (lookback) {
    case MessageLookback::ThreeDays:
        return 3 * day;
    case MessageLookback::SevenDays:
        return 7 * day;
    case MessageLookback::ThirtyDays:
        return 30 * day;
    case MessageLookback::NinetyDays:
        return 90 * day;
    case MessageLookback::AllTime:
        return std::nullopt;
    }
    return std::nullopt;
}

size_t qHash(MessageLookback lookback, size_t seed)
{
    // Equal values have equal texts, so they hash alike under one seed.
    return qHash(toString(lookback), seed);
}

} // namespace zarvo
