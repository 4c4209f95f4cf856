/*
 * Turns history tints and item kinds into fixed names, and reads a kind back from its name.
 */
#include "console/HistoryFeedItem.h"

namespace zarvo {

QString toString(HistoryTint tint)
{
    switch (tint) {
    case HistoryTint::blue:
        return QStringLiteral("blue");
    case HistoryTint::green:
        return QStringLiteral("green");
    case HistoryTint::amber:
        return QStringLiteral("amber");
    case HistoryTint::neutral:
        return QStringLiteral("neutral");
    }
    return {};
}

QString toString(HistoryFeedItem::Kind kind)
{
    switch (kind) {
    case HistoryFeedItem::Kind::sentMessage:
        return QStringLiteral("sentMessage");
    case HistoryFeedItem::Kind::sendAudit:
        return QStringLiteral("sendAudit");
    case HistoryFeedItem::Kind::mcpActivity:
        return QStringLiteral("mcpActivity");
    }
    return {};
}

std::optional<HistoryFeedItem::Kind> historyFeedKindFromString(const QString &raw)
{
    // Reading back compares against toString, so the two directions cannot disagree, and the match
    // is exact and case-sensitive. A new kind must be added to this list as well, or its name will
    // not be read back; unknown or empty text gives none.
    for (auto kind : { HistoryFeedItem::Kind::sentMessage, HistoryFeedItem::Kind::sendAudit,
             HistoryFeedItem::Kind::mcpActivity }) {
        if (toString(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

} // namespace zarvo
