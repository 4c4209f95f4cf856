#include "shell/SlicedIncubationController.h"

#include <QQuickWindow>
#include <QTimer>
#include <QTimerEvent>

#include <memory>
#include <utility>

namespace zarvo {

SlicedIncubationController::SlicedIncubationController(int sliceMs, QObject *parent)
    : QObject(parent)
    , m_sliceMs(sliceMs > 0 ? sliceMs : kDefaultSliceMs)
{
}

// Each slice waits for a timer registered as the last one ended. The loop fires its due timers
// in the order they fell due, and a timer registered during a pass waits for the next one, so
// the timers and input already waiting (a frame's update among them) come before every slice,
// also after other long work of the same turn. A posted event would not do: the loop delivers
// posted events ahead of the timers that are due, so two slices, or a slice and a long posted
// call, ran back to back.
void SlicedIncubationController::incubatingObjectCountChanged(int count)
{
    if (count > 0)
        startSlice();
}

void SlicedIncubationController::startSlice()
{
    if (m_holds == 0 && !m_slice.isActive())
        m_slice.start(0, Qt::PreciseTimer, this);
}

void SlicedIncubationController::holdUntilFrame(QQuickWindow *window)
{
    if (!window)
        return;
    ++m_holds;
    m_slice.stop();
    // Whichever comes first releases the hold; the frame may be drawn on the render thread.
    auto released = std::make_shared<bool>(false);
    const auto release = [this, released] {
        if (std::exchange(*released, true))
            return;
        --m_holds;
        if (engine() && incubatingObjectCount() > 0)
            startSlice();
    };
    connect(window, &QQuickWindow::frameSwapped, this, release, Qt::SingleShotConnection);
    QTimer::singleShot(kFrameWaitMs, this, release);
}

void SlicedIncubationController::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_slice.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (!engine() || incubatingObjectCount() == 0) {
        m_slice.stop();
        return;
    }
    // The timer stays registered while the slice runs, so that objects it adds do not register
    // the next one from the slice's start, ahead of timers that fell due during the slice.
    incubateFor(m_sliceMs);
    m_slice.stop();
    if (incubatingObjectCount() > 0)
        startSlice();
}

} // namespace zarvo
