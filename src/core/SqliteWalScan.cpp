/*
 * Reads a SQLite write-ahead log straight from its file and reports the rowid ranges on table leaf
 * pages committed after a given position. scan validates the log's header, decides whether `from`
 * lies in this same log, then walks the frames, checking each against the salts and a running
 * checksum. What the pages show enters the result only at a commit frame, so the position moves
 * past whole commits only. That position carries the checksums too, which lets a later scan resume
 * without rereading earlier frames.
 */
#include "core/SqliteWalScan.h"

#include "core/UniqueFd.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zarvo::SqliteWalScan {

namespace {

// The two values differ in the lowest bit, which gives the byte order of the words fed to the
// checksum. The header's own fields are read as big-endian either way.
constexpr quint32 kMagicLittleEndian = 0x377f0682;
constexpr quint32 kMagicBigEndian = 0x377f0683;
constexpr qint64 kHeaderSize = 32;
constexpr qint64 kFrameHeaderSize = 24;

quint32 be32(const unsigned char *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint16 be16(const unsigned char *p)
{
    return quint16((quint16(p[0]) << 8) | quint16(p[1]));
}

quint32 le32(const unsigned char *p)
{
    return (quint32(p[3]) << 24) | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | quint32(p[0]);
}

// A b-tree varint at `p` (at most 9 bytes, big-endian 7-bit groups, the ninth byte whole), none
// when it would run past `end`.
std::optional<qint64> varint(const unsigned char *p, const unsigned char *end, const unsigned char **next)
{
    // Bytes 0x81 0x00 give 1, then (1 << 7) | 0 = 128, with `*next` two bytes on. Eight groups of
    // 7 bits and a whole ninth byte fill all 64 bits, which is how negative rowids come out of the
    // cast.
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end)
            return std::nullopt;
        const unsigned char byte = p[i];
        if (i == 8) {
            value = (value << 8) | byte;
            *next = p + 9;
            return qint64(value);
        }
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) {
            *next = p + i + 1;
            return qint64(value);
        }
    }
    return std::nullopt;
}

