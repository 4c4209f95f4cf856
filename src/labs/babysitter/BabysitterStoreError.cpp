/*
 * Maps each kind of refusal to one fixed sentence, except unsafeGroupTarget, whose wording travels
 * in the error's own text field.
 */
#include "labs/babysitter/BabysitterStoreError.h"

namespace zarvo {

QString BabysitterStoreError::description() const
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // out a new Kind that has no sentence yet.
    switch (kind) {
    case Kind::unsafeGroupTarget:
        return text;
    case Kind::missingHandle:
        return QStringLiteral("Choose a contact with a phone number or email.");
    case Kind::invalidHandle:
        return QStringLiteral("That contact handle cannot be used for Messages.");
    case Kind::duplicateContact:
        return QStringLiteral("That babysitter is already in your roster.");
    case Kind::profileNotFound:
        return QStringLiteral("Babysitter not found.");
    case Kind::activeRequestExists:
        return QStringLiteral("Finish or cancel the current request before starting another.");
    case Kind::invalidDateRange:
        return QStringLiteral("End time must be after start time.");
    case Kind::noActiveSitters:
        return QStringLiteral("Choose at least one active babysitter.");
    case Kind::partnerMatchesSitter:
        return QStringLiteral("Partner and babysitter must be different contacts.");
    case Kind::requestNotFound:
        return QStringLiteral("Request not found.");
    case Kind::outreachNotFound:
        return QStringLiteral("Outreach not found.");
    case Kind::noRemainingSitters:
        return QStringLiteral("No remaining babysitters in this request.");
    }
    // Reached only if kind holds a value outside the enumerators; the result is then a null
    // QString, which a caller would show as blank.
    return {};
}

} // namespace zarvo
