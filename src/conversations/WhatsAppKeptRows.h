#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zarvo {

// What the WhatsApp list keeps of each message of the cache, in row id order: its thread (an
// index the keeper gives each thread id), whether it came from someone else and its time.
//
// Kept in 12 bytes a row while every row fits that form exactly: row ids within 2^32 of the
// first one kept, times within ±2^47 (milliseconds since 1970 up to the year 6429; seconds
// always), at most 32,767 thread indexes. A row that does not fit turns the whole set into
// the plain form of 24 bytes a row, which stands for any value, until it is cleared.
class WhatsAppKeptRows {
public:
    struct Row {
        qint64 rowid = 0;
        qint64 ts = 0;
        qint32 thread = -1; // the keeper's index of the thread id; -1 for none (NULL)
        bool incoming = false; // from_me = 0
        bool tsNull = false;

        friend bool operator==(const Row &, const Row &) = default;
    };

    void clear();
    void reserve(std::size_t rows);
    // A row whose id is greater than every kept one.
    void append(const Row &row);

    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] Row at(std::size_t index) const;
    // The highest kept row id; only when not empty.
    [[nodiscard]] qint64 lastRowid() const;

    // The kept rows with ids in [lo, hi] replaced by `fresh` (in id order, every id in
    // [lo, hi]); `removed` is told each row taken out before it goes.
    void replace(qint64 lo, qint64 hi, const std::vector<Row> &fresh, const std::function<void(const Row &)> &removed);

    // Whether the rows are in the 12-byte form.
    [[nodiscard]] bool isCompact() const { return !m_plainForm; }
    // The bytes the kept rows take (the rows, not the room reserved past them).
    [[nodiscard]] std::size_t bytesUsed() const;

    // The bytes of one row in each form.
    static constexpr std::size_t kCompactRowBytes = 12;
    static constexpr std::size_t kPlainRowBytes = 24;

private:
    struct Compact {
        quint32 rowidOffset; // from m_base
        quint32 tsLow; // the time's low 32 bits
        quint32 rest; // bits 0-15 the time's bits 32-47, 16-30 the thread, 31 incoming
    };

    // Times are kept as 48-bit two's complement numbers; the lowest of them stands for NULL.
    static constexpr qint64 kTsLimit = qint64(1) << 47;
    static constexpr qint64 kTsNull = -kTsLimit;
    static constexpr quint32 kNoThread = 0x7fff;
    static constexpr quint32 kIncomingBit = 0x8000'0000u;

    [[nodiscard]] bool compact(const Row &row, Compact &out) const;
    [[nodiscard]] Row expand(const Compact &row) const;
    [[nodiscard]] qint64 rowidOf(const Compact &row) const { return m_base + qint64(row.rowidOffset); }
    void toPlainForm();

    std::vector<Compact> m_compact;
    std::vector<Row> m_plain;
    bool m_plainForm = false;
    qint64 m_base = 0; // the row id offsets count from; taken from the first row kept
};

// Inline: the whole read appends every row of the cache and reads them all back once.
inline bool WhatsAppKeptRows::compact(const Row &row, Compact &out) const
{
    // The offset from the base, in unsigned arithmetic (exact once rowid >= base).
    if (row.rowid < m_base || quint64(row.rowid) - quint64(m_base) > 0xffff'ffffu)
        return false;
    if (!row.tsNull && (row.ts <= kTsNull || row.ts >= kTsLimit))
        return false;
    if (row.thread < -1 || row.thread >= qint32(kNoThread))
        return false;
    const quint64 ts = quint64(row.tsNull ? kTsNull : row.ts);
    const quint32 thread = row.thread < 0 ? kNoThread : quint32(row.thread);
    out.rowidOffset = quint32(quint64(row.rowid) - quint64(m_base));
    out.tsLow = quint32(ts);
    out.rest = quint32((ts >> 32) & 0xffff) | (thread << 16) | (row.incoming ? kIncomingBit : 0);
    return true;
}

inline WhatsAppKeptRows::Row WhatsAppKeptRows::expand(const Compact &row) const
{
    // Sign-extended from 48 bits.
    const qint64 ts = qint64((quint64(row.rest & 0xffff) << 48) | (quint64(row.tsLow) << 16)) >> 16;
    const quint32 thread = (row.rest >> 16) & 0x7fff;
    Row out;
    out.rowid = rowidOf(row);
    out.tsNull = ts == kTsNull;
    out.ts = out.tsNull ? 0 : ts;
    out.thread = thread == kNoThread ? -1 : qint32(thread);
    out.incoming = (row.rest & kIncomingBit) != 0;
    return out;
}

inline WhatsAppKeptRows::Row WhatsAppKeptRows::at(std::size_t index) const
{
    return m_plainForm ? m_plain[index] : expand(m_compact[index]);
}

inline std::size_t WhatsAppKeptRows::size() const
{
    return m_plainForm ? m_plain.size() : m_compact.size();
}

inline void WhatsAppKeptRows::append(const Row &row)
{
    if (!m_plainForm) {
        if (m_compact.empty())
            m_base = row.rowid;
        Compact kept;
        if (compact(row, kept)) {
            m_compact.push_back(kept);
            return;
        }
        toPlainForm();
    }
    m_plain.push_back(row);
}

} // namespace zarvo
