#pragma once

#include "core/UniqueFd.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace zarvo {

// Opens the application's own log files for appending without ever following a symbolic link
// and only inside folders owned by the current user, so that a planted link or a foreign file in
// a log folder cannot redirect what the application writes. Refusal is silent: no error, no
// message. Stateless; safe from any thread.
namespace SafeLogFile {

// Opens `path` write-only for appending, creating it with mode 0600 when missing. Refused
// (nothing) when the parent folder is missing, is not a directory (a link to one included) or
// is not owned by the real user id, or when the file exists and is anything but a regular file
// owned by that user. Never creates folders.
[[nodiscard]] std::optional<UniqueFd> openForAppending(const QString &path);

// Appends `bytes` to `path` through openForAppending(). True when every byte was written,
// false when the file was refused or the write failed. The descriptor is closed in every case.
[[nodiscard]] bool append(const QByteArray &bytes, const QString &path);

} // namespace SafeLogFile
} // namespace zarvo
