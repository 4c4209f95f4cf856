#pragma once

#include "core/Clock.h"

namespace zarvo {

// A clock that moves only when told to. The wall time starts at 2026-01-01T00:00:00Z unless given;
// the monotonic time starts at 0. setNow() moves the wall time alone (a user changing the system
// time); advance() moves both.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));

    [[nodiscard]] QDateTime now() const override { return m_now; }
    [[nodiscard]] qint64 elapsedMs() const override { return m_elapsedMs; }

    void setNow(const QDateTime &now) { m_now = now.toUTC(); }
    void advance(qint64 ms);

private:
    QDateTime m_now;
    qint64 m_elapsedMs = 0;
};

} // namespace zarvo
