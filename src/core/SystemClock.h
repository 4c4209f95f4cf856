#pragma once

#include "core/Clock.h"

#include <QElapsedTimer>

namespace zarvo {

// The real clock: the system's UTC time and a monotonic timer started at construction.
class SystemClock : public Clock {
public:
    SystemClock();

    [[nodiscard]] QDateTime now() const override;
    [[nodiscard]] qint64 elapsedMs() const override;

private:
    QElapsedTimer m_elapsed;
};

} // namespace zarvo
