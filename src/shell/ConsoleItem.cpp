/*
 * Converts console items to text and back. Both directions share description() for the fixed
 * panes, so their names are spelled in one place.
 */
#include "shell/ConsoleItem.h"

namespace zarvo {

QString ConsoleItem::description() const
{
    switch (m_kind) {
    case Kind::tool:
        return QStringLiteral("tool(\"%1\")").arg(m_toolId);
    case Kind::messages:
        return QStringLiteral("messages");
    case Kind::drafts:
        return QStringLiteral("drafts");
    case Kind::automations:
        return QStringLiteral("automations");
    case Kind::vadivozArire:
        return QStringLiteral("vadivozArire");
    case Kind::scheduled:
        return QStringLiteral("scheduled");
    case Kind::history:
        return QStringLiteral("history");
    case Kind::settings:
        return QStringLiteral("settings");
    }
    return {};
}

std::optional<ConsoleItem> ConsoleItem::fromDescription(const QString &text)
{
    static const QLatin1String toolPrefix("tool(\"");
    static const QLatin1String toolSuffix("\")");
    // The length test stops prefix and suffix from sharing a quote: tool(") has 7 characters,
    // fewer than 6 + 2, and is refused, while tool("") gives an empty id.
    if (text.startsWith(toolPrefix) && text.endsWith(toolSuffix)
        && text.size() >= toolPrefix.size() + toolSuffix.size())
        return tool(text.mid(toolPrefix.size(), text.size() - toolPrefix.size() - toolSuffix.size()));
    // A new fixed kind must be added to this list too, or its description will not parse back.
    for (Kind kind : { Kind::messages, Kind::drafts, Kind::automations, Kind::vadivozArire, Kind::scheduled,
             Kind::history, Kind::settings }) {
        const ConsoleItem item = of(kind);
        if (item.description() == text)
            return item;
    }
    return std::nullopt;
}

} // namespace zarvo
