#pragma once

#include "imessage/IMessageResolvedGroup.h"

#include <QStringList>
#include <optional>

namespace zarvo {

// Finds the existing group chat whose participants are exactly the given handles. Code that
// builds group targets takes this interface, so tests can hand it a fixed answer.
class IMessageGroupResolving {
public:
    virtual ~IMessageGroupResolving() = default;
    [[nodiscard]] virtual std::optional<IMessageResolvedGroup> resolveExactGroup(
        const QStringList &participantHandles) const = 0;
};

} // namespace zarvo
