/*
 * Maps each question category to its title and its symbol name, and a title back to its category.
 * The way back compares with the output of `toString`, so the titles are written in one place, and
 * rewording one also changes which text is recognised.
 */
#include "labs/eq/EQPresetCategory.h"

namespace zarvo {

QString toString(EQPresetCategory category)
{
    switch (category) {
    case EQPresetCategory::Connection:
        return QStringLiteral("Connection");
    case EQPresetCategory::ConflictRepair:
        return QStringLiteral("Conflict & Repair");
    case EQPresetCategory::Support:
        return QStringLiteral("Support");
    case EQPresetCategory::Boundaries:
        return QStringLiteral("Boundaries");
    case EQPresetCategory::Celebration:
        return QStringLiteral("Celebration & Play");
    case EQPresetCategory::Growth:
        return QStringLiteral("Growth");
    }
    // Reached only by a value outside the enumerators. With no `default` in the switch, compilers
    // can warn when a new category has no case.
    return QStringLiteral("Connection");
}

std::optional<EQPresetCategory> eqPresetCategoryFromString(const QString &raw)
{
    // A category left out of this array would have a title but could not be found by it.
    for (const EQPresetCategory category : kAllEQPresetCategories)
        if (toString(category) == raw)
            return category;
    return std::nullopt;
}

QString symbolName(EQPresetCategory category)
{
    switch (category) {
    case EQPresetCategory::Connection:
        return QStringLiteral("person.2");
    case EQPresetCategory::ConflictRepair:
        return QStringLiteral("arrow.triangle.2.circlepath");
    case EQPresetCategory::Support:
        return QStringLiteral("heart");
    case EQPresetCategory::Boundaries:
        return QStringLiteral("shield");
    case EQPresetCategory::Celebration:
        return QStringLiteral("party.popper");
    case EQPresetCategory::Growth:
        return QStringLiteral("leaf");
    }
    return QStringLiteral("person.2");
}

} // namespace zarvo
