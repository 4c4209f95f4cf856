#include "conversations/WhatsAppListKeeper.h"

#include "conversations/WhatsAppKeptRows.h"

#include "core/FileIdentity.h"
#include "core/SqliteDatabase.h"
#include "core/SqliteReadTransaction.h"
#include "core/SqliteWalScan.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

namespace {

constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
constexpr qint64 kHighest = std::numeric_limits<qint64>::max();

using KeptRow = WhatsAppKeptRows::Row;

// Per thread id found among the messages: how many there are, and the times of those from
// others (sorted), from which the unread count for any seen time follows.
struct ThreadCounts {
    qint64 messages = 0;
    std::vector<qint64> incoming;
};

struct KeptThread {
    std::optional<QString> jid;
    std::string jidBytes;
    std::optional<QString> name;
    bool tsNull = false;
    qint64 ts = 0;
    bool seenNull = true;
    qint64 seen = 0;
};

// The thread ids met among the messages, each given the next index: an open-addressed table of
// indexes, a power of two in size and at most half full, over the ids' bytes. Looked up once for
// every message of a whole read, where the standard map's lookup (a division by a prime each
// time, and its hash of every byte) took a tenth of the read's time.
class ThreadIds {
public:
    // The index of `id`; a new id is given the next one.
    qint32 intern(std::string_view id)
    {
        if ((m_ids.size() + 1) * 2 > m_slots.size())
            grow();
        std::size_t at = hashOf(id) & (m_slots.size() - 1);
        for (;; at = (at + 1) & (m_slots.size() - 1)) {
            const qint32 index = m_slots[at];
            if (index < 0)
                break;
            if (m_ids[size_t(index)] == id)
                return index;
        }
        const auto index = qint32(m_ids.size());
        m_ids.emplace_back(id);
        m_slots[at] = index;
        return index;
    }

    // The index of `id`, -1 when it was never met.
    [[nodiscard]] qint32 find(std::string_view id) const
    {
        if (m_slots.empty())
            return -1;
        for (std::size_t at = hashOf(id) & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            const qint32 index = m_slots[at];
            if (index < 0 || m_ids[size_t(index)] == id)
                return index;
        }
    }

private:
    // Thread ids are short (about 30 bytes): eight bytes at a time, multiplied and folded.
    static std::size_t hashOf(std::string_view s)
    {
        quint64 h = 0x9e37'79b9'7f4a'7c15ull ^ s.size();
        const char *p = s.data();
        std::size_t left = s.size();
        for (; left >= 8; p += 8, left -= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            h = (h ^ word) * 0xff51'afd7'ed55'8ccdull;
            h ^= h >> 32;
        }
        quint64 tail = 0;
        for (std::size_t i = 0; i < left; ++i)
            tail |= quint64(uchar(p[i])) << (8 * i);
        h = (h ^ tail) * 0xc4ce'b9fe'1a85'ec53ull;
        return std::size_t(h ^ (h >> 29));
    }

    void grow()
    {
        std::vector<qint32> table(std::max<std::size_t>(64, m_slots.size() * 2), -1);
        for (std::size_t index = 0; index < m_ids.size(); ++index) {
            std::size_t at = hashOf(m_ids[index]) & (table.size() - 1);
            while (table[at] >= 0)
                at = (at + 1) & (table.size() - 1);
            table[at] = qint32(index);
        }
        m_slots = std::move(table);
    }

    std::vector<std::string> m_ids;
    std::vector<qint32> m_slots; // -1: empty
};

enum class RowRead { Ok, Unsupported };

constexpr const char *kRowsSql = "SELECT rowid, thread_jid, from_me, ts FROM messages ORDER BY rowid";
constexpr const char *kWindowSql = "SELECT rowid, thread_jid, from_me, ts FROM messages\n"
                                   "WHERE rowid >= ?1 AND rowid <= ?2 ORDER BY rowid";
constexpr const char *kBoundsSql = "SELECT (SELECT max(rowid) FROM messages WHERE rowid < ?1),\n"
                                   "       (SELECT min(rowid) FROM messages WHERE rowid > ?2)";
constexpr const char *kCountSql = "SELECT count(*) FROM messages";

} // namespace

