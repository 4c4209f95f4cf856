/*
 * Converts the cadence and approval values to and from the texts stored in the file, with the
 * parsers accepting exact spellings only.
 */
#include "automations/AutomationCadence.h"

namespace zarvo {

QString toString(AutomationCadence cadence)
{
    switch (cadence) {
    case AutomationCadence::daily:
        return QStringLiteral("daily");
    case AutomationCadence::weekly:
        return QStringLiteral("weekly");
    case AutomationCadence::biweekly:
        return QStringLiteral("biweekly");
    case AutomationCadence::monthly:
        return QStringLiteral("monthly");
    case AutomationCadence::quarterly:
        return QStringLiteral("quarterly");
    case AutomationCadence::yearly:
        return QStringLiteral("yearly");
    }
    // Reached only by a value outside the enumerators, hence the empty text.
    return {};
}

std::optional<AutomationCadence> automationCadenceFromString(const QString &raw)
{
    // Searches through toString, so the two directions cannot disagree. "Weekly" gives none
    // because case counts. A new cadence must also join kAllAutomationCadences, or its text is
    // written but not read back.
    for (const AutomationCadence cadence : kAllAutomationCadences) {
        if (toString(cadence) == raw)
            return cadence;
    }
    return std::nullopt;
}

bool isWeekly(AutomationCadence cadence)
{
    return cadence == AutomationCadence::weekly || cadence == AutomationCadence::biweekly;
}

QString toString(AutomationApprovalStatus status)
{
    return status == AutomationApprovalStatus::approved ? QStringLiteral("approved") : QStringLiteral("pending");
}

std::optional<AutomationApprovalStatus> automationApprovalStatusFromString(const QString &raw)
{
    if (raw == QLatin1String("approved"))
        return AutomationApprovalStatus::approved;
    if (raw == QLatin1String("pending"))
        return AutomationApprovalStatus::pending;
    return std::nullopt;
}

} // namespace zarvo
