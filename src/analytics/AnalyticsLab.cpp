/*
 * Pairs each lab with its raw text and finds a lab from such text by asking toString about the
 * entries of kAllAnalyticsLabs in turn.
 */
#include "analytics/AnalyticsLab.h"

namespace zarvo {

QString toString(AnalyticsLab value)
{
    switch (value) {
    case AnalyticsLab::textingStyle:
        return QStringLiteral("texting_style");
    case AnalyticsLab::dontGhost:
        return QStringLiteral("dont_ghost");
    case AnalyticsLab::eq:
        return QStringLiteral("eq");
    case AnalyticsLab::textingAnalytics:
        return QStringLiteral("texting_analytics");
    case AnalyticsLab::chatterfold:
        return QStringLiteral("chatterfold");
    case AnalyticsLab::chatterfoldDeepRead:
        return QStringLiteral("chatterfold_deep_read");
    case AnalyticsLab::birthdayTexts:
        return QStringLiteral("birthday_texts");
    }
    return {};
}

std::optional<AnalyticsLab> analyticsLabFromString(const QString &raw)
{
    // A lab absent from this array still converts to text but cannot be read back. Whole strings
    // are compared, so "chatterfold" never matches chatterfoldDeepRead.
    for (const AnalyticsLab value : kAllAnalyticsLabs) {
        if (toString(value) == raw)
            return value;
    }
    return std::nullopt;
}

} // namespace zarvo
