#pragma once

#include <QString>
#include <optional>

namespace zarvo {

struct MessageAutomation;

// Why the automation store refused an operation; nothing was changed.
enum class AutomationStoreError { emptyRecipient, emptyBody, notFound };

// "Recipient cannot be empty.", "Message cannot be empty.", "Automation not found."
[[nodiscard]] QString description(AutomationStoreError error);

} // namespace zarvo
