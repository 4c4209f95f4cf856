#pragma once

#include <QString>

namespace zarvo {

// Why a pair of handles cannot be the participants of a two-person group text. description()
// is the sentence shown to the user.
struct IMessageGroupTargetError {
    enum class Kind {
        WrongParticipantCount,
        DuplicateParticipants,
        InvalidParticipant,
    };

    Kind kind = Kind::WrongParticipantCount;

    [[nodiscard]] QString description() const;

    friend bool operator==(const IMessageGroupTargetError &, const IMessageGroupTargetError &) = default;
};

} // namespace zarvo
