#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>
#include <sys/types.h>
#include <utility>

namespace zarvo {

// What another program's commits to a database in WAL mode touched since a reader last looked:
// the write-ahead log holds every page a commit wrote, in order, until the log starts over. A
// reader that keeps what it read and the place it got to in the log can then read again only the
// rows on the pages written since.
//
// The log is read as SQLite writes it (its documented file format): a 32-byte header with the
// page size and the log's generation (two salts), then frames of a 24-byte header and one page
// each, chained by a running checksum. Only frames up to the last commit whose salts and checksum
// hold are taken; a frame still being written is left for the next scan. The log is only read.
namespace SqliteWalScan {

// A place in one generation of one log file: just after its last commit frame taken.
struct Position {
    dev_t device = 0;
    ino_t inode = 0;
    quint32 salt1 = 0;
    quint32 salt2 = 0;
    quint32 sum1 = 0;
    quint32 sum2 = 0;
    qint64 offset = 0; // 0: the log held no valid header
    quint32 pageSize = 0;

    bool operator==(const Position &) const = default;
};

enum class Continuity {
    // The log is the one of `from` and went on from there: `leafRowidRanges` and `emptyLeaf`
    // tell every table page written since.
    Continued,
    // No place to go on from (none given, another file, another generation, shorter than the
    // place): what changed cannot be told from the log. The position is the log's end.
    Unknown,
};

struct Result {
    Continuity continuity = Continuity::Unknown;
    Position position;
    // No log file at the path, or one without a valid header.
    bool noLog = true;
    // The smallest and largest row id of each table leaf page written since `from`, as written
    // (several writes of one page give several ranges). Page 1, the schema table's root, which
    // SQLite writes whenever the file grows, is left out of these and of the two below: a
    // change to the schema shows in its version (PRAGMA schema_version), which the reader checks.
    QList<std::pair<qint64, qint64>> leafRowidRanges;
    // A table leaf page without any row was written, or a page whose type could not be read.
    bool emptyLeaf = false;
    // An interior page of a table b-tree was written: leaves may have been freed, and a freed
    // leaf is not written to the log, so its rows can be gone without a page naming them.
    bool tableInteriorWritten = false;
};

// Scans the log at `walPath` from `from` (from its start when none) to its last commit. A `from`
// of Position {} says there was no log then, and nothing was checkpointed since (the caller
// knows the database file is as it was): every frame of the log is then taken as written since.
[[nodiscard]] Result scan(const QString &walPath, const std::optional<Position> &from);

// The kind of a b-tree page and, for a table leaf, its row ids (an empty range, first > second,
// for a leaf without cells). `pageNumber` 1 has the database header first.
enum class PageKind { TableLeaf, TableInterior, Other, Malformed };
struct LeafRows {
    PageKind kind = PageKind::Other;
    qsizetype cells = 0;
    qint64 minRowid = 0;
    qint64 maxRowid = 0;
};
[[nodiscard]] LeafRows tableLeafRows(QByteArrayView page, quint32 pageNumber);

// The log's running checksum over `bytes` (a multiple of 8), from (`sum1`, `sum2`).
void checksum(QByteArrayView bytes, bool bigEndianWords, quint32 &sum1, quint32 &sum2);

} // namespace SqliteWalScan
} // namespace zarvo
