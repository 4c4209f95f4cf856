/*
 * Chooses the pause line: none before launch or once scheduling runs, otherwise by
 * storageHomeLaunch.
 */
#include "shell/SchedulingPause.h"

namespace zarvo::SchedulingPause {

QString notice(bool launched, bool storageHomeLaunch, bool schedulingStarted)
{
    if (!launched || schedulingStarted)
        return {};
    return storageHomeLaunch ? kStorageHome : kUntilSetup;
}

} // namespace zarvo::SchedulingPause
