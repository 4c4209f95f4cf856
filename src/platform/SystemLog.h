#pragma once

#include <QString>

namespace zarvo {

// Lines for the system log (the journal on a systemd machine, through syslog), not for any file
// of the application. Stateless; safe from any thread.
namespace SystemLog {

// Writes one informational line under the application's name.
void write(const QString &line);

} // namespace SystemLog
} // namespace zarvo
