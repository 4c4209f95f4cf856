#pragma once

#include <QString>
#include <QtGlobal>

namespace zarvo {

// The supervision state of one companion service, as its controller publishes it. Two statuses
// are equal when they are the same case with equal payloads.
struct DaemonStatus {
    enum class Kind {
        running, // confirmed alive: pid
        backingOff, // exited unasked; a relaunch is due in nextAttemptIn seconds
        crashLooping, // exited too often in a row; supervision gave up
        idle, // initial state; also after a missing executable or a failed process start
        starting, // started, not yet confirmed
        stopped, // stopped on request, at quit, or refused by the kill switch
    };

    Kind kind = Kind::idle;
    qint32 pid = 0;
    double nextAttemptIn = 0;
    int consecutiveCrashes = 0;

    static DaemonStatus running(qint32 pid) { return { Kind::running, pid, 0, 0 }; }
    static DaemonStatus backingOff(double nextAttemptIn, int consecutiveCrashes)
    {
        return { Kind::backingOff, 0, nextAttemptIn, consecutiveCrashes };
    }
    static DaemonStatus crashLooping(int consecutiveCrashes)
    {
        return { Kind::crashLooping, 0, 0, consecutiveCrashes };
    }
    static DaemonStatus idle() { return {}; }
    static DaemonStatus starting() { return { Kind::starting, 0, 0, 0 }; }
    static DaemonStatus stopped() { return { Kind::stopped, 0, 0, 0 }; }

    bool operator==(const DaemonStatus &) const = default;

    // "running", "backingOff", "crashLooping", "idle", "starting" or "stopped".
    [[nodiscard]] QString kindName() const;
    // For logs and test messages, e.g. "backingOff(nextAttemptIn: 2, consecutiveCrashes: 2)".
    [[nodiscard]] QString debugText() const;
};

} // namespace zarvo
