/*
 * Converts the sort order to its text and back; parsing compares with what toString() gives, so
 * each spelling is written for both directions at once.
 */
#include "viewstate/MessagesSortOrder.h"

namespace zarvo {

QString toString(MessagesSortOrder order)
{
    switch (order) {
    case MessagesSortOrder::PriorityFirst:
        return QStringLiteral("priorityFirst");
    case MessagesSortOrder::Recent:
        return QStringLiteral("recent");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("priorityFirst");
}

std::optional<MessagesSortOrder> messagesSortOrderFromString(const QString &raw)
{
    for (MessagesSortOrder order : kAllMessagesSortOrders) {
        if (toString(order) == raw)
            return order;
    }
    return std::nullopt;
}

} // namespace zarvo
