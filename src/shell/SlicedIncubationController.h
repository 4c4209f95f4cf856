#pragma once

#include <QObject>
#include <QQmlIncubationController>

namespace zarvo {

// Builds the engine's asynchronous objects (Loaders set to build in the background, list rows
// made ahead) in slices on the GUI thread: one slice per turn of the event loop, so input, timers
// and frames run between them and no turn is held up by a large view. An engine without a
// controller builds all of that at once.
class SlicedIncubationController : public QObject, public QQmlIncubationController {
public:
    // Long enough that a view is not built much slower than in one go, short enough that a
    // turn of the event loop with a slice and a frame stays well within a glance.
    static constexpr int kDefaultSliceMs = 20;

    explicit SlicedIncubationController(int sliceMs = kDefaultSliceMs, QObject *parent = nullptr);

    bool event(QEvent *event) override;

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void scheduleSlice();

    int m_sliceMs;
    bool m_slicePosted = false;
};

} // namespace zarvo
