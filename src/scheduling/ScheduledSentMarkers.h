#pragma once

#include <QSet>
#include <QString>

namespace zarvo {

// The ids of the drafts the scheduled sends delivered, kept across launches in
// "<real home>/.orrin-mcp/scheduled-sent.json" so that no draft is sent twice by them, even when
// its file could not be marked sent. The file is one compact JSON array of id texts.
namespace ScheduledSentMarkers {

inline constexpr const char *kFileName = "scheduled-sent.json";
inline constexpr qint64 kMaxFileBytes = 4LL * 1024 * 1024;

// "<real home>/.orrin-mcp/scheduled-sent.json", whatever the storage home is.
[[nodiscard]] QString defaultPath();

// The ids in the file. A missing, unreadable or oversized file, or one that is not an array of
// texts, gives no ids.
[[nodiscard]] QSet<QString> read(const QString &path);

// Replaces the file with the ids (in no particular order), atomically and with mode 0600. The
// folder is never created: without it nothing is written. False when nothing was written.
bool write(const QString &path, const QSet<QString> &ids);

} // namespace ScheduledSentMarkers
} // namespace zarvo
