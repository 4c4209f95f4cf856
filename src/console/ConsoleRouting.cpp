/*
 * Maps a console selection to the pane that shows it and to the feature name it is reported under,
 * and works out whether the stored selection needs correcting. Fixed items map directly by kind;
 * tool items are looked up by id, in the caller's visible tools for routing and in a fixed table
 * for reporting. The functions keep no changing state, so a route depends only on the item and the
 * list passed in.
 */
#include "console/ConsoleRouting.h"

#include "shell/ConsoleNavigation.h"

#include <QHash>

namespace zarvo {

QString toString(ConsolePane pane)
{
    switch (pane) {
    case ConsolePane::messages:
        return QStringLiteral("messages");
    case ConsolePane::drafts:
        return QStringLiteral("drafts");
    case ConsolePane::automations:
        return QStringLiteral("automations");
    case ConsolePane::vadivozArire:
        return QStringLiteral("vadivozArire");
    case ConsolePane::scheduled:
        return QStringLiteral("scheduled");
    case ConsolePane::history:
        return QStringLiteral("history");
    case ConsolePane::settings:
        return QStringLiteral("settings");
    case ConsolePane::tool:
        return QStringLiteral("tool");
    }
    // Reached only by a value outside the enum; with no default case, a compiler can warn when a
    // new pane lacks a name.
    return {};
}

namespace ConsoleRouting {

ConsoleRoute route(const ConsoleItem &item, const QList<ConsoleTool> &visibleExperienceTools)
{
    switch (item.kind()) {
    case ConsoleItem::Kind::messages:
        return { ConsolePane::messages, std::nullopt };
    case ConsoleItem::Kind::drafts:
        return { ConsolePane::drafts, std::nullopt };
    case ConsoleItem::Kind::automations:
        return { ConsolePane::automations, std::nullopt };
    case ConsoleItem::Kind::vadivozArire:
        return { ConsolePane::vadivozArire, std::nullopt };
    case ConsoleItem::Kind::scheduled:
        return { ConsolePane::scheduled, std::nullopt };
    case ConsoleItem::Kind::history:
        return { ConsolePane::history, std::nullopt };
    case ConsoleItem::Kind::settings:
        return { ConsolePane::settings, std::nullopt };
    case ConsoleItem::Kind::tool:
        break;
    }
    // The list is searched on every call, so a tool stops routing as soon as the caller's list
    // omits it: a selected eq tool that is missing lands on Drafts below.
    for (const ConsoleTool &tool : visibleExperienceTools) {
        if (tool.id != item.toolId())
            continue;
        // The catalogue's Messages and Style entries open their own panes.
        if (tool.item.kind() == ConsoleItem::Kind::messages)
            return { ConsolePane::messages, std::nullopt };
        if (tool.item.kind() == ConsoleItem::Kind::vadivozArire)
            return { ConsolePane::vadivozArire, std::nullopt };
        return { ConsolePane::tool, tool };
    }
    return { ConsolePane::drafts, std::nullopt };
}

std::optional<QString> analyticsFeature(const std::optional<ConsoleItem> &item)
{
    if (!item)
        return std::nullopt;
    switch (item->kind()) {
    case ConsoleItem::Kind::messages:
    case ConsoleItem::Kind::drafts:
    case ConsoleItem::Kind::scheduled:
    case ConsoleItem::Kind::history:
        return QStringLiteral("messages");
    case ConsoleItem::Kind::automations:
        return QStringLiteral("automations");
    case ConsoleItem::Kind::settings:
        return QStringLiteral("settings");
    case ConsoleItem::Kind::vadivozArire:
        return QStringLiteral("texting_style");
    case ConsoleItem::Kind::tool:
        break;
    }
    // Ids need not match their feature names: birthdays reports birthday_texts, and workPersonal
    // counts as messages. A tool absent from the table, such as keepTabs, yields none.
    static const QHash<QString, QString> tools {
        { QStringLiteral("vadivozArire"), QStringLiteral("texting_style") },
        { QStringLiteral("dontGhost"), QStringLiteral("dont_ghost") },
        { QStringLiteral("eq"), QStringLiteral("eq") },
        { QStringLiteral("textingAnalytics"), QStringLiteral("texting_analytics") },
        { QStringLiteral("chatterfold"), QStringLiteral("chatterfold") },
        { QStringLiteral("birthdays"), QStringLiteral("birthday_texts") },
        { QStringLiteral("workPersonal"), QStringLiteral("messages") },
    };
    const auto it = tools.constFind(item->toolId());
    if (it == tools.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<ConsoleItem> selectionToWrite(
    const std::optional<ConsoleItem> &selection, AppExperienceMode mode)
{
    const ConsoleItem normalized = ConsoleNavigation::normalizedSelection(selection, mode);
    // A missing selection is written even though there is nothing to compare; the test for it must
    // come first, as it guards the dereference. A selection that is already normal gives none, so
    // the caller has nothing to write.
    if (!selection || *selection != normalized)
        return normalized;
    return std::nullopt;
}

} // namespace ConsoleRouting
} // namespace zarvo
