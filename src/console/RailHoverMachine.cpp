/*
 * Combines a delayed hover and an edit flag into one expanded state. Entering schedules the hover
 * and leaving cancels it, while the setters emit expandedChanged just when the combined state
 * really changes.
 */
#include "console/RailHoverMachine.h"

namespace zarvo {

RailHoverMachine::RailHoverMachine(Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
{
}

RailHoverMachine::~RailHoverMachine()
{
    // Cancels without a signal, as the object is going away.
    if (m_pending.isValid())
        m_scheduler.cancel(m_pending);
}

void RailHoverMachine::cancelPending()
{
    if (!m_pending.isValid())
        return;
    m_scheduler.cancel(m_pending);
    m_pending = {};
    emit waitingChanged();
}

void RailHoverMachine::pointerEntered()
{
    // Entering again restarts the full delay.
    cancelPending();
    m_pending = m_scheduler.schedule(kExpandDelayMs, this, [this] {
        // Cleared first, so listeners no longer see a pending timer.
        m_pending = {};
        emit waitingChanged();
        setHovered(true);
    });
    emit waitingChanged();
}

void RailHoverMachine::pointerLeft()
{
    // Cancelling first keeps an earlier entry from expanding the rail after the pointer left.
    cancelPending();
    setHovered(false);
}

void RailHoverMachine::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    const bool wasExpanded = isExpanded();
    m_hovered = hovered;
    emit hoveredChanged();
    if (wasExpanded != isExpanded())
        emit expandedChanged();
}

void RailHoverMachine::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    const bool wasExpanded = isExpanded();
    m_editing = editing;
    emit editingChanged();
    // Ending edit mode while hovered leaves the rail expanded, so no signal is sent.
    if (wasExpanded != isExpanded())
        emit expandedChanged();
}

void RailHoverMachine::setHoveredItem(const QString &item)
{
    if (m_hoveredItem == item)
        return;
    m_hoveredItem = item;
    emit hoveredItemChanged();
}

} // namespace zarvo
