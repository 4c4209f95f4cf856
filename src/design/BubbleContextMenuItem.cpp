/*
 * Turns a menu entry into the values a view draws and runs the entry chosen by id. The icon kind
 * decides where the icon goes: an emoji joins the title text, a symbol is handed over separately.
 */
#include "design/BubbleContextMenuItem.h"

namespace zarvo {

BubbleContextMenuItem BubbleContextMenuItem::separator(QString id)
{
    BubbleContextMenuItem item;
    item.id = std::move(id);
    item.isEnabled = false;
    item.isSeparator = true;
    // An empty action rather than a null one, so calling it directly does not throw.
    item.perform = [] {};
    return item;
}

QString BubbleContextMenuItem::menuTitle() const
{
    if (isSeparator)
        return {};
    if (icon && icon->kind == Icon::Kind::Emoji)
        return icon->value + QStringLiteral("  ") + title;
    return title;
}

QString BubbleContextMenuItem::menuSymbol() const
{
    if (isSeparator || !icon || icon->kind != Icon::Kind::System)
        return {};
    return icon->value;
}

QVariantMap BubbleContextMenuItem::toVariant() const
{
    return {
        { QStringLiteral("id"), id },
        { QStringLiteral("title"), menuTitle() },
        { QStringLiteral("symbol"), menuSymbol() },
        // The menu view draws the emoji in the emoji font beside the plain title.
        { QStringLiteral("emoji"),
            !isSeparator && icon && icon->kind == Icon::Kind::Emoji ? icon->value : QString() },
        { QStringLiteral("label"), isSeparator ? QString() : title },
        { QStringLiteral("enabled"), isSeparator ? false : isEnabled },
        { QStringLiteral("separator"), isSeparator },
    };
}

bool BubbleContextMenuItem::performFirst(const QList<BubbleContextMenuItem> &items, const QString &id)
{
    for (const BubbleContextMenuItem &item : items) {
        // The first match settles the result: if it is disabled, a later enabled entry with the
        // same id is not tried.
        if (item.id != id)
            continue;
        if (item.isSeparator || !item.isEnabled || !item.perform)
            return false;
        item.perform();
        return true;
    }
    return false;
}

} // namespace zarvo
