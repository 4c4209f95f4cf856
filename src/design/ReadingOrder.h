#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace zarvo {

// The order of an item among its siblings, which is the order assistive technology reads them in
// and Tab walks them (painting follows it only among siblings of the same z). Views whose items
// are made out of their reading order (a list that makes rows above the screen after those below,
// a rail drawn over the pane it comes before) put them back with it. Stateless.
class ReadingOrder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Moves `item` just before `sibling`; nothing when they are not siblings.
    Q_INVOKABLE static void placeBefore(QQuickItem *item, QQuickItem *sibling);
};

} // namespace zarvo
