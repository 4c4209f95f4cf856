#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// Order of the conversation list: flagged priorities on top, or plainly by recency.
enum class MessagesSortOrder { PriorityFirst, Recent };

inline constexpr std::array<MessagesSortOrder, 2> kAllMessagesSortOrders { MessagesSortOrder::PriorityFirst,
    MessagesSortOrder::Recent };

// "priorityFirst", "recent".
QString toString(MessagesSortOrder order);

// Exactly one of the two raw texts (letter case counts); anything else is none.
std::optional<MessagesSortOrder> messagesSortOrderFromString(const QString &raw);

} // namespace zarvo
