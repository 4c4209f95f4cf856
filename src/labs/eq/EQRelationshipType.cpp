/*
 * Maps each relationship type to its label and a label back to its type. The reverse lookup runs
 * the types through `toString`, so the two directions cannot drift apart, but a label stored
 * earlier is no longer recognised once its wording changes.
 */
#include "labs/eq/EQRelationshipType.h"

namespace zarvo {

QString toString(EQRelationshipType type)
{
    switch (type) {
    case EQRelationshipType::CloseFriend:
        return QStringLiteral("Close friend");
    case EQRelationshipType::Friend:
        return QStringLiteral("Friend");
    case EQRelationshipType::RomanticPartner:
        return QStringLiteral("Romantic partner");
    case EQRelationshipType::SpousePartner:
        return QStringLiteral("Spouse / partner");
    case EQRelationshipType::Family:
        return QStringLiteral("Family");
    case EQRelationshipType::Parent:
        return QStringLiteral("Parent");
    case EQRelationshipType::Sibling:
        return QStringLiteral("Sibling");
    case EQRelationshipType::Coworker:
        return QStringLiteral("Coworker");
    case EQRelationshipType::Acquaintance:
        return QStringLiteral("Acquaintance");
    case EQRelationshipType::Other:
        return QStringLiteral("Other");
    }
    // Only a value outside the enumerators gets here; it reads as "Other".
    return QStringLiteral("Other");
}

std::optional<EQRelationshipType> eqRelationshipTypeFromString(const QString &raw)
{
    // Matching is case-sensitive and untrimmed: "Friend" is found, "friend" is not.
    for (const EQRelationshipType type : kAllEQRelationshipTypes)
        if (toString(type) == raw)
            return type;
    return std::nullopt;
}

} // namespace zarvo
