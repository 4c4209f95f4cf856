#pragma once

#include "imessage/IMessageGroupTargetError.h"

#include <QStringList>
#include <optional>

namespace zarvo {

// The rule for the participants of a two-person group text (the user and two others).
class IMessageGroupTargetPolicy {
public:
    // The handles are trimmed and blank ones dropped; exactly two must remain
    // (WrongParticipantCount), both must have a contact key (InvalidParticipant), and the two keys
    // must differ (DuplicateParticipants). Nothing when the pair is usable.
    [[nodiscard]] static std::optional<IMessageGroupTargetError> validateTwoParticipantTarget(
        const QStringList &participantHandles);
};

} // namespace zarvo
