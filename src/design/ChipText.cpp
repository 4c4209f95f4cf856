/*
 * Builds the wording shown and spoken for count and priority chips. The text overload of
 * countLabel() maps its tone to the enum and hands over to the enum overload, while both priority
 * texts start from levelName(), whose empty result is their signal for a level without a chip
 * text.
 */
#include "design/ChipText.h"

namespace zarvo {

QString ChipText::countLabel(int count, CountChipTone tone)
{
    // Draft leaves the switch for the shared return below. Only drafts need a singular: 1 gives "1
    // draft", 0 gives "0 drafts".
    switch (tone) {
    case CountChipTone::Scheduled:
        return QStringLiteral("%1 scheduled").arg(count);
    case CountChipTone::Sent:
        return QStringLiteral("%1 sent").arg(count);
    case CountChipTone::Draft:
        break;
    }
    return count == 1 ? QStringLiteral("1 draft") : QStringLiteral("%1 drafts").arg(count);
}

QString ChipText::countLabel(int count, const QString &tone)
{
    // The match is case-sensitive, so "Sent" ends as draft.
    if (tone == QLatin1String("scheduled"))
        return countLabel(count, CountChipTone::Scheduled);
    if (tone == QLatin1String("sent"))
        return countLabel(count, CountChipTone::Sent);
    return countLabel(count, CountChipTone::Draft);
}

QString ChipText::levelName(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral("Urgent");
    case 2:
        return QStringLiteral("High");
    case 3:
        return QStringLiteral("Elevated");
    default:
        return {};
    }
}

QString ChipText::priorityHelp(int level, const QString &reason)
{
    const QString name = levelName(level);
    if (name.isEmpty())
        return {};
    return reason.isEmpty() ? name + QStringLiteral(" priority")
                            : name + QStringLiteral(" priority: ") + reason;
}

QString ChipText::priorityAccessibleName(int level)
{
    const QString name = levelName(level);
    return name.isEmpty() ? QString() : QStringLiteral("Priority: ") + name;
}

} // namespace zarvo
