#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

// Installed applications as the desktop knows them: by their desktop entries in the
// "applications" folders of the XDG data folders, and started the way a launcher starts them
// (the entry's Exec line as an argument list, never through a shell).
namespace DesktopApplications {

// XDG_DATA_HOME (or ~/.local/share) first, then XDG_DATA_DIRS (or /usr/local/share:/usr/share).
[[nodiscard]] QStringList dataDirsFromEnvironment();

// The entry "<id>.desktop" in the first data folder that has one, unless it is hidden.
[[nodiscard]] std::optional<QString> findEntry(const QString &id, const QStringList &dataDirs);

// The argument list of the entry's Exec line, field codes dropped; none when the entry is not a
// readable application entry or its Exec line is malformed.
[[nodiscard]] std::optional<QStringList> launchArguments(const QString &entryPath);

// Starts the entry's program detached; false when it has no usable Exec line or did not start.
bool launch(const QString &entryPath);

} // namespace DesktopApplications
} // namespace zarvo
