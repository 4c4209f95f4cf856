#pragma once

#include <QSet>
#include <QString>

namespace zarvo {

// The missing-birthday reminders the user dismissed for good: one compact JSON array of gap ids,
// sorted, in "birthday-gap-dismissals.json" of the real home's data folder (the storage-home
// override does not move it). Anything but an array of strings, a link or anything that is not
// a regular file reads as empty and is left as it is; a failed save is silent. Main thread.
namespace BirthdayGapDismissalStore {

inline constexpr const char *kFileName = "birthday-gap-dismissals.json";

// <real home>/.orrin-mcp/birthday-gap-dismissals.json
[[nodiscard]] QString defaultPath();

[[nodiscard]] QSet<QString> load(const QString &path = defaultPath());
void save(const QSet<QString> &ids, const QString &path = defaultPath());

} // namespace BirthdayGapDismissalStore
} // namespace zarvo
