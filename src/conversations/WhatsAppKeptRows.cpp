/*
 * Holds the rows in one of two vectors, with m_plainForm telling which is in use, and swaps a
 * range of ids in place. Both stay sorted by row id, which lets replace find its range by binary
 * search. Once a row has forced the plain form, later edits work on that vector alone.
 */
#include "conversations/WhatsAppKeptRows.h"

#include <algorithm>

namespace zarvo {

static_assert(sizeof(WhatsAppKeptRows::Row) == WhatsAppKeptRows::kPlainRowBytes);

void WhatsAppKeptRows::clear()
{
    m_compact = {};
    m_plain = {};
    m_plainForm = false;
    m_base = 0;
}

void WhatsAppKeptRows::reserve(std::size_t rows)
{
    if (m_plainForm)
        m_plain.reserve(rows);
    else
        m_compact.reserve(rows);
}

qint64 WhatsAppKeptRows::lastRowid() const
{
    return m_plainForm ? m_plain.back().rowid : rowidOf(m_compact.back());
}

std::size_t WhatsAppKeptRows::bytesUsed() const
{
    static_assert(sizeof(Compact) == kCompactRowBytes);
    return m_plainForm ? m_plain.size() * sizeof(Row) : m_compact.size() * sizeof(Compact);
}

void WhatsAppKeptRows::toPlainForm()
{
    if (m_plainForm)
        return;
    std::vector<Row> plain;
    // The extra place is for the row that append adds right after the change of form.
    plain.reserve(m_compact.size() + 1);
    for (const Compact &row : m_compact)
        plain.push_back(expand(row));
    m_plain = std::move(plain);
    m_compact = {};
    m_plainForm = true;
}

void WhatsAppKeptRows::replace(
    qint64 lo, qint64 hi, const std::vector<Row> &fresh, const std::function<void(const Row &)> &removed)
{
    if (!m_plainForm) {
        // With nothing kept, no offset depends on the old base, so it can move to the first new
        // id.
        if (m_compact.empty() && !fresh.empty())
            m_base = fresh.front().rowid;
        // Every fresh row is packed before a kept one is touched, so a misfit leaves the compact
        // rows whole for toPlainForm.
        std::vector<Compact> kept(fresh.size());
        bool fits = true;
        for (std::size_t i = 0; fits && i < fresh.size(); ++i)
            fits = compact(fresh[i], kept[i]);
        if (fits) {
            // With ids 3, 5 and 9 kept and a range of 4 to 8, first stops at 5 and last at 9, so
            // only 5 goes.
            const auto first = std::lower_bound(m_compact.begin(), m_compact.end(), lo,
                [this](const Compact &row, qint64 id) { return rowidOf(row) < id; });
            const auto last = std::upper_bound(first, m_compact.end(), hi,
                [this](qint64 id, const Compact &row) { return id < rowidOf(row); });
            for (auto it = first; it != last; ++it)
                removed(expand(*it));
            const auto at = m_compact.erase(first, last);
            m_compact.insert(at, kept.begin(), kept.end());
            return;
        }
        toPlainForm();
    }
    const auto first = std::lower_bound(
        m_plain.begin(), m_plain.end(), lo, [](const Row &row, qint64 id) { return row.rowid < id; });
    const auto last = std::upper_bound(
        first, m_plain.end(), hi, [](qint64 id, const Row &row) { return id < row.rowid; });
    for (auto it = first; it != last; ++it)
        removed(*it);
    const auto at = m_plain.erase(first, last);
    m_plain.insert(at, fresh.begin(), fresh.end());
}

} // namespace zarvo
