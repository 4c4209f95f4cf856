#pragma once

#include <QString>

namespace zarvo {

// The line the Schedule and Automations panes show while scheduled sends and automations do not
// run in this launch.
namespace SchedulingPause {

inline const QString kStorageHome = QStringLiteral(
    "Scheduled sends and automations are paused: Zarvo is running on a separate home folder "
    "(LUMARO_HOME), so nothing scheduled goes out in this run.");
inline const QString kUntilSetup
    = QStringLiteral("Scheduled sends and automations are paused until Zarvo's setup is finished.");

// Empty while they run, and before the launch has got that far.
[[nodiscard]] QString notice(bool launched, bool storageHomeLaunch, bool schedulingStarted);

} // namespace SchedulingPause
} // namespace zarvo
