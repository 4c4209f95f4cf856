#pragma once

#include <QList>
#include <QString>

namespace zarvo {

// Dotted numeric version order: 1.2 equals 1.2.0, 1.10 is above 1.9. Any thread.
namespace VersionCompare {

enum class Order { ascending, same, descending };

// The numeric components compared: pieces between dots (empty ones dropped), each reduced to its
// numeric characters; a piece with nothing left, with a numeric character other than ASCII 0-9,
// or too large for 64 bits counts as 0.
[[nodiscard]] QList<qint64> components(const QString &version);

// ascending when a is lower than b, descending when higher; missing positions count as 0.
[[nodiscard]] Order order(const QString &a, const QString &b);

} // namespace VersionCompare
} // namespace zarvo
