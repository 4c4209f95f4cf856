/*
 * Keeps the tool ids in function-local statics, each built on its first call and handed out by
 * reference, so callers share one copy. The catalogue-order list is private to this file and feeds
 * the set of all ids, which also answers for the chat database tools. The other two lists are
 * spelled out separately.
 */
#include "shell/ToolCatalog.h"

namespace zarvo::ToolCatalog {

namespace {

const QStringList &allInCatalogueOrder()
{
    static const QStringList ids {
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

} // namespace

const QSet<QString> &allToolIDs()
{
    // Both calls return the same static list, so the two iterators form one valid range.
    static const QSet<QString> ids(allInCatalogueOrder().cbegin(), allInCatalogueOrder().cend());
    return ids;
}

const QSet<QString> &chatDbToolIDs()
{
    return allToolIDs();
}

const QSet<QString> &chatterfoldOnlyToolIDs()
{
    static const QSet<QString> ids { QStringLiteral("chatterfold") };
    return ids;
}

const QStringList &choosableToolIDs()
{
    // Not derived from the catalogue order: an id added there is not offered until it is added
    // here too.
    static const QStringList ids {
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

} // namespace zarvo::ToolCatalog
