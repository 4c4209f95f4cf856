/*
 * Restacks an item directly under a sibling, after checking the shared parent that stackBefore()
 * needs.
 */
#include "design/ReadingOrder.h"

#include <QQuickItem>

namespace zarvo {

void ReadingOrder::placeBefore(QQuickItem *item, QQuickItem *sibling)
{
    if (item && sibling && item != sibling && item->parentItem()
        && item->parentItem() == sibling->parentItem())
        item->stackBefore(sibling);
}

} // namespace zarvo