struct WhatsAppListKeeper::State {
    std::optional<SqliteDatabase> db;
    FileIdentity file;
    // The file as of the last read (a log that comes later holds every change since only while
    // the file stays as it was).
    FileIdentity fileAtRead;
    qint64 dataVersion = -1;
    qint64 schemaVersion = -1;
    std::optional<SqliteWalScan::Position> wal;
    // The values below stand for the cache as of dataVersion.
    bool kept = false;
    // The cache holds values the kept form does not stand for.
    bool unsupported = false;
    WhatsAppListReader::Schema schema;
    WhatsAppKeptRows rows;
    ThreadIds threadIndex;
    std::vector<ThreadCounts> counts;
    QList<KeptThread> threads;

    void forget()
    {
        kept = false;
        rows.clear();
        threadIndex = {};
        counts = {};
        threads = {};
    }

    qint32 intern(std::string_view jid)
    {
        const qint32 index = threadIndex.intern(jid);
        if (size_t(index) == counts.size())
            counts.emplace_back();
        return index;
    }

    RowRead readRow(const SqliteStatement &statement, KeptRow &row)
    {
        row.rowid = statement.columnInt64(0);
        switch (statement.columnType(1)) {
        case SqliteStatement::ColumnType::Text: {
            const std::optional<QByteArrayView> bytes = statement.columnTextBytes(1);
            row.thread
                = intern(bytes ? std::string_view(bytes->data(), size_t(bytes->size())) : std::string_view());
            break;
        }
        case SqliteStatement::ColumnType::Null:
            row.thread = -1;
            break;
        default:
            return RowRead::Unsupported;
        }
        // from_me = 0: true only for a number equal to zero.
        switch (statement.columnType(2)) {
        case SqliteStatement::ColumnType::Integer:
            row.incoming = statement.columnInt64(2) == 0;
            break;
        case SqliteStatement::ColumnType::Float:
            row.incoming = statement.columnDouble(2) == 0.0;
            break;
        default:
            row.incoming = false;
            break;
        }
        switch (statement.columnType(3)) {
        case SqliteStatement::ColumnType::Integer:
            row.ts = statement.columnInt64(3);
            row.tsNull = false;
            break;
        case SqliteStatement::ColumnType::Null:
            row.ts = 0;
            row.tsNull = true;
            break;
        default:
            return RowRead::Unsupported;
        }
        return RowRead::Ok;
    }

    void add(const KeptRow &row)
    {
        if (row.thread < 0)
            return;
        ThreadCounts &c = counts[size_t(row.thread)];
        ++c.messages;
        if (row.incoming && !row.tsNull)
            c.incoming.insert(std::upper_bound(c.incoming.begin(), c.incoming.end(), row.ts), row.ts);
    }

    void remove(const KeptRow &row)
    {
        if (row.thread < 0)
            return;
        ThreadCounts &c = counts[size_t(row.thread)];
        --c.messages;
        if (row.incoming && !row.tsNull) {
            const auto at = std::lower_bound(c.incoming.begin(), c.incoming.end(), row.ts);
            if (at != c.incoming.end() && *at == row.ts)
                c.incoming.erase(at);
        }
    }

    // Reads every thread; false on an error or a value the kept form does not stand for.
    bool readThreads()
    {
        QList<KeptThread> read;
        SqliteResult<SqliteStatement> statement
            = db->prepare(WhatsAppListReader::threadsStatement(schema).toStdString());
        if (!statement)
            return false;
        for (;;) {
            const SqliteStatement::StepResult step = statement->step();
            if (step == SqliteStatement::StepResult::Done)
                break;
            if (step != SqliteStatement::StepResult::Row)
                return false;
            KeptThread thread;
            switch (statement->columnType(1)) {
            case SqliteStatement::ColumnType::Text: {
                const std::optional<QByteArrayView> bytes = statement->columnTextBytes(1);
                thread.jidBytes = bytes ? std::string(bytes->data(), size_t(bytes->size())) : std::string();
                thread.jid = statement->columnText(1);
                break;
            }
            case SqliteStatement::ColumnType::Null:
                break;
            default:
                unsupported = true;
                return false;
            }
            thread.name = statement->columnText(2);
            for (const auto &[column, isNull, value] : { std::tuple { 3, &thread.tsNull, &thread.ts },
                     std::tuple { 4, &thread.seenNull, &thread.seen } }) {
                const SqliteStatement::ColumnType type = statement->columnType(column);
                if (type != SqliteStatement::ColumnType::Integer
                    && type != SqliteStatement::ColumnType::Null) {
                    unsupported = true;
                    return false;
                }
                *isNull = type == SqliteStatement::ColumnType::Null;
                *value = statement->columnInt64(column);
            }
            read.append(std::move(thread));
        }
        threads = std::move(read);
        return true;
    }

