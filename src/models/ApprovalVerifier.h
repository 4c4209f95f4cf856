#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Answers whether an approval tag proves the user's approval of one canonical message: either
// a tag for that message was minted in this run, or the stored tag is the message's valid tag
// under the approval key. Implemented by the approval authenticator of the drafts area.
class ApprovalVerifier {
public:
    virtual ~ApprovalVerifier() = default;
    [[nodiscard]] virtual bool isApproved(
        const std::optional<QString> &tag, const QString &message) const = 0;
};

} // namespace zarvo
