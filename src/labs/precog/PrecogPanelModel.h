#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The data of one chart panel with its selection, gated by equality: a refresh that brings equal
// items changes nothing (no signal, so nothing is rebuilt and the selection stays); new items
// replace the old ones and clear the selection. The extra values (a grouping word, a peak cell)
// are compared on their own and never touch the selection. Main thread only.
class PrecogPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PrecogPanelModel is made by the dashboard")
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QVariantMap extra READ extra NOTIFY extraChanged)
    // -1 when nothing is selected.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
public:
    using QObject::QObject;

    [[nodiscard]] const QVariantList &items() const { return m_items; }
    [[nodiscard]] const QVariantMap &extra() const { return m_extra; }
    [[nodiscard]] int selectedIndex() const { return m_selected; }

    void setData(const QVariantList &items, const QVariantMap &extra);
    // Selections name cells of a fixed grid (0 to count - 1) instead of items; 0: items.
    void setSelectionRange(int count) { m_selectionRange = count; }
    // Selects the item (or cell) at the index (out of range: nothing changes).
    Q_INVOKABLE void select(int index);

signals:
    void itemsChanged();
    void extraChanged();
    void selectionChanged();

private:
    QVariantList m_items;
    QVariantMap m_extra;
    int m_selected = -1;
    int m_selectionRange = 0;
};

} // namespace zarvo
