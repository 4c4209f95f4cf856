#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

namespace zarvo {

// The ids of the drafts the scheduled sends delivered, kept across launches in
// "<real home>/.orrin-mcp/scheduled-sent.json" so that no draft is sent twice by them, even when
// its file could not be marked sent. The file is one compact JSON array of id texts.
//
// These markers are what stops a second send, so a damaged file is never simply replaced:
// reading keeps every id that can still be read from it, and the next write moves the damaged
// file aside (as "scheduled-sent.json.corrupt-<stamp>") before it puts a new one in its place.
namespace ScheduledSentMarkers {

inline constexpr const char *kFileName = "scheduled-sent.json";
inline constexpr qint64 kMaxFileBytes = 4LL * 1024 * 1024;

// "<real home>/.orrin-mcp/scheduled-sent.json", whatever the storage home is.
[[nodiscard]] QString defaultPath();

struct Contents {
    QSet<QString> ids;
    // Something stands at the path that is not a whole array of id texts: damaged or
    // truncated text, other elements, a file too large, unreadable or not a regular file.
    bool damaged = false;
};

// What the file holds. A missing file is empty and not damaged. From a damaged file, the id
// texts of the top-level array up to the first fault are kept (a truncated file keeps every id
// written in full before the cut; other elements are skipped).
[[nodiscard]] Contents readContents(const QString &path);
[[nodiscard]] inline QSet<QString> read(const QString &path)
{
    return readContents(path).ids;
}

// Replaces the file with the ids (in no particular order), atomically and with mode 0600. A
// damaged file at the path is first moved aside; when that fails nothing is written. The
// folder is never created: without it nothing is written. False when nothing was written.
bool write(const QString &path, const QSet<QString> &ids, const QDateTime &now);

} // namespace ScheduledSentMarkers
} // namespace zarvo
