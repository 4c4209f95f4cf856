#pragma once

#include "core/Scheduler.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The icon rail's expansion: a pointer that rests on the rail for 350 ms expands it, leaving
// collapses it at once, and edit mode keeps it expanded whatever the pointer does. Also tracks
// the row under the pointer. Main thread; its delay runs on the injected scheduler.
class RailHoverMachine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("RailHoverMachine is created by the console")
    Q_PROPERTY(bool hovered READ isHovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool editing READ isEditing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(bool expanded READ isExpanded NOTIFY expandedChanged)
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY waitingChanged)
    Q_PROPERTY(QString hoveredItem READ hoveredItem WRITE setHoveredItem NOTIFY hoveredItemChanged)

public:
    static constexpr qint64 kExpandDelayMs = 350;

    explicit RailHoverMachine(Scheduler &scheduler, QObject *parent = nullptr);
    ~RailHoverMachine() override;

    [[nodiscard]] bool isHovered() const { return m_hovered; }
    [[nodiscard]] bool isEditing() const { return m_editing; }
    [[nodiscard]] bool isExpanded() const { return m_hovered || m_editing; }
    // A delayed expansion is pending.
    [[nodiscard]] bool isWaiting() const { return m_pending.isValid() && m_scheduler.isActive(m_pending); }
    [[nodiscard]] QString hoveredItem() const { return m_hoveredItem; }

    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerLeft();
    Q_INVOKABLE void toggleEditing() { setEditing(!m_editing); }
    void setEditing(bool editing);
    // The description of the row under the pointer, empty for none.
    void setHoveredItem(const QString &item);

signals:
    void hoveredChanged();
    void editingChanged();
    void expandedChanged();
    void waitingChanged();
    void hoveredItemChanged();

private:
    void cancelPending();
    void setHovered(bool hovered);

    Scheduler &m_scheduler;
    TimerId m_pending;
    bool m_hovered = false;
    bool m_editing = false;
    QString m_hoveredItem;
};

} // namespace zarvo
