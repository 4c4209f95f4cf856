/*
 * Checks a list of message rows, ordered by row id, that keeps a compact form while its values fit
 * and a plain, wider form once one doesn't. Rows enter through append or through replace, which
 * swaps a whole window of row ids, and at() must return the same values in either form. The first
 * row kept sets the base from which the compact form counts row ids. One test probes the limits of
 * each value, others the windows and the return to the compact form, and the last compares random
 * changes with an ordinary vector.
 */
#include "conversations/WhatsAppKeptRows.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace zarvo;

namespace {

using Row = WhatsAppKeptRows::Row;

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
// Compact times lie strictly between minus and plus this value; the cases below show that both
// ends themselves need the plain form.
constexpr qint64 k47 = qint64(1) << 47;

// A row without a time gets ts 0, so two such rows compare equal whatever time the caller passed.
Row row(qint64 rowid, qint64 ts, qint32 thread = 0, bool incoming = false, bool tsNull = false)
{
    return { rowid, tsNull ? 0 : ts, thread, incoming, tsNull };
}

std::vector<Row> all(const WhatsAppKeptRows &rows)
{
    std::vector<Row> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        out.push_back(rows.at(i));
    return out;
}

// Rows are compared as text in places, so a failure prints the full lists; a missing time reads
// "null" and can't be mistaken for time 0.
std::string describe(const std::vector<Row> &rows)
{
    std::string out;
    for (const Row &r : rows) {
        out += std::to_string(r.rowid) + " ts " + (r.tsNull ? std::string("null") : std::to_string(r.ts))
            + " thread " + std::to_string(r.thread) + (r.incoming ? " in" : " out") + "\n";
    }
    return out;
}

} // namespace