    // The rows of [lo, hi] read again in place of the kept ones.
    bool replaceWindow(SqliteStatement &window, qint64 lo, qint64 hi)
    {
        std::vector<KeptRow> fresh;
        if (!window.reset() || !window.bindInt64(1, lo) || !window.bindInt64(2, hi))
            return false;
        for (;;) {
            const SqliteStatement::StepResult step = window.step();
            if (step == SqliteStatement::StepResult::Done)
                break;
            if (step != SqliteStatement::StepResult::Row)
                return false;
            KeptRow row;
            if (readRow(window, row) != RowRead::Ok) {
                unsupported = true;
                return false;
            }
            fresh.push_back(row);
        }
        rows.replace(lo, hi, fresh, [this](const KeptRow &row) { remove(row); });
        for (const KeptRow &row : fresh)
            add(row);
        return true;
    }
};

WhatsAppListKeeper::WhatsAppListKeeper()
    : m_state(std::make_unique<State>())
{
}

WhatsAppListKeeper::~WhatsAppListKeeper() = default;

WhatsAppListKeeper::Read WhatsAppListKeeper::lastRead() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastRead;
}

WhatsAppListKeeper::Footprint WhatsAppListKeeper::footprint() const
{
    QMutexLocker lock(&m_mutex);
    const State &state = *m_state;
    Footprint out;
    out.messages = state.rows.size();
    for (const ThreadCounts &counts : state.counts)
        out.incomingTimes += counts.incoming.size();
    out.compact = state.rows.isCompact();
    out.bytes = state.rows.bytesUsed() + out.incomingTimes * sizeof(qint64);
    return out;
}

void WhatsAppListKeeper::reset()
{
    QMutexLocker lock(&m_mutex);
    m_state = std::make_unique<State>();
}

void WhatsAppListKeeper::setBetweenLogAndSnapshotForTest(std::function<void()> hook)
{
    QMutexLocker lock(&m_mutex);
    m_betweenLogAndSnapshot = std::move(hook);
}

WhatsAppListRead WhatsAppListKeeper::load(int limit, std::optional<qint64> beforeRaw)
{
    QMutexLocker lock(&m_mutex);
    const QString path = WhatsAppListReader::cachePath();
    if (!QFileInfo::exists(path) || !refresh(path)) {
        m_state->forget();
        m_lastRead = Read::Statement;
        return WhatsAppListReader::loadWhatsApp(limit, beforeRaw);
    }
    return assemble(limit, beforeRaw);
}

bool WhatsAppListKeeper::refresh(const QString &path)
{
    State &state = *m_state;
    const FileIdentity file = FileIdentity::of(path);
    // Another file at the path, or this one cut shorter: nothing kept holds.
    if (state.db && (!file.sameObject(state.file) || file.size < state.file.size))
        m_state = std::make_unique<State>();
    State &current = *m_state;
    if (!current.db) {
        // Only ever used under m_mutex, so without SQLite's own lock around every call.
        SqliteDatabase::OpenOptions options;
        options.serialized = false;
        SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(path, options);
        if (!db)
            return false;
        current.db.emplace(std::move(*db));
    }
    current.file = file;
    if (current.unsupported)
        return false;
    if (current.kept) {
        const std::optional<qint64> version = current.db->singleInt64("PRAGMA data_version");
        if (!version)
            return false;
        if (*version == current.dataVersion) {
            m_lastRead = Read::Unchanged;
            return true;
        }
        if (readChanges(path, *version)) {
            m_lastRead = Read::Changes;
            return true;
        }
        if (current.unsupported)
            return false;
    }
    if (readWhole(path)) {
        m_lastRead = Read::Whole;
        return true;
    }
    return false;
}

