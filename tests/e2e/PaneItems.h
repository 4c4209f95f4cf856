#pragma once

#include "support/Eventually.h"

#include <QPointF>
#include <QQuickItem>
#include <QString>
#include <algorithm>
#include <functional>

namespace zarvo {

// Items of a pane found by the start of their object name ("rosterRow_" + an id), for rows
// whose ids the test does not know; visible ones only, in tree order.
inline void collectNamedWithPrefix(QQuickItem *item, const QString &prefix, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible())
        return;
    if (item->objectName().startsWith(prefix))
        out << item;
    for (QQuickItem *child : item->childItems())
        collectNamedWithPrefix(child, prefix, out);
}

inline QList<QQuickItem *> visibleItemsNamedWithPrefix(QQuickItem *under, const QString &prefix)
{
    QList<QQuickItem *> out;
    collectNamedWithPrefix(under, prefix, out);
    return out;
}

// Scrolls a flickable until the item's centre is inside it, as a user scrolling to it would.
inline bool scrollIntoView(QQuickItem *flickable, QQuickItem *item)
{
    if (!flickable || !item)
        return false;
    return eventually([&] {
        const qreal top = item->mapToItem(flickable, QPointF(0, 0)).y() + flickable->property("contentY").toReal();
        const qreal limit = flickable->property("contentHeight").toReal() - flickable->height();
        flickable->setProperty("contentY", std::max<qreal>(0, std::min(top - 40, limit)));
        const QPointF centre = item->mapToItem(flickable, QPointF(item->width() / 2, item->height() / 2));
        return item->isVisible() && centre.y() > 0 && centre.y() < flickable->height();
    });
}

} // namespace zarvo
