/*
 * Holds the entries of a bubble menu and runs the chosen one. Entries come either as ready items
 * with their own actions or as plain maps, which are converted to items that report their id
 * through a signal; both ways end in the same setter, which notifies readers.
 */
#include "design/BubbleContextMenuModel.h"

#include <QJSValue>

namespace zarvo {

BubbleContextMenuModel::BubbleContextMenuModel(QObject *parent)
    : QObject(parent)
{
}

void BubbleContextMenuModel::setItems(QList<BubbleContextMenuItem> items)
{
    m_items = std::move(items);
    emit entriesChanged();
}

void BubbleContextMenuModel::setEntries(const QVariantList &entries)
{
    QList<BubbleContextMenuItem> items;
    for (const QVariant &raw : entries) {
        // Values from QML can arrive wrapped in a QJSValue, which must be unwrapped before it can
        // be read as a map.
        const QVariant value
            = raw.typeId() == qMetaTypeId<QJSValue>() ? raw.value<QJSValue>().toVariant() : raw;
        const QVariantMap map = value.toMap();
        const QString id = map.value(QStringLiteral("id")).toString();
        if (map.value(QStringLiteral("separator")).toBool()) {
            items.append(BubbleContextMenuItem::separator(id));
            continue;
        }
        BubbleContextMenuItem item;
        item.id = id;
        item.title = map.value(QStringLiteral("title")).toString();
        // A map without "enabled" gives an enabled entry.
        item.isEnabled = map.value(QStringLiteral("enabled"), true).toBool();
        // When both icons are given, the emoji wins and the symbol is ignored.
        if (const QString emoji = map.value(QStringLiteral("emoji")).toString(); !emoji.isEmpty())
            item.icon = BubbleContextMenuItem::Icon::emoji(emoji);
        else if (const QString symbol = map.value(QStringLiteral("symbol")).toString(); !symbol.isEmpty())
            item.icon = BubbleContextMenuItem::Icon::system(symbol);
        // The id is captured by value, but the model by raw pointer, so a copy of this item must
        // not be run after the model is gone.
        item.perform = [this, id] { emit triggered(id); };
        items.append(item);
    }
    setItems(std::move(items));
}

QVariantList BubbleContextMenuModel::entries() const
{
    QVariantList out;
    for (const BubbleContextMenuItem &item : m_items)
        out.append(item.toVariant());
    return out;
}

bool BubbleContextMenuModel::trigger(const QString &id)
{
    // The action may replace the entries; run it from a copy.
    const QList<BubbleContextMenuItem> items = m_items;
    return BubbleContextMenuItem::performFirst(items, id);
}

} // namespace zarvo