bool WhatsAppListKeeper::readWhole(const QString &path)
{
    State &state = *m_state;
    state.forget();
    // Taken before the snapshot: a checkpoint after it shows as another file next time.
    const FileIdentity fileBefore = FileIdentity::of(path);
    // The log's end before the snapshot: commits after it are in the snapshot, or in what the
    // next read takes from the log, or both (read twice, which changes nothing).
    const SqliteWalScan::Result log = SqliteWalScan::scan(path + QStringLiteral("-wal"), std::nullopt);
    SqliteDatabase &db = *state.db;
    SqliteReadTransaction transaction(db);
    if (!transaction.isOpen())
        return false;
    const std::optional<qint64> version = db.singleInt64("PRAGMA data_version");
    const std::optional<qint64> schemaVersion = db.singleInt64("PRAGMA schema_version");
    if (!version || !schemaVersion)
        return false;
    state.schema = WhatsAppListReader::schemaOf(db);
    SqliteResult<SqliteStatement> rows = db.prepare(kRowsSql);
    if (!rows)
        return false;
    // Room for the rows at once from the span of their ids (both ends found at no cost), up to a
    // million rows: ids far apart reserve no more than that, a larger cache grows from there.
    if (const std::optional<qint64> span = db.singleInt64(
            "SELECT (SELECT max(rowid) FROM messages) - (SELECT min(rowid) FROM messages) + 1");
        span && *span > 0)
        state.rows.reserve(size_t(std::min<qint64>(*span, 1 << 20)));
    std::vector<std::size_t> incomingPerThread;
    for (;;) {
        const SqliteStatement::StepResult step = rows->step();
        if (step == SqliteStatement::StepResult::Done)
            break;
        if (step != SqliteStatement::StepResult::Row)
            return false;
        KeptRow row;
        if (state.readRow(*rows, row) != RowRead::Ok) {
            state.unsupported = true;
            state.forget();
            return false;
        }
        state.rows.append(row);
        if (row.thread >= 0) {
            ++state.counts[size_t(row.thread)].messages;
            if (row.incoming && !row.tsNull) {
                if (incomingPerThread.size() < state.counts.size())
                    incomingPerThread.resize(state.counts.size());
                ++incomingPerThread[size_t(row.thread)];
            }
        }
    }
    // The times of the messages from others go to their threads after the pass, from the rows
    // kept, each list made its size at once. (Written during the pass, into a few hundred
    // growing lists while the file's pages stream through the caches, nearly every time cost a
    // cache miss.)
    for (std::size_t thread = 0; thread < incomingPerThread.size(); ++thread)
        state.counts[thread].incoming.reserve(incomingPerThread[thread]);
    for (std::size_t i = 0; i < state.rows.size(); ++i) {
        const KeptRow row = state.rows.at(i);
        if (row.thread >= 0 && row.incoming && !row.tsNull)
            state.counts[size_t(row.thread)].incoming.push_back(row.ts);
    }
    for (ThreadCounts &counts : state.counts)
        std::sort(counts.incoming.begin(), counts.incoming.end());
    if (!state.readThreads()) {
        state.forget();
        return false;
    }
    state.dataVersion = *version;
    state.schemaVersion = *schemaVersion;
    state.wal = log.noLog ? std::nullopt : std::optional(log.position);
    state.fileAtRead = fileBefore;
    state.kept = true;
    return true;
}

