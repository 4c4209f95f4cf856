#pragma once

#include "models/BabysitterContactSnapshot.h"
#include "models/IMessageGroupDraftTarget.h"

#include <QString>
#include <optional>

namespace zarvo {

// To whom an ask's draft was addressed: the sitter alone, or a group of the sitter and the
// request's partner.
struct BabysitterMessageTarget {
    QString sitterID;
    QString sitterHandle;
    std::optional<BabysitterContactSnapshot> partner;
    std::optional<IMessageGroupDraftTarget> imessageGroup;

    friend bool operator==(const BabysitterMessageTarget &, const BabysitterMessageTarget &) = default;
};

} // namespace zarvo
