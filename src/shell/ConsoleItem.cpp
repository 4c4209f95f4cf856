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

} // namespace zarvo