bool WhatsAppListKeeper::readChanges(const QString &path, qint64 version)
{
    State &state = *m_state;
    // Without a log at the last read, the changes since are all in the log that came after, as
    // long as none of them was checkpointed into the file (which changes the file's size or time).
    std::optional<SqliteWalScan::Position> from = state.wal;
    if (!from && state.file == state.fileAtRead)
        from = SqliteWalScan::Position {};
    if (!from)
        return false;
    const FileIdentity fileBefore = FileIdentity::of(path);
    const SqliteWalScan::Result log = SqliteWalScan::scan(path + QStringLiteral("-wal"), from);
    if (log.continuity != SqliteWalScan::Continuity::Continued || log.emptyLeaf)
        return false;
    if (m_betweenLogAndSnapshot)
        m_betweenLogAndSnapshot();
    SqliteDatabase &db = *state.db;
    SqliteReadTransaction transaction(db);
    if (!transaction.isOpen())
        return false;
    const std::optional<qint64> schemaVersion = db.singleInt64("PRAGMA schema_version");
    if (!schemaVersion || *schemaVersion != state.schemaVersion)
        return false;

    // Each written leaf's rows, widened to the rows next to it that exist now: a kept row gone
    // from the leaf lies between those (the leaves split the row ids into runs). Rows past the
    // highest kept one are read as well.
    QList<std::pair<qint64, qint64>> windows = log.leafRowidRanges;
    windows.append({ state.rows.empty() ? kLowest : state.rows.lastRowid() + 1, kHighest });
    SqliteResult<SqliteStatement> bounds = db.prepare(kBoundsSql);
    if (!bounds)
        return false;
    for (auto &[lo, hi] : windows) {
        if (!bounds->reset() || !bounds->bindInt64(1, lo) || !bounds->bindInt64(2, hi)
            || bounds->step() != SqliteStatement::StepResult::Row)
            return false;
        lo = bounds->isNull(0) ? kLowest : bounds->columnInt64(0);
        hi = bounds->isNull(1) ? kHighest : bounds->columnInt64(1);
    }
    std::sort(windows.begin(), windows.end());
    QList<std::pair<qint64, qint64>> merged;
    for (const auto &window : std::as_const(windows)) {
        if (!merged.isEmpty() && window.first <= merged.last().second)
            merged.last().second = std::max(merged.last().second, window.second);
        else
            merged.append(window);
    }
    SqliteResult<SqliteStatement> window = db.prepare(kWindowSql);
    if (!window)
        return false;
    for (const auto &[lo, hi] : std::as_const(merged)) {
        if (!state.replaceWindow(*window, lo, hi)) {
            state.forget();
            return false;
        }
    }
    // A leaf emptied and freed leaves no page with its rows in the log, but its parent is
    // written: then the count tells whether rows went unseen.
    const std::optional<qint64> count
        = log.tableInteriorWritten ? db.singleInt64(kCountSql)
                                   : std::optional<qint64>(qint64(state.rows.size()));
    if (!count || *count != qint64(state.rows.size()) || !state.readThreads()) {
        state.forget();
        return false;
    }
    // The version asked before the log was read: a commit after that point, which the snapshot
    // may hold beyond the pages named above, shows as a change at the next read, which takes it
    // from the log.
    state.dataVersion = version;
    state.wal = log.noLog ? std::nullopt : std::optional(log.position);
    state.fileAtRead = fileBefore;
    return true;
}

WhatsAppListRead WhatsAppListKeeper::assemble(int limit, std::optional<qint64> beforeRaw) const
{
    const State &state = *m_state;
    WhatsAppListRead read;
    WhatsAppListReader::RowCollector collector(read);
    // SQLite's LIMIT: a negative limit is none.
    const qint64 cap = limit < 0 ? kHighest : qint64(limit);
    for (const KeptThread &thread : state.threads) {
        if (read.rawRowCount >= cap)
            break;
        if (beforeRaw && (thread.tsNull || thread.ts >= *beforeRaw))
            continue;
        if (!thread.jid)
            continue;
        const qint32 index = state.threadIndex.find(std::string_view(thread.jidBytes));
        if (index < 0)
            continue;
        const ThreadCounts &counts = state.counts[size_t(index)];
        if (counts.messages <= 0)
            continue;
        qint64 unread = 0;
        if (!thread.seenNull)
            unread = qint64(counts.incoming.end()
                - std::upper_bound(counts.incoming.begin(), counts.incoming.end(), thread.seen));
        collector.add(thread.jid, thread.name, thread.ts, unread);
    }
    read.status = WhatsAppCacheReadStatus::Complete;
    return read;
}

} // namespace zarvo
