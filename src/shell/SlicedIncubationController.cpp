#include "shell/SlicedIncubationController.h"

#include <QCoreApplication>
#include <QEvent>

namespace zarvo {

namespace {
const QEvent::Type kSliceEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

SlicedIncubationController::SlicedIncubationController(int sliceMs, QObject *parent)
    : QObject(parent)
    , m_sliceMs(sliceMs > 0 ? sliceMs : kDefaultSliceMs)
{
}

void SlicedIncubationController::incubatingObjectCountChanged(int count)
{
    if (count > 0)
        scheduleSlice();
}

// A posted event, not a zero timer: events posted while the queue is being delivered wait for
// the next turn, so timers, input and frames come between two slices. A zero timer can be
// fired again within the same pass over the timers and hold the others back.
void SlicedIncubationController::scheduleSlice()
{
    if (m_slicePosted)
        return;
    m_slicePosted = true;
    QCoreApplication::postEvent(this, new QEvent(kSliceEvent));
}

bool SlicedIncubationController::event(QEvent *event)
{
    if (event->type() != kSliceEvent)
        return QObject::event(event);
    m_slicePosted = false;
    if (engine() && incubatingObjectCount() > 0) {
        incubateFor(m_sliceMs);
        if (incubatingObjectCount() > 0)
            scheduleSlice();
    }
    return true;
}

} // namespace zarvo
