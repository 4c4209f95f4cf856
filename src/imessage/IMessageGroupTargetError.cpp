/*
 * Maps each kind of error to its fixed sentence; the switch has no default, and the empty string
 * is left for a value outside the enumerators.
 */
#include "imessage/IMessageGroupTargetError.h"

namespace zarvo {

QString IMessageGroupTargetError::description() const
{
    switch (kind) {
    case Kind::WrongParticipantCount:
        return QStringLiteral("Babysitter group texts must include exactly one babysitter and one partner.");
    case Kind::DuplicateParticipants:
        return QStringLiteral("Babysitter and partner must be different contacts.");
    case Kind::InvalidParticipant:
        return QStringLiteral("Every group participant needs a usable Messages handle.");
    }
    return {};
}

} // namespace zarvo
