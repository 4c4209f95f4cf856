/*
 * Subscribes to logind's sleep signal and emits resumed only for the announcement made after
 * waking, ignoring the one before sleep.
 */
#include "scheduling/SystemResumeWatcher.h"

namespace zarvo {

bool SystemResumeWatcher::watchLogind(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    // The slot is matched by its text signature at run time, so renaming it must change this line
    // too.
    return bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
        QString::fromLatin1(kInterface), QStringLiteral("PrepareForSleep"), this,
        SLOT(handlePrepareForSleep(bool)));
}

void SystemResumeWatcher::handlePrepareForSleep(bool goingToSleep)
{
    if (!goingToSleep)
        emit resumed();
}

} // namespace zarvo
