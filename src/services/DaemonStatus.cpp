/*
 * Turns a daemon status into text: a bare case name, or that name with the payload that belongs to
 * the case.
 */
#include "services/DaemonStatus.h"

namespace zarvo {

QString DaemonStatus::kindName() const
{
    switch (kind) {
    case Kind::running:
        return QStringLiteral("running");
    case Kind::backingOff:
        return QStringLiteral("backingOff");
    case Kind::crashLooping:
        return QStringLiteral("crashLooping");
    case Kind::idle:
        return QStringLiteral("idle");
    case Kind::starting:
        return QStringLiteral("starting");
    case Kind::stopped:
        return QStringLiteral("stopped");
    }
    // Reached only by a value outside the enum, which gives an empty string; every named case
    // returns above.
    return {};
}

QString DaemonStatus::debugText() const
{
    switch (kind) {
    case Kind::running:
        return QStringLiteral("running(pid: %1)").arg(pid);
    case Kind::backingOff:
        return QStringLiteral("backingOff(nextAttemptIn: %1, consecutiveCrashes: %2)")
            .arg(nextAttemptIn)
            .arg(consecutiveCrashes);
    case Kind::crashLooping:
        return QStringLiteral("crashLooping(consecutiveCrashes: %1)").arg(consecutiveCrashes);
    // The remaining cases carry no payload, so their plain name says everything.
    default:
        return kindName();
    }
}

} // namespace zarvo
