#pragma once

#include <QDeadlineTimer>
#include <QTest>
#include <functional>

namespace zarvo {

// Runs the event loop until the condition holds or a generous limit passes; for waiting on
// outside events (file-system notices, a child's exec), never for measuring time.
inline bool eventually(const std::function<bool()> &condition, int limitMs = 5000)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace zarvo
