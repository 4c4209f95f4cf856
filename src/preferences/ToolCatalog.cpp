/*
 * Holds the fixed sets of tool ids and works out from a choice of them which access is needed.
 * Each list is built on its first call and lives until the program ends, so callers may keep the
 * returned reference.
 */
#include "preferences/ToolCatalog.h"

namespace zarvo::ToolCatalog {

const QSet<QString> &allToolIDs()
{
    static const QSet<QString> ids{
        QStringLiteral("messages"),
        QStringLiteral("chatterfold"),
        QStringLiteral("dontGhost"),
        QStringLiteral("birthdays"),
        QStringLiteral("keepTabs"),
        QStringLiteral("workPersonal"),
        QStringLiteral("eq"),
        QStringLiteral("textingAnalytics"),
        QStringLiteral("vadivozArire"),
        QStringLiteral("babysitter"),
    };
    return ids;
}

const QSet<QString> &chatDbToolIDs()
{
    return allToolIDs();
}

const QSet<QString> &chatterfoldOnlyToolIDs()
{
    static const QSet<QString> ids{QStringLiteral("chatterfold")};
    return ids;
}

const QStringList &choosableToolIDs()
{
    // A list and not a set, because a QSet keeps no order.
    static const QStringList ids{
        QStringLiteral("chatterfold"),
        QStringLiteral("messages"),
        QStringLiteral("birthdays"),
        QStringLiteral("keepTabs"),
        QStringLiteral("dontGhost"),
        QStringLiteral("eq"),
        QStringLiteral("textingAnalytics"),
        QStringLiteral("workPersonal"),
        QStringLiteral("babysitter"),
    };
    return ids;
}

// Ids outside the catalogue add no need, and an empty choice needs nothing. For example,
// "workPersonal" with WhatsApp toggled needs the history alone, while "messages" with it needs all
// three.
PermissionNeeds permissionNeeds(const QSet<QString> &chosen, bool whatsappToggled)
{
    static const QSet<QString> contactTools{
        QStringLiteral("messages"),
        QStringLiteral("birthdays"),
        QStringLiteral("keepTabs"),
        QStringLiteral("dontGhost"),
        QStringLiteral("eq"),
        QStringLiteral("babysitter"),
    };
    PermissionNeeds needs;
    needs.needsMessagesHistory = chosen.intersects(chatDbToolIDs());
    needs.needsContacts = chosen.intersects(contactTools);
    // The toggle counts only together with "messages".
    needs.needsWhatsAppPairing = whatsappToggled && chosen.contains(QStringLiteral("messages"));
    return needs;
}

} // namespace zarvo::ToolCatalog