bool readAt(int fd, unsigned char *into, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        // pread may return fewer bytes than asked, so the loop goes on from where it stopped. A
        // return of 0 means the file ended early, for instance because it was cut after its size
        // was taken.
        const ssize_t n = ::pread(fd, into + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

// The sums are read as well as written, so a run of bytes can be fed in pieces, each a multiple of
// 8 bytes; a remainder is ignored. Overflow wraps by design. From sums 0 and 0, the words 1 and 2
// give sum1 = 1 and sum2 = 2 + 1 = 3.
void checksum(QByteArrayView bytes, bool bigEndianWords, quint32 &sum1, quint32 &sum2)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype words = bytes.size() / 4;
    quint32 s1 = sum1;
    quint32 s2 = sum2;
    for (qsizetype i = 0; i + 1 < words; i += 2) {
        const quint32 a = bigEndianWords ? be32(p + 4 * i) : le32(p + 4 * i);
        const quint32 b = bigEndianWords ? be32(p + 4 * (i + 1)) : le32(p + 4 * (i + 1));
        s1 += a + s2;
        s2 += b + s1;
    }
    sum1 = s1;
    sum2 = s2;
}

LeafRows tableLeafRows(QByteArrayView page, quint32 pageNumber)
{
    LeafRows rows;
    // Page 1 begins with the 100-byte file header, so its b-tree header comes after that. Cell
    // offsets still count from the start of the page.
    const qsizetype header = pageNumber == 1 ? 100 : 0;
    if (page.size() < header + 8)
        return { PageKind::Malformed };
    const auto *base = reinterpret_cast<const unsigned char *>(page.data());
    const unsigned char *end = base + page.size();
    if (base[header] == 0x05)
        return { PageKind::TableInterior };
    // Index and overflow pages, among others, leave here with the default LeafRows.
    if (base[header] != 0x0d)
        return rows;
    rows.kind = PageKind::TableLeaf;
    rows.cells = be16(base + header + 3);
    // The cell pointers follow the 8-byte page header, two bytes each: 3 cells on an ordinary page
    // need 8 + 6 = 14 bytes.
    if (header + 8 + 2 * rows.cells > page.size())
        return { PageKind::Malformed };
    bool first = true;
    for (qsizetype i = 0; i < rows.cells; ++i) {
        const quint16 at = be16(base + header + 8 + 2 * i);
        if (at >= page.size())
            return { PageKind::Malformed };
        const unsigned char *next = nullptr;
        // A leaf cell starts with its payload length, decoded only to find where the rowid begins.
        if (!varint(base + at, end, &next))
            return { PageKind::Malformed };
        const std::optional<qint64> rowid = varint(next, end, &next);
        if (!rowid)
            return { PageKind::Malformed };
        if (first || *rowid < rows.minRowid)
            rows.minRowid = *rowid;
        if (first || *rowid > rows.maxRowid)
            rows.maxRowid = *rowid;
        first = false;
    }
    // An empty leaf gets the range 1 to 0, which contains no rowid.
    if (rows.cells == 0) {
        rows.minRowid = 1;
        rows.maxRowid = 0;
    }
    return rows;
}

Result scan(const QString &walPath, const std::optional<Position> &from)
{
    Result result;
    // O_NOFOLLOW makes a symbolic link at the path fail, and O_NONBLOCK keeps the open from
    // hanging on a FIFO. The type is then checked on the descriptor, so it concerns the very file
    // that is read.
    const UniqueFd fd(
        ::open(QFile::encodeName(walPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat st { };
    if (!fd.isValid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return result;
    result.position.device = st.st_dev;
    result.position.inode = st.st_ino;
    const qint64 size = st.st_size;

    unsigned char header[kHeaderSize];
    if (size < kHeaderSize || !readAt(fd.get(), header, kHeaderSize, 0))
        return result;
    const quint32 magic = be32(header);
    const quint32 pageSize = be32(header + 8);
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 5000 & 4999
    // is not. The bounds also limit the frame buffer allocated further down.
    if ((magic != kMagicLittleEndian && magic != kMagicBigEndian) || pageSize < 512 || pageSize > 65536
        || (pageSize & (pageSize - 1)) != 0)
        return result;
    const bool bigEndian = magic == kMagicBigEndian;
    quint32 sum1 = 0;
    quint32 sum2 = 0;
    // These sums also seed the first frame's checksum, so every frame is chained back to the
    // header.
    checksum(QByteArrayView(reinterpret_cast<const char *>(header), 24), bigEndian, sum1, sum2);
    if (sum1 != be32(header + 24) || sum2 != be32(header + 28))
        return result;
    result.noLog = false;
    result.position.salt1 = be32(header + 16);
    result.position.salt2 = be32(header + 20);
    result.position.pageSize = pageSize;
    result.position.sum1 = sum1;
    result.position.sum2 = sum2;
    result.position.offset = kHeaderSize;

    qint64 offset = kHeaderSize;
    // The salts change when SQLite restarts the log from its beginning, so equal salts in the same
    // file mean the saved offset still points into the same run of frames. An offset beyond the
    // size means the log was cut.
    const bool continued = from && from->device == result.position.device
        && from->inode == result.position.inode && from->salt1 == result.position.salt1
        && from->salt2 == result.position.salt2 && from->pageSize == pageSize && from->offset >= kHeaderSize
        && from->offset <= size;
    if (continued) {
        offset = from->offset;
        sum1 = from->sum1;
        sum2 = from->sum2;
        result.position = *from;
        result.continuity = Continuity::Continued;
    } else if (from && *from == Position {}) {
        // There was no log: every frame of this one came after.
        result.continuity = Continuity::Continued;
    }

    // Pages of the commit being read are held back until its commit frame is seen.
    QList<std::pair<qint64, qint64>> pending;
    bool pendingEmpty = false;
    bool pendingInterior = false;
    // With 4096-byte pages a frame takes 24 + 4096 = 4120 bytes, so the frames start at offsets
    // 32, 4152 and so on.
    const qint64 frameSize = kFrameHeaderSize + pageSize;
    std::vector<unsigned char> frame(static_cast<size_t>(frameSize));
    while (offset + frameSize <= size) {
        if (!readAt(fd.get(), frame.data(), frameSize, offset))
            break;
        const quint32 pageNumber = be32(frame.data());
        const quint32 commitSize = be32(frame.data() + 4);
        // Other salts mark a frame left from before the log was restarted; the current frames end
        // there.
        if (pageNumber == 0 || be32(frame.data() + 8) != result.position.salt1
            || be32(frame.data() + 12) != result.position.salt2)
            break;
        // The checksum covers the first 8 bytes of the frame header and the page, but not the
        // salts and sums between them.
        checksum(QByteArrayView(reinterpret_cast<const char *>(frame.data()), 8), bigEndian, sum1, sum2);
        checksum(QByteArrayView(reinterpret_cast<const char *>(frame.data() + kFrameHeaderSize), pageSize),
            bigEndian, sum1, sum2);
        if (sum1 != be32(frame.data() + 16) || sum2 != be32(frame.data() + 20))
            break;
        offset += frameSize;
        // Page 1 is the root of the schema's own table, and it holds the file's header: SQLite
        // writes it whenever the file grows, so an append to a large table writes it too. What
        // it names is the schema, whose changes show in the schema's version, which a reader of
        // the changes compares; its rows are not any table's rows.
        if (result.continuity == Continuity::Continued && pageNumber != 1) {
            // Without continuity the pages are not decoded, yet the walk goes on to find the end
            // of the last commit.
            const LeafRows rows = tableLeafRows(
                QByteArrayView(reinterpret_cast<const char *>(frame.data() + kFrameHeaderSize), pageSize),
                pageNumber);
            // Neither kind has a rowid range to report, so the flag is the only trace that such a
            // page was written.
            if (rows.kind == PageKind::Malformed || (rows.kind == PageKind::TableLeaf && rows.cells == 0))
                pendingEmpty = true;
            else if (rows.kind == PageKind::TableLeaf)
                pending.append({ rows.minRowid, rows.maxRowid });
            else if (rows.kind == PageKind::TableInterior)
                pendingInterior = true;
        }
        // A nonzero size marks the last frame of a commit. If frame 2 commits and frame 3 does
        // not, the position stays after frame 2, what frame 3 showed is dropped, and the next scan
        // reads frame 3 again.
        if (commitSize != 0) {
            result.position.offset = offset;
            result.position.sum1 = sum1;
            result.position.sum2 = sum2;
            result.leafRowidRanges += pending;
            result.emptyLeaf = result.emptyLeaf || pendingEmpty;
            result.tableInteriorWritten = result.tableInteriorWritten || pendingInterior;
            pending.clear();
            pendingEmpty = false;
            pendingInterior = false;
        }
    }
    return result;
}

} // namespace zarvo::SqliteWalScan
