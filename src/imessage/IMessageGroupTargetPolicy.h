#pragma once

#include "imessage/IMessageGroupResolving.h"
#include "imessage/IMessageGroupTargetError.h"
#include "models/BabysitterProfile.h"
#include "models/IMessageGroupDraftTarget.h"

#include <QStringList>
#include <optional>
#include <variant>

namespace zarvo {

// The rule for the participants of a two-person group text (the user and two others).
class IMessageGroupTargetPolicy {
public:
    // The handles are trimmed and blank ones dropped; exactly two must remain
    // (WrongParticipantCount), both must have a contact key (InvalidParticipant), and the two keys
    // must differ (DuplicateParticipants). Nothing when the pair is usable.
    [[nodiscard]] static std::optional<IMessageGroupTargetError> validateTwoParticipantTarget(
        const QStringList &participantHandles);

    // The group text to one sitter and the partner: the sitter's chosen handle when it is not
    // empty (else the contact's best handle) and the partner's best handle, both trimmed and
    // validated as above, with the existing chat of exactly these two when the resolver finds
    // one. The names are the contacts' names as saved.
    [[nodiscard]] static std::variant<IMessageGroupDraftTarget, IMessageGroupTargetError> makeTarget(
        const BabysitterProfile &sitter, const BabysitterContactSnapshot &partner,
        const IMessageGroupResolving &resolver);
};

} // namespace zarvo