// Each row after a first one at row id `base`: read back as it was put in, in the compact form
// exactly while it fits it.
TEST(WhatsAppKeptRows, EveryValueReadsBackAsPutAndTheFormFollowsTheRange)
{
    struct Case {
        const char *name;
        qint64 base;
        Row second;
        bool compact;
    };
    // Row ids fit while their distance from the base is below 2^32. The last and next-to-last
    // cases have distances beyond int64, where a wrapped subtraction would come out negative and
    // look small, so they guard the range check itself. Threads fit from -1 up to 0x7ffe.
    const Case cases[] = {
        { "milliseconds of today", 1, row(2, 1'760'551'154'958, 3, true), true },
        { "seconds", 1, row(2, 1'700'000'000), true },
        { "zero and negative time", 1, row(2, -1, 0, true), true },
        { "no time", 1, row(2, 0, 5, true, true), true },
        { "highest time that fits", 1, row(2, k47 - 1), true },
        { "lowest time that fits", 1, row(2, -k47 + 1), true },
        { "time past the range", 1, row(2, k47), false },
        { "time standing where no time is kept", 1, row(2, -k47), false },
        { "nanoseconds since 2001", 1, row(2, 787'000'000'000'000'000), false },
        { "highest int64 time", 1, row(2, kMax), false },
        { "lowest int64 time", 1, row(2, kMin), false },
        { "no thread", 1, row(2, 5, -1, true), true },
        { "highest thread that fits", 1, row(2, 5, 0x7ffe), true },
        { "thread past the range", 1, row(2, 5, 0x7fff), false },
        { "row id 2^32 - 1 after the first", 0, row(0xffff'ffff, 5), true },
        { "row id 2^32 after the first", 0, row(qint64(1) << 32, 5), false },
        { "negative row ids", -10, row(-3, 5), true },
        { "lowest row id to the highest", kMin, row(kMax, 5), false },
        { "highest row id after a negative one", -1, row(kMax, 5), false },
    };
    for (const Case &c : cases) {
        WhatsAppKeptRows rows;
        // This row fits the compact form for every base, so the form checked below depends on the
        // second row alone.
        const Row first = row(c.base, 7, 1, true);
        rows.append(first);
        rows.append(c.second);
        EXPECT_EQ(rows.isCompact(), c.compact) << c.name;
        ASSERT_EQ(rows.size(), 2u) << c.name;
        // Checked even when the second row forced the plain form, since switching must carry over
        // the rows already kept.
        EXPECT_EQ(rows.at(0), first) << c.name;
        EXPECT_EQ(rows.at(1), c.second) << c.name;
        EXPECT_EQ(rows.lastRowid(), c.second.rowid) << c.name;
        EXPECT_EQ(rows.bytesUsed(),
            2 * (c.compact ? WhatsAppKeptRows::kCompactRowBytes : WhatsAppKeptRows::kPlainRowBytes))
            << c.name;
    }
}

// A window replaced: the rows in it are told as they go, the fresh ones take their place, the
// rows around them stay; a fresh row that does not fit turns every row to the plain form.
TEST(WhatsAppKeptRows, AWindowIsReplacedInPlaceInEitherForm)
{
    struct Case {
        const char *name;
        qint64 lo;
        qint64 hi;
        std::vector<Row> fresh;
        std::vector<qint64> gone; // row ids told removed
        bool compact;
    };
    // Both ends of a window belong to it. "Rows before the first" turns plain although its values
    // are small: the base is 10, and row 5 lies below it. The window from 21 to 29 holds no row,
    // so nothing is told removed and row 25 is simply added.
    const Case cases[] = {
        { "one row edited", 20, 20, { row(20, 99, 2, true) }, { 20 }, true },
        { "rows deleted", 15, 35, {}, { 20, 30 }, true },
        { "rows added past the end", 51, kMax, { row(51, 1), row(60, 2) }, {}, true },
        { "rows before the first", kMin, 9, { row(5, 1) }, {}, false },
        { "a window between rows", 21, 29, { row(25, 3) }, {}, true },
        { "everything", kMin, kMax, { row(10, 1) }, { 10, 20, 30, 40, 50 }, true },
        { "a row past 2^32", 41, kMax, { row(qint64(1) << 40, 1) }, { 50 }, false },
        { "a time past the range", 30, 30, { row(30, k47, 0, true) }, { 30 }, false },
    };
    for (const Case &c : cases) {
        WhatsAppKeptRows rows;
        std::vector<Row> expected;
        for (qint64 id = 10; id <= 50; id += 10) {
            rows.append(row(id, id * 1000, qint32(id % 3), id % 20 == 0));
            expected.push_back(rows.at(rows.size() - 1));
        }
        std::vector<qint64> gone;
        rows.replace(c.lo, c.hi, c.fresh, [&](const Row &r) { gone.push_back(r.rowid); });
        std::erase_if(expected, [&](const Row &r) { return r.rowid >= c.lo && r.rowid <= c.hi; });
        // With the window's rows erased, the first row at or after lo is the one just behind the
        // window, so inserting there keeps the list sorted.
        expected.insert(std::lower_bound(expected.begin(), expected.end(), c.lo,
                            [](const Row &r, qint64 id) { return r.rowid < id; }),
            c.fresh.begin(), c.fresh.end());
        // The order counts too: removed rows are told by ascending row id.
        EXPECT_EQ(gone, c.gone) << c.name;
        EXPECT_EQ(describe(all(rows)), describe(expected)) << c.name;
        EXPECT_EQ(rows.isCompact(), c.compact) << c.name;
    }
}

// Rows emptied and filled again count from the first row kept then; clearing goes back to the
// compact form.
TEST(WhatsAppKeptRows, EmptiedRowsTakeANewBaseAndClearingMakesThemCompactAgain)
{
    WhatsAppKeptRows rows;
    rows.append(row(1, 1));
    rows.replace(kMin, kMax, {}, [](const Row &) {});
    ASSERT_TRUE(rows.empty());
    // 2^50 is too far from the old base of 1 to fit, so the list stays compact only if the base is
    // taken anew from the first fresh row.
    const qint64 far = qint64(1) << 50;
    rows.replace(kMin, kMax, { row(far, 1), row(far + 5, 2) }, [](const Row &) {});
    EXPECT_TRUE(rows.isCompact());
    EXPECT_EQ(rows.lastRowid(), far + 5);

    // 2^33 past the new base is beyond the 32-bit distance, which forces the plain form that
    // clear() must undo.
    rows.append(row(far + (qint64(1) << 33), 3));
    EXPECT_FALSE(rows.isCompact());
    EXPECT_EQ(rows.size(), 3u);
    rows.clear();
    EXPECT_TRUE(rows.empty());
    rows.append(row(7, 7));
    EXPECT_TRUE(rows.isCompact());
    EXPECT_EQ(rows.at(0), row(7, 7));
}

// Random windows replaced on random rows, the values drawn around the edges of the compact
// form: the kept rows always equal a plain sorted list given the same changes.
TEST(WhatsAppKeptRows, RandomReplacementsMatchAPlainList)
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        std::mt19937_64 rng(seed);
        auto pick = [&](qint64 lo, qint64 hi) { return std::uniform_int_distribution<qint64>(lo, hi)(rng); };
        // Even seeds now and then draw a time of plus or minus 2^47 or a thread of 0x7fff, which
        // the compact form can't hold, so the switch happens in the middle of a run.
        const bool edges = seed % 2 == 0;
        auto randomRow = [&](qint64 rowid) {
            const qint64 ts = edges && pick(0, 30) == 0 ? (pick(0, 1) ? k47 : -k47) : pick(-k47 + 1, k47 - 1);
            const qint32 thread = edges && pick(0, 30) == 0 ? 0x7fff : qint32(pick(-1, 300));
            return row(rowid, ts, thread, pick(0, 1) == 1, pick(0, 9) == 0);
        };
        WhatsAppKeptRows rows;
        std::vector<Row> plain;
        for (qint64 id = 1; id <= 200; id += pick(1, 3)) {
            rows.append(randomRow(id));
            // The model takes the row as read back from the list; that reading back is faithful is
            // what the first test checks.
            plain.push_back(rows.at(rows.size() - 1));
        }
        for (int step = 0; step < 60; ++step) {
            // Windows can begin before the first row or past the last one, so insertion at both
            // ends gets tried.
            const qint64 lo = pick(-5, 260);
            const qint64 hi = lo + pick(0, 40);
            std::vector<Row> fresh;
            // Starting at lo gives every window at least one fresh row, and the ids rise and stay
            // within the window, which keeps both lists sorted.
            for (qint64 id = lo; id <= hi; id += pick(1, 6))
                fresh.push_back(randomRow(id));
            std::vector<Row> told;
            rows.replace(lo, hi, fresh, [&](const Row &r) { told.push_back(r); });
            std::vector<Row> taken;
            // Collects the rows while erasing them, giving the sequence the callback should have
            // told.
            std::erase_if(plain, [&](const Row &r) {
                const bool in = r.rowid >= lo && r.rowid <= hi;
                if (in)
                    taken.push_back(r);
                return in;
            });
            plain.insert(std::lower_bound(plain.begin(), plain.end(), lo,
                             [](const Row &r, qint64 id) { return r.rowid < id; }),
                fresh.begin(), fresh.end());
            // Fatal, because each step builds on the one before and every later comparison would
            // fail as well; seed and step tell where the lists first parted.
            ASSERT_EQ(describe(told), describe(taken)) << "seed " << seed << " step " << step;
            ASSERT_EQ(describe(all(rows)), describe(plain)) << "seed " << seed << " step " << step;
        }
    }
}
