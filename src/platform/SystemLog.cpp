#include "platform/SystemLog.h"

#include <syslog.h>

namespace zarvo::SystemLog {

void write(const QString &line)
{
    // "%s" keeps a percent sign in a path from being read as a format.
    ::syslog(LOG_USER | LOG_INFO, "%s", line.toUtf8().constData());
}

} // namespace zarvo::SystemLog
