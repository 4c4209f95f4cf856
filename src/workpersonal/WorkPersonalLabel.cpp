/*
 * Maps labels to their raw words and back, with toString as the single source of the words. The
 * strict reader searches the label list through it, and the lenient reader falls back on the
 * strict one.
 */
#include "workpersonal/WorkPersonalLabel.h"

namespace zarvo {

QString toString(WorkPersonalLabel label)
{
    switch (label) {
    case WorkPersonalLabel::Work:
        return QStringLiteral("work");
    case WorkPersonalLabel::Personal:
        return QStringLiteral("personal");
    case WorkPersonalLabel::Both:
        return QStringLiteral("both");
    case WorkPersonalLabel::Neither:
        return QStringLiteral("neither");
    case WorkPersonalLabel::Business:
        return QStringLiteral("business");
    case WorkPersonalLabel::Spam:
        return QStringLiteral("spam");
    case WorkPersonalLabel::Unknown:
        return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enumeration.
    return QStringLiteral("unknown");
}

std::optional<WorkPersonalLabel> workPersonalLabelFromString(const QString &raw)
{
    // A label left out of this list could be written but not read back.
    for (WorkPersonalLabel label : kAllWorkPersonalLabels) {
        if (toString(label) == raw)
            return label;
    }
    return std::nullopt;
}

WorkPersonalLabel decodeStoredWorkPersonalLabel(const QString &raw)
{
    if (raw == QLatin1String("spam_business"))
        return WorkPersonalLabel::Business;
    return workPersonalLabelFromString(raw).value_or(WorkPersonalLabel::Unknown);
}

} // namespace zarvo
