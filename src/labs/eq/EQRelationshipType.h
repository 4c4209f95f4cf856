#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// Who the person is to the user; the raw value is the picker's label.
enum class EQRelationshipType {
    CloseFriend, // "Close friend"
    Friend, // "Friend"
    RomanticPartner, // "Romantic partner"
    SpousePartner, // "Spouse / partner"
    Family, // "Family"
    Parent, // "Parent"
    Sibling, // "Sibling"
    Coworker, // "Coworker"
    Acquaintance, // "Acquaintance"
    Other, // "Other": the user's own words
};

inline constexpr std::array<EQRelationshipType, 10> kAllEQRelationshipTypes { EQRelationshipType::CloseFriend,
    EQRelationshipType::Friend, EQRelationshipType::RomanticPartner, EQRelationshipType::SpousePartner,
    EQRelationshipType::Family, EQRelationshipType::Parent, EQRelationshipType::Sibling, EQRelationshipType::Coworker,
    EQRelationshipType::Acquaintance, EQRelationshipType::Other };

[[nodiscard]] QString toString(EQRelationshipType type);
// The raw value exactly; anything else is none.
[[nodiscard]] std::optional<EQRelationshipType> eqRelationshipTypeFromString(const QString &raw);

} // namespace zarvo
