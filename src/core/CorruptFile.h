#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// Keeps a file that could not be decoded, so that a fresh one can be started without losing
// what the user had.
namespace CorruptFile {

// The time stamp used in saved names: UTC, safe in any file system, e.g. 20261215T035412Z.
[[nodiscard]] QString stamp(const QDateTime &now);

// Renames "<name>" to "<name>.corrupt-<stamp>" in the same folder and returns the new path.
// An earlier saved file is never overwritten: when the name is taken, "-2", "-3", ... is
// appended. Nothing when there is nothing at the path or it cannot be renamed. A symbolic
// link is moved as the link itself.
[[nodiscard]] std::optional<QString> moveAside(const QString &path, const QDateTime &now);

} // namespace CorruptFile
} // namespace zarvo
