/*
 * Converts product areas to raw text and back, the parser reusing toString for each listed feature
 * so that the two directions cannot disagree on a spelling.
 */
#include "analytics/AnalyticsFeature.h"

namespace zarvo {

// Six of these texts, from "texting_style" to "birthday_texts", are also produced for
// AnalyticsLab, so the text alone does not tell which enum it came from.
QString toString(AnalyticsFeature value)
{
    switch (value) {
    case AnalyticsFeature::messages:
        return QStringLiteral("messages");
    case AnalyticsFeature::automations:
        return QStringLiteral("automations");
    case AnalyticsFeature::settings:
        return QStringLiteral("settings");
    case AnalyticsFeature::textingStyle:
        return QStringLiteral("texting_style");
    case AnalyticsFeature::dontGhost:
        return QStringLiteral("dont_ghost");
    case AnalyticsFeature::eq:
        return QStringLiteral("eq");
    case AnalyticsFeature::textingAnalytics:
        return QStringLiteral("texting_analytics");
    case AnalyticsFeature::chatterfold:
        return QStringLiteral("chatterfold");
    case AnalyticsFeature::birthdayTexts:
        return QStringLiteral("birthday_texts");
    }
    return {};
}

std::optional<AnalyticsFeature> analyticsFeatureFromString(const QString &raw)
{
    for (const AnalyticsFeature value : kAllAnalyticsFeatures) {
        if (toString(value) == raw)
            return value;
    }
    // "chatterfold_deep_read" gives nullopt, being a lab's text and not a feature's.
    return std::nullopt;
}

} // namespace zarvo
