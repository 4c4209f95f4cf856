#pragma once

#include "design/BubbleContextMenuItem.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The entries of one bubble's right-click menu, as the bubble view reads them. Embedders in C++
// set entries with actions; QML may set plain entries ({id, title, emoji, symbol, enabled,
// separator}) whose action is the `triggered` signal. An empty model gives no menu.
class BubbleContextMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(int count READ count NOTIFY entriesChanged)

public:
    explicit BubbleContextMenuModel(QObject *parent = nullptr);

    void setItems(QList<BubbleContextMenuItem> items);
    [[nodiscard]] const QList<BubbleContextMenuItem> &items() const { return m_items; }

    Q_INVOKABLE void setEntries(const QVariantList &entries);
    [[nodiscard]] QVariantList entries() const;
    [[nodiscard]] int count() const { return static_cast<int>(m_items.size()); }

    // The action of a chosen entry: the first entry with the id runs when it is enabled.
    Q_INVOKABLE bool trigger(const QString &id);

signals:
    void entriesChanged();
    void triggered(const QString &id);

private:
    QList<BubbleContextMenuItem> m_items;
};

} // namespace zarvo
