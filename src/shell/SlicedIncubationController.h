#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QQmlIncubationController>

class QQuickWindow;

namespace zarvo {

// Builds the engine's asynchronous objects (Loaders set to build in the background, list rows
// made ahead) in slices on the GUI thread: one slice per pass of the event loop over its timers,
// so input, timers and frames run between them and no turn is held up by a large view. An
// engine without a controller builds all of that at once.
class SlicedIncubationController : public QObject, public QQmlIncubationController {
public:
    // Long enough that a view is not built much slower than in one go, short enough that a
    // turn of the event loop with a slice and a frame stays well within a glance.
    static constexpr int kDefaultSliceMs = 20;
    // How long a window coming up may hold the slices back when it draws no frame.
    static constexpr int kFrameWaitMs = 100;

    explicit SlicedIncubationController(int sliceMs = kDefaultSliceMs, QObject *parent = nullptr);

    // No slice runs until the window has drawn a frame, or kFrameWaitMs have passed: a window
    // coming up draws its first frame (a new backing store, glyphs drawn for the first time) on
    // a turn of its own instead of beside a slice.
    void holdUntilFrame(QQuickWindow *window);

protected:
    void incubatingObjectCountChanged(int count) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void startSlice();

    int m_sliceMs;
    int m_holds = 0;
    QBasicTimer m_slice;
};

} // namespace zarvo
