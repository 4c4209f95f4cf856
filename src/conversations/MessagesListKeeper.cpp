/*
 * Keeps the Messages conversation list in memory between page requests and rereads the rows that
 * the database's write-ahead log shows as written. loadPage() calls refresh(), which finds nothing
 * changed, lets readChanges() patch the kept values, or lets readWhole() load them afresh. Chats
 * stand in two rankings, placed first by the cheap date index and settled by a message lookup when
 * a page walks over them. Row texts and previews are read on demand and kept until a written row
 * may alter them. A failed read drops the kept values, and the page comes from
 * ConversationPageLoader's own statements.
 */
#include "conversations/MessagesListKeeper.h"

#include "conversations/ChatDbSchema.h"
#include "conversations/ContactNameResolver.h"
#include "conversations/IMessageListReader.h"
#include "conversations/IMessageListStatements.h"
#include "core/AppStoragePaths.h"
#include "core/FileIdentity.h"
#include "core/SqliteDatabase.h"
#include "core/SqliteReadTransaction.h"
#include "core/SqliteWalScan.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zarvo {

namespace {

// The open ends of a row id window. SQLite row ids are signed 64-bit numbers and the window bounds
// are inclusive, so this pair covers a whole table.
constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
constexpr qint64 kHighest = std::numeric_limits<qint64>::max();

// Each chat's newest join row from the date index alone: no message row is visited.
constexpr const char *kBoundsSql = R"sql(SELECT t.chat_id, n.ROWID, n.message_id, n.message_date
FROM (SELECT c.ROWID AS chat_id,
             (SELECT x.ROWID FROM chat_message_join x INDEXED BY chat_message_join_idx_message_date_id_chat_id
              WHERE x.chat_id = c.ROWID ORDER BY x.message_date DESC LIMIT 1) AS newest
      FROM chat c) t
JOIN chat_message_join n ON n.ROWID = t.newest)sql";
// The same lookup as above for one chat, run for each chat marked dirty. It gives no row when the
// chat has no join rows. The message itself is not checked, so the result may name a message that
// no longer exists; makeExact() settles that.
constexpr const char *kBoundOfSql
    = R"sql(SELECT x.ROWID, x.message_id, x.message_date
FROM chat_message_join x INDEXED BY chat_message_join_idx_message_date_id_chat_id
WHERE x.chat_id = ?1 ORDER BY x.message_date DESC LIMIT 1)sql";
// A chat's newest message that exists, as the list statements find it.
constexpr const char *kExactSql = R"sql(SELECT
  (SELECT m.date FROM chat_message_join x JOIN message m ON m.ROWID = x.message_id
   WHERE x.chat_id = ?1 ORDER BY x.message_date DESC LIMIT 1),
  EXISTS (SELECT 1 FROM chat_message_join x JOIN message m ON m.ROWID = x.message_id WHERE x.chat_id = ?1),
  (SELECT x.ROWID FROM chat_message_join x JOIN message m ON m.ROWID = x.message_id
   WHERE x.chat_id = ?1 ORDER BY x.message_date DESC LIMIT 1),
  (SELECT x.message_id FROM chat_message_join x JOIN message m ON m.ROWID = x.message_id
   WHERE x.chat_id = ?1 ORDER BY x.message_date DESC LIMIT 1),
  (SELECT x.message_date FROM chat_message_join x JOIN message m ON m.ROWID = x.message_id
   WHERE x.chat_id = ?1 ORDER BY x.message_date DESC LIMIT 1))sql";
// What a chat's row shows besides its rank.
constexpr const char *kRowSql = R"sql(SELECT c.display_name, c.guid, c.service_name, c.chat_identifier,
  (SELECT GROUP_CONCAT(h2.id, ',') FROM chat_handle_join chj2 JOIN handle h2 ON h2.ROWID = chj2.handle_id
   WHERE chj2.chat_id = c.ROWID),
  (SELECT m.date FROM chat_message_join x JOIN message m ON m.ROWID = x.message_id
   WHERE x.chat_id = c.ROWID AND m.is_from_me = 1 ORDER BY x.message_date DESC LIMIT 1),
  (SELECT x.ROWID FROM chat_message_join x JOIN message m ON m.ROWID = x.message_id
   WHERE x.chat_id = c.ROWID AND m.is_from_me = 1 ORDER BY x.message_date DESC LIMIT 1),
  (SELECT x.message_id FROM chat_message_join x JOIN message m ON m.ROWID = x.message_id
   WHERE x.chat_id = c.ROWID AND m.is_from_me = 1 ORDER BY x.message_date DESC LIMIT 1),
  (SELECT x.message_date FROM chat_message_join x JOIN message m ON m.ROWID = x.message_id
   WHERE x.chat_id = c.ROWID AND m.is_from_me = 1 ORDER BY x.message_date DESC LIMIT 1)
FROM chat c WHERE c.ROWID = ?1)sql";
// In SQLite, CROSS JOIN fixes the loop order: the unread messages are walked first through their
// index, and the join rows are looked up for each. A message in two chats gives two rows.
constexpr const char *kUnreadSql = R"sql(SELECT m.ROWID, x.ROWID, x.chat_id
FROM message m INDEXED BY message_idx_is_read
CROSS JOIN chat_message_join x ON x.message_id = m.ROWID
WHERE m.is_read = 0 AND m.is_from_me = 0)sql";
// Gives no row when the message is gone and NULL when a column is NULL; the caller takes both as
// not unread.
constexpr const char *kMessageStateSql
    = "SELECT m.is_read = 0 AND m.is_from_me = 0 FROM message m WHERE m.ROWID = ?1";
constexpr const char *kJoinsOfMessageSql = "SELECT ROWID, chat_id FROM chat_message_join WHERE message_id = ?1";
// All three ids must match, so a join row id that now belongs to another chat or message counts as
// gone. EXISTS yields one row holding 0 or 1.
constexpr const char *kJoinExistsSql
    = "SELECT EXISTS (SELECT 1 FROM chat_message_join x JOIN message m ON m.ROWID = x.message_id\n"
      "               WHERE x.ROWID = ?1 AND x.message_id = ?2 AND x.chat_id = ?3)";

// The tables whose rows the kept list stands for, each read again in the windows of the pages
// written since.
enum class Table { Message, Join, Chat, Members, Handle };
// The enumerator's number is also the index into maxRow, maxNow and windows, which have five
// places each; a further table needs those arrays to grow with it.
constexpr Table kTables[] = { Table::Message, Table::Join, Table::Chat, Table::Members, Table::Handle };

// The name is joined into SQL text, since a table name cannot be bound as a parameter. It comes
// from this fixed set alone.
const char *tableName(Table table)
{
    switch (table) {
    case Table::Message:
        return "message";
    case Table::Join:
        return "chat_message_join";
    case Table::Chat:
        return "chat";
    case Table::Members:
        return "chat_handle_join";
    case Table::Handle:
        return "handle";
    }
    return "";
}

// SQLite reads a NULL column as 0, so NULL is tested first to keep "no date" apart from the date
// 0.
std::optional<qint64> optionalInt(const SqliteStatement &row, int column)
{
    return row.isNull(column) ? std::nullopt : std::optional(row.columnInt64(column));
}

// A chat's place in the list: newest first, a chat whose newest message has no date last, ties by
// row id (ascending for one-to-one chats, descending for groups, as the statements give them).
struct Rank {
    // Kept beside the date because a missing date is stored as 0 and would otherwise sort as a
    // real one.
    bool dateNull = false;
    qint64 date = 0;
    qint64 chat = 0;
    // loadPage() uses this to see whether the exact rank is the place where the chat already
    // stands.
    bool operator==(const Rank &) const = default;
};

// The row id comes last so that no two chats compare equal, for a std::set would silently drop the
// second. With equal dates, chats 4 and 9 stand as 4, 9 among one-to-one chats and as 9, 4 among
// groups.
struct RankOrder {
    bool descendingIds = false;
    bool operator()(const Rank &a, const Rank &b) const
    {
        if (a.dateNull != b.dateNull)
            return !a.dateNull;
        if (a.date != b.date)
            return a.date > b.date;
        return descendingIds ? a.chat > b.chat : a.chat < b.chat;
    }
};

using Ranking = std::set<Rank, RankOrder>;

// None is a chat without member rows, or with a single member whose handle row does not exist. It
// stays among the kept chats but has no place in either ranking.
enum class Kind { None, OneToOne, Group };

// A message row and a join row some kept value rests on: when either is written or gone, the
// chat is read again.
struct RowPair {
    qint64 join = 0;
    qint64 message = 0;
    std::optional<qint64> date; // the join row's date
};

// What is kept of one chat, in layers read at different times: the bound with every read of the
// list, then the exact rank, the row's texts and the preview when a page needs them. The flags
// exact, rowRead and previewRead say whether the fields of their layer may be used; while a flag
// is false those fields may hold old values.
struct KeptChat {
    Kind kind = Kind::None;
    qint64 handleRow = 0; // the one member of a one-to-one chat
    // The newest join row by the date index.
    std::optional<RowPair> bound;
    // The bound's date in the form Rank wants: 0 with this flag set when the join row has no date.
    bool boundDateNull = false;
    qint64 boundDate = 0;
    std::optional<Rank> ranked;
    // The rank made exact: the newest join row whose message exists.
    bool exact = false;
    // False when join rows exist but none of their messages do; such a chat is taken out of its
    // ranking. It cannot be told from lastDate, which is also empty for a message without a date.
    bool hasMessages = false;
    std::optional<qint64> lastDate;
    std::optional<RowPair> newest;
    // What the row shows.
    bool rowRead = false;
    std::optional<QString> displayName;
    std::optional<QString> guid;
    std::optional<QString> service;
    std::optional<QString> identifier;
    std::optional<QString> handles;
    std::optional<qint64> lastFromMeDate;
    std::optional<RowPair> fromMe;
    // True with an empty preview means the lookup was made and found nothing to show, so the chat
    // is not asked for again.
    bool previewRead = false;
    QString preview;
    std::optional<RowPair> previewRow;

    // Drops every layer above the bound. The bound and the rank stay, so the caller has to renew
    // both, as readChanges() does with readBound() and rankByBound(). The row pairs are cleared
    // too, because forEachRow() goes by them and not by the flags.
    void forgetReads()
    {
        exact = false;
        rowRead = false;
        previewRead = false;
        newest.reset();
        fromMe.reset();
        previewRow.reset();
    }

    // Hands over each row pair that is set, so that the lookup after an unexplained loss of rows
    // can test whatever the chat rests on. A new kept pair belongs in this list too.
    template<typename F>
    void forEachRow(F &&f) const
    {
        for (const std::optional<RowPair> *pair : { &bound, &newest, &fromMe, &previewRow }) {
            if (*pair)
                f(**pair);
        }
    }
};

struct Member {
    qint64 chat = 0;
    qint64 handle = 0;
};

// The windows of row ids read again, merged.
using Windows = std::vector<std::pair<qint64, qint64>>;

// Needs windows that are sorted and do not overlap, as widened() returns them. The last window
// starting at or before the id is the one that can hold it: with (3, 8) and (20, 25), id 22 falls
// to (20, 25) and is inside, while id 10 falls to (3, 8) and is outside.
bool inWindows(const Windows &windows, qint64 id)
{
    const auto at = std::upper_bound(windows.begin(), windows.end(), id,
        [](qint64 value, const std::pair<qint64, qint64> &w) { return value < w.first; });
    return at != windows.begin() && std::prev(at)->second >= id;
}

} // namespace

// One open connection and all that was read through it. A chat's `ranked` value and its entry in
// the ranking of its kind must stay equal, which is why changes go through rank() and unrank().
// Likewise unreadCounts follows `unread` through setUnread().
struct MessagesListKeeper::State {
    std::optional<SqliteDatabase> db;
    FileIdentity file;
    // The file as it was just before the last completed read. When that read found no log, an
    // unchanged file is the proof that the log can be followed from its start.
    FileIdentity fileAtRead;
    qint64 dataVersion = -1;
    qint64 schemaVersion = -1;
    // How far the log was taken into account by the last completed read; empty when there was no
    // log.
    std::optional<SqliteWalScan::Position> wal;
    bool kept = false;
    // Set when the join table lacks the date column or its index. forget() leaves it set, so the
    // whole read is not tried again until the State itself is replaced.
    bool unsupported = false;
    ChatDbSchema schema;

    std::unordered_map<qint64, KeptChat> chats;
    std::map<qint64, Member> members; // by join row id
    std::map<qint64, std::optional<QString>> handles;
    // The unread messages from others and their join rows (a message in two chats counts in both).
    std::unordered_map<qint64, std::vector<std::pair<qint64, qint64>>> unread; // message -> (join, chat)
    // May hold a chat with a count of 0 once its unread messages are gone; unreadOf() gives 0 for
    // that and for a chat not in the map.
    std::unordered_map<qint64, qint64> unreadCounts;
    Ranking oneToOne { RankOrder { false } };
    Ranking groups { RankOrder { true } };
    // The highest row id of each table at the last read, by the table's enumerator; rows above it
    // are new.
    qint64 maxRow[5] = {};
    // Message and join row counts as of the last time they were counted, with the rows added since.
    std::optional<qint64> messageCount;
    std::optional<qint64> joinCount;
    // The length of the free page list at the last read. A different length later hints that pages
    // have left or joined the tables.
    qint64 freePages = 0;

    FileIdentity contactsFile;
    std::optional<ContactNameResolver> contacts;
    // Prepared once for the connection (declared after it, so finalised before it closes).
    std::optional<SqliteStatement> exactStatement;
    std::optional<SqliteStatement> rowStatement;

    // The statement, prepared at its first use; bound to `id` as ?1.
    SqliteStatement *prepared(std::optional<SqliteStatement> &slot, std::string_view sql, qint64 id)
    {
        // A failed preparation leaves the slot empty, so the next call tries again. The pointer
        // handed out points into the slot and holds as long as this State does.
        if (!slot) {
            SqliteResult<SqliteStatement> statement = db->prepare(sql);
            if (!statement)
                return nullptr;
            slot.emplace(std::move(*statement));
        }
        // SQLite refuses to bind to a statement that is still being stepped, so the reset comes
        // first.
        if (!slot->reset() || !slot->bindInt64(1, id))
            return nullptr;
        return &*slot;
    }

    // Empties the kept list but leaves the connection and its prepared statements in place. With
    // `kept` false the next refresh() goes to the whole read, so the version and log position left
    // behind are not used.
    void forget()
    {
        kept = false;
        chats.clear();
        members.clear();
        handles.clear();
        unread.clear();
        unreadCounts.clear();
        oneToOne.clear();
        groups.clear();
        messageCount.reset();
        joinCount.reset();
    }

    // Anything but a group lands in the one-to-one ranking, so callers must rule out Kind::None
    // first.
    Ranking &rankingOf(Kind kind) { return kind == Kind::Group ? groups : oneToOne; }

    // Has to run before the chat's kind changes: the kind picks the set to erase from, and with a
    // new kind the old entry would stay behind in the other set.
    void unrank(KeptChat &chat)
    {
        if (chat.ranked && chat.kind != Kind::None)
            rankingOf(chat.kind).erase(*chat.ranked);
        chat.ranked.reset();
    }

    // Moves the chat to a new place, taking it out of the old one first. A chat of kind None just
    // loses its place.
    void rank(qint64 id, KeptChat &chat, Rank rank)
    {
        unrank(chat);
        if (chat.kind == Kind::None)
            return;
        rank.chat = id;
        chat.ranked = rank;
        rankingOf(chat.kind).insert(rank);
    }

    // A chat's kind from its members: one member whose handle exists, or more than one.
    void setKind(qint64 id, KeptChat &chat, const std::unordered_map<qint64, std::vector<qint64>> &memberships) const
    {
        const auto found = memberships.find(id);
        chat.kind = Kind::None;
        if (found == memberships.end())
            return;
        // Two member rows make a group without a look at the handles; a single member counts only
        // if its handle row is known, since a one-to-one row has no one to name otherwise.
        if (found->second.size() > 1) {
            chat.kind = Kind::Group;
        } else if (handles.contains(found->second.front())) {
            chat.kind = Kind::OneToOne;
            chat.handleRow = found->second.front();
        }
    }

    // Turns the member rows around into lists of handles by chat. It goes over all the members, so
    // callers build it once for a batch of chats and not once for each.
    std::unordered_map<qint64, std::vector<qint64>> memberships() const
    {
        std::unordered_map<qint64, std::vector<qint64>> result;
        for (const auto &[row, member] : members)
            result[member.chat].push_back(member.handle);
        return result;
    }

    // Finding no row is a success that leaves the bound empty, meaning a chat without join rows.
    // False is kept for read errors, after which the chat's values are half renewed and the caller
    // must give up.
    bool readBound(SqliteStatement &statement, qint64 id, KeptChat &chat)
    {
        chat.bound.reset();
        if (!statement.reset() || !statement.bindInt64(1, id))
            return false;
        const SqliteStatement::StepResult step = statement.step();
        if (step == SqliteStatement::StepResult::Error)
            return false;
        if (step == SqliteStatement::StepResult::Row) {
            chat.bound = RowPair { statement.columnInt64(0), statement.columnInt64(1), optionalInt(statement, 2) };
            chat.boundDateNull = statement.isNull(2);
            chat.boundDate = statement.columnInt64(2);
        }
        return true;
    }

    // A chat without join rows has nothing to be dated by and is left out of the ranking, and so
    // out of the list.
    void rankByBound(qint64 id, KeptChat &chat)
    {
        if (!chat.bound)
            unrank(chat);
        else
            rank(id, chat, Rank { chat.boundDateNull, chat.boundDate, id });
    }

    // The chat's exact rank; false on a read error.
    bool makeExact(qint64 id, KeptChat &chat)
    {
        // The statement has no FROM of its own and so yields one row even for an unknown chat; any
        // other step result is an error. The rank itself is not moved here, because loadPage()
        // must first compare the new place with the old.
        SqliteStatement *statement = prepared(exactStatement, kExactSql, id);
        if (!statement || statement->step() != SqliteStatement::StepResult::Row)
            return false;
        chat.lastDate = optionalInt(*statement, 0);
        chat.hasMessages = statement->columnInt64(1) != 0;
        chat.newest.reset();
        if (!statement->isNull(2))
            chat.newest = RowPair { statement->columnInt64(2), statement->columnInt64(3), optionalInt(*statement, 4) };
        chat.exact = true;
        // An unfinished statement would hold its snapshot past the read.
        statement->reset();
        return true;
    }

    // Reads the texts and the newest own message of one chat. fromMe is cleared beforehand, as a
    // chat in which nothing was sent brings no pair to replace it.
    bool readRow(qint64 id, KeptChat &chat)
    {
        SqliteStatement *statement = prepared(rowStatement, kRowSql, id);
        if (!statement)
            return false;
        const SqliteStatement::StepResult step = statement->step();
        if (step == SqliteStatement::StepResult::Error)
            return false;
        chat.fromMe.reset();
        if (step == SqliteStatement::StepResult::Row) {
            chat.displayName = statement->columnText(0);
            chat.guid = statement->columnText(1);
            chat.service = statement->columnText(2);
            chat.identifier = statement->columnText(3);
            chat.handles = statement->columnText(4);
            chat.lastFromMeDate = optionalInt(*statement, 5);
            if (!statement->isNull(6))
                chat.fromMe = RowPair { statement->columnInt64(6), statement->columnInt64(7), optionalInt(*statement, 8) };
        }
        chat.rowRead = true;
        statement->reset();
        return true;
    }

    // Replaces what is kept for one message, taking back its old counts before adding the new
    // ones. If message 7 was unread in chats 2 and 5 and is now listed for 5 alone, chat 2 loses
    // one and chat 5 loses one and gains one. An empty list removes the message. It erases from
    // `unread`, so it must not be called while that map is being walked.
    void setUnread(qint64 message, std::vector<std::pair<qint64, qint64>> joins)
    {
        const auto found = unread.find(message);
        if (found != unread.end()) {
            for (const auto &[join, chat] : found->second)
                --unreadCounts[chat];
            unread.erase(found);
        }
        if (joins.empty())
            return;
        for (const auto &[join, chat] : joins)
            ++unreadCounts[chat];
        unread.emplace(message, std::move(joins));
    }

    [[nodiscard]] qint64 unreadOf(qint64 chat) const
    {
        const auto found = unreadCounts.find(chat);
        return found == unreadCounts.end() ? 0 : found->second;
    }
};

MessagesListKeeper::MessagesListKeeper()
    : m_state(std::make_unique<State>())
{
}

// Defined here because State is complete in this file, which deleting it requires.
MessagesListKeeper::~MessagesListKeeper() = default;

MessagesListKeeper::Read MessagesListKeeper::lastRead() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastRead;
}

// Drops the connection along with the kept values, so the next page opens the database again and
// reads everything.
void MessagesListKeeper::reset()
{
    QMutexLocker lock(&m_mutex);
    m_state = std::make_unique<State>();
}

namespace {

// Declared ahead for refresh(). The `auto` parameter lets these free functions work on the
// keeper's nested State without naming it.
bool readWhole(MessagesListKeeper::Read &how, auto &state, const QString &path, qint64 version);
bool readChanges(auto &state, const QString &path, qint64 version);

} // namespace

// Brings the kept list up to date, or returns false when the page has to come from the statements.
// It takes no lock itself: loadPage() calls it with the mutex held.
bool MessagesListKeeper::refresh(const QString &path)
{
    const FileIdentity file = FileIdentity::of(path);
    // An open connection would go on reading the file it opened. When the path leads to another
    // file, or the file has become smaller, the connection, the prepared statements and the kept
    // values are all given up together.
    if (m_state->db && (!file.sameObject(m_state->file) || file.size < m_state->file.size))
        m_state = std::make_unique<State>();
    State &state = *m_state;
    if (!state.db) {
        SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
        if (!db)
            return false;
        state.db.emplace(std::move(*db));
    }
    state.file = file;
    if (state.unsupported)
        return false;
    // Asked before the log is read: a commit after this shows as a change next time.
    const std::optional<qint64> version = state.db->singleInt64("PRAGMA data_version");
    if (!version)
        return false;
    // No other connection has committed since the last read, so the kept values stand without a
    // look at the log or the tables.
    if (state.kept && *version == state.dataVersion) {
        m_lastRead = Read::Unchanged;
        return true;
    }
    if (state.kept && readChanges(state, path, *version)) {
        m_lastRead = Read::Changes;
        return true;
    }
    // readChanges() can stop halfway with some values already replaced. Nothing it left may mix
    // with the fresh rows, so everything is dropped before the whole read.
    state.forget();
    if (state.unsupported)
        return false;
    return readWhole(m_lastRead, state, path, *version);
}

namespace {

// Fills an empty State from one snapshot. The marks that later reads compare with, and `kept`, are
// set at the very end, so a failure on the way cannot pass for a finished read.
bool readWhole(MessagesListKeeper::Read &how, auto &state, const QString &path, qint64 version)
{
    // The file and the log are looked at before the snapshot opens. A commit falling in between is
    // then in the snapshot and is also met again in the log next time; in the opposite order it
    // could be marked as seen without having been read.
    const FileIdentity fileBefore = FileIdentity::of(path);
    const SqliteWalScan::Result log = SqliteWalScan::scan(path + QStringLiteral("-wal"), std::nullopt);
    SqliteDatabase &db = *state.db;
    SqliteReadTransaction transaction(db);
    if (!transaction.isOpen())
        return false;
    const std::optional<qint64> schemaVersion = db.singleInt64("PRAGMA schema_version");
    if (!schemaVersion)
        return false;
    state.schema = ChatDbSchema::of(db);
    // The bounds statement names this index with INDEXED BY, and SQLite fails to prepare such a
    // statement when the index does not exist.
    if (!state.schema.joinMessageDate || !state.schema.joinDateIndex) {
        state.unsupported = true;
        return false;
    }
    // True only when the statement ran to its end. Rows handed over before an error have already
    // been stored, which is why the failure path below forgets everything.
    auto each = [&](std::string_view sql, auto &&onRow) {
        SqliteResult<SqliteStatement> statement = db.prepare(sql);
        if (!statement)
            return false;
        for (;;) {
            const SqliteStatement::StepResult step = statement->step();
            if (step == SqliteStatement::StepResult::Done)
                return true;
            if (step != SqliteStatement::StepResult::Row)
                return false;
            onRow(*statement);
        }
    };
    // The order matters: the bounds are stored into chats that the first statement has created,
    // and the chain stops at the first failure.
    bool ok = each("SELECT ROWID FROM chat", [&](const SqliteStatement &row) { state.chats[row.columnInt64(0)]; })
        && each("SELECT ROWID, chat_id, handle_id FROM chat_handle_join",
            [&](const SqliteStatement &row) {
                state.members[row.columnInt64(0)] = Member { row.columnInt64(1), row.columnInt64(2) };
            })
        && each("SELECT ROWID, id FROM handle",
            [&](const SqliteStatement &row) { state.handles[row.columnInt64(0)] = row.columnText(1); })
        && each(kBoundsSql, [&](const SqliteStatement &row) {
               const auto found = state.chats.find(row.columnInt64(0));
               if (found == state.chats.end())
                   return;
               found->second.bound = RowPair { row.columnInt64(1), row.columnInt64(2), optionalInt(row, 3) };
               found->second.boundDateNull = row.isNull(3);
               found->second.boundDate = row.columnInt64(3);
           });
    std::unordered_map<qint64, std::vector<std::pair<qint64, qint64>>> unread;
    // The index hint is cut out when the index is missing, for the statement could not be prepared
    // with it. The replaced words must match the text of kUnreadSql exactly, including the leading
    // space.
    const QByteArray unreadSql
        = state.schema.readIndex ? QByteArray(kUnreadSql) : QByteArray(kUnreadSql).replace(" INDEXED BY message_idx_is_read", "");
    // Gathered by message first, because a message in several chats arrives as several rows while
    // setUnread() replaces a message's whole list at once.
    ok = ok && each(unreadSql.toStdString(), [&](const SqliteStatement &row) {
        unread[row.columnInt64(0)].emplace_back(row.columnInt64(1), row.columnInt64(2));
    });
    const std::optional<qint64> freePages = ok ? db.singleInt64("PRAGMA freelist_count") : std::nullopt;
    ok = ok && freePages;
    state.freePages = freePages.value_or(0);
    for (const Table table : kTables) {
        const std::optional<qint64> max
            = ok ? db.singleInt64("SELECT MAX(ROWID) FROM " + std::string(tableName(table)))
                 : std::nullopt;
        ok = ok && max;
        if (max)
            state.maxRow[int(table)] = *max;
    }
    if (!ok) {
        state.forget();
        return false;
    }
    for (auto &[message, joins] : unread) {
        // The lists are kept sorted so that readChanges() can tell an unchanged message by
        // comparing two vectors, whatever order the rows came in.
        std::sort(joins.begin(), joins.end());
        state.setUnread(message, std::move(joins));
    }
    // Kinds need the members and handles loaded above, and a rank needs the kind, which chooses
    // the set it goes into.
    const auto memberships = state.memberships();
    for (auto &[id, chat] : state.chats) {
        state.setKind(id, chat, memberships);
        state.rankByBound(id, chat);
    }
    state.dataVersion = version;
    state.schemaVersion = *schemaVersion;
    // Without a log there is no position to continue from; the next read then depends on
    // fileAtRead.
    state.wal = log.noLog ? std::nullopt : std::optional(log.position);
    state.fileAtRead = fileBefore;
    state.kept = true;
    how = MessagesListKeeper::Read::Whole;
    return true;
}

// The windows of `ranges` on one table: each widened to the rows next to it that exist now, so a
// row gone from a written page lies inside (the pages split the row ids into runs).
std::optional<Windows> widened(SqliteDatabase &db, Table table, const QList<std::pair<qint64, qint64>> &ranges)
{
    const std::string name = tableName(table);
    // Finds the nearest existing row on each side of a range. With rows 1, 5, 9 and 40 and the
    // range 10 to 12, the window becomes 9 to 40, so a kept row 11 that has been deleted lies
    // inside and is missed there.
    SqliteResult<SqliteStatement> bounds = db.prepare("SELECT (SELECT max(ROWID) FROM " + name
        + " WHERE ROWID < ?1), (SELECT min(ROWID) FROM " + name + " WHERE ROWID > ?2)");
    if (!bounds)
        return std::nullopt;
    Windows windows;
    for (auto [lo, hi] : ranges) {
        if (!bounds->reset() || !bounds->bindInt64(1, lo) || !bounds->bindInt64(2, hi)
            || bounds->step() != SqliteStatement::StepResult::Row)
            return std::nullopt;
        // NULL means that no row exists on that side, so the window stays open to the end of the
        // row ids.
        windows.emplace_back(bounds->isNull(0) ? kLowest : bounds->columnInt64(0),
            bounds->isNull(1) ? kHighest : bounds->columnInt64(1));
    }
    std::sort(windows.begin(), windows.end());
    Windows merged;
    // Joins windows that overlap or share an end: (3, 9) and (9, 20) become (3, 20). This gives
    // inWindows() the separate windows it needs and keeps a row from being read twice in one pass.
    for (const auto &window : windows) {
        if (!merged.empty() && window.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, window.second);
        else
            merged.push_back(window);
    }
    return merged;
}

// Calls `onRow` for every row of `sql` (row ids bound as ?1 and ?2) in each window.
template<typename F>
bool eachInWindows(SqliteDatabase &db, std::string_view sql, const Windows &windows, F &&onRow)
{
    // Both bounds are inclusive. On false some rows may already have been handed over, so the
    // caller must not go on with what it has gathered.
    SqliteResult<SqliteStatement> statement = db.prepare(sql);
    if (!statement)
        return false;
    for (const auto &[lo, hi] : windows) {
        if (!statement->reset() || !statement->bindInt64(1, lo) || !statement->bindInt64(2, hi))
            return false;
        for (;;) {
            const SqliteStatement::StepResult step = statement->step();
            if (step == SqliteStatement::StepResult::Done)
                break;
            if (step != SqliteStatement::StepResult::Row)
                return false;
            onRow(*statement);
        }
    }
    return true;
}

// Patches the kept values to match a new snapshot. The written pages give windows of row ids; the
// rows in them are read, compared with what is kept, and the chats and messages concerned are
// marked and then read again. False means that the changes could not be followed, possibly with
// some values already replaced, and refresh() then reads the whole list.
bool readChanges(auto &state, const QString &path, qint64 version)
{
    std::optional<SqliteWalScan::Position> from = state.wal;
    // The last read found no log. If the database file is still as it was then, whatever was
    // written since must be in a log begun later, which is followed from its start. If the file
    // differs, rows may have reached it with no trace left to follow.
    if (!from && state.file == state.fileAtRead)
        from = SqliteWalScan::Position {};
    if (!from)
        return false;
    // Taken in the same order as in readWhole(): file, log, then snapshot, so that a commit in
    // between is read twice rather than missed.
    const FileIdentity fileBefore = FileIdentity::of(path);
    const SqliteWalScan::Result log = SqliteWalScan::scan(path + QStringLiteral("-wal"), from);
    // Rows are traced through the row id ranges of the written leaf pages. A log that does not
    // carry on from the last position, or that holds an empty leaf, does not give those ranges in
    // full.
    if (log.continuity != SqliteWalScan::Continuity::Continued || log.emptyLeaf)
        return false;
    SqliteDatabase &db = *state.db;
    SqliteReadTransaction transaction(db);
    if (!transaction.isOpen())
        return false;
    const std::optional<qint64> schemaVersion = db.singleInt64("PRAGMA schema_version");
    // The kept statements and the choice of columns rest on the schema found by the whole read, so
    // a changed schema sends the caller back there.
    if (!schemaVersion || *schemaVersion != state.schemaVersion)
        return false;
    qint64 maxNow[5] = {};
    for (const Table table : kTables) {
        const std::optional<qint64> max
            = db.singleInt64("SELECT MAX(ROWID) FROM " + std::string(tableName(table)));
        if (!max)
            return false;
        maxNow[int(table)] = *max;
    }
    // Message row ids only grow.
    if (maxNow[int(Table::Message)] < state.maxRow[int(Table::Message)])
        return false;

    Windows windows[5];
    for (const Table table : kTables) {
        // The ranges are not sorted by table, so each one is applied to all five. This may read
        // rows that nobody wrote, which costs a little time but leaves out nothing.
        QList<std::pair<qint64, qint64>> ranges = log.leafRowidRanges;
        // Adds the rows that are new since the last read. With 500 as the highest row kept, the
        // range starts at 501, and widening brings it down to row 500 or the nearest one below
        // that still exists.
        ranges.append({ state.maxRow[int(table)] + 1, kHighest });
        std::optional<Windows> w = widened(db, table, ranges);
        if (!w)
            return false;
        windows[int(table)] = std::move(*w);
    }
    const Windows &messageWindows = windows[int(Table::Message)];
    const Windows &joinWindows = windows[int(Table::Join)];

    std::unordered_set<qint64> touched; // messages whose unread state and chats are read again
    std::unordered_set<qint64> dirty; // chats read again
    // The join rows and messages in the windows as they are now.
    struct SeenJoin {
        qint64 chat = 0;
        qint64 message = 0;
        std::optional<qint64> date;
        bool messageExists = false;
        bool fromMe = false;
        bool content = false;
    };
    struct SeenMessage {
        std::optional<qint64> date;
        bool fromMe = false;
        bool content = false;
        QString preview;
    };
    // Holds the join rows found in the join windows. For a kept join row inside those windows,
    // absence here means that it was deleted.
    std::unordered_map<qint64, SeenJoin> seenJoins;
    std::unordered_map<qint64, SeenMessage> seenMessages;
    std::unordered_map<qint64, std::vector<std::pair<qint64, qint64>>> unreadNow;
    // These are reached through their message, so they may lie outside the join windows.
    std::vector<std::pair<qint64, SeenJoin>> messageJoins; // the join rows of the messages seen
    // Whether a message has something for a preview; text made of spaces alone does not count.
    // Both queries below share the expression so that a join row is judged alike from either side.
    const QByteArray content = state.schema.adapted(
        "((m.text IS NOT NULL AND length(trim(m.text)) > 0) OR m.attributedBody IS NOT NULL\n"
        "  OR m.cache_has_attachments = 1\n"
        "  OR (m.associated_message_type >= 2000 AND m.associated_message_type <= 3999))");
    const QByteArray messageColumns = state.schema.adapted(
        "m.date, m.is_from_me = 1, " + content + ", m.text, m.attributedBody, m.associated_message_type, "
        "m.cache_has_attachments");
    // Comparisons with NULL give NULL in SQL, which counts as false here.
    auto flag = [](const SqliteStatement &row, int column) { return !row.isNull(column) && row.columnInt64(column) != 0; };
    // The LEFT JOIN keeps a message that belongs to no chat, since its absence from seenMessages
    // would read as a deletion. The first five columns are the message id, whether it is unread,
    // and the join row's id, chat and date; those of messageColumns follow from 5 on, so a column
    // added in front shifts the numbers used below.
    bool ok = eachInWindows(db,
                  ("SELECT m.ROWID, m.is_read = 0 AND m.is_from_me = 0, x.ROWID, x.chat_id, x.message_date, "
                      + messageColumns
                      + "\nFROM message m LEFT JOIN chat_message_join x ON x.message_id = m.ROWID\n"
                        "WHERE m.ROWID >= ?1 AND m.ROWID <= ?2")
                      .toStdString(),
                  messageWindows,
                  [&](const SqliteStatement &row) {
                      const qint64 message = row.columnInt64(0);
                      SeenMessage seen { optionalInt(row, 5), flag(row, 6), flag(row, 7), QString() };
                      const std::optional<qint64> type
                          = row.isNull(10) ? std::nullopt : std::optional<qint64>(row.columnInt(10));
                      // Made by the same function as the kept preview, so that the two texts can
                      // be compared further down.
                      seen.preview = IMessageListReader::previewText(
                          row.columnText(8), row.columnBlob(9), type, row.columnInt(11));
                      if (!row.isNull(2)) {
                          const qint64 chat = row.columnInt64(3);
                          messageJoins.emplace_back(row.columnInt64(2),
                              SeenJoin { chat, message, optionalInt(row, 4), true, seen.fromMe, seen.content });
                          // One entry for each chat the message is in, to be compared as a whole
                          // with the kept list.
                          if (flag(row, 1))
                              unreadNow[message].emplace_back(row.columnInt64(2), chat);
                      }
                      seenMessages.insert_or_assign(message, std::move(seen));
                  })
        && eachInWindows(db,
            ("SELECT x.ROWID, x.chat_id, x.message_id, x.message_date, m.is_read = 0 AND m.is_from_me = 0, "
             "m.ROWID IS NOT NULL, m.is_from_me = 1, "
                + content
                + "\nFROM chat_message_join x LEFT JOIN message m ON m.ROWID = x.message_id\n"
                  "WHERE x.ROWID >= ?1 AND x.ROWID <= ?2")
                .toStdString(),
            joinWindows, [&](const SqliteStatement &row) {
                const qint64 message = row.columnInt64(2);
                seenJoins.insert_or_assign(row.columnInt64(0),
                    SeenJoin { row.columnInt64(1), message, optionalInt(row, 3), flag(row, 5), flag(row, 6), flag(row, 7) });
                // A written join row may add an unread message to a chat or take it away, so the
                // message's full list of chats is looked up later.
                if (flag(row, 4) || state.unread.contains(message))
                    touched.insert(message);
            });
    if (!ok)
        return false;

    // At or after a date (a missing date is the oldest).
    auto atOrAfter = [](std::optional<qint64> date, std::optional<qint64> than) {
        // Equal dates count, as the order among them is left to the database. Against a kept date
        // of 100, a row of 100 passes while 99 and a missing date do not; against a kept row
        // without a date, every row passes.
        return !than || (date && *date >= *than);
    };
    // Whether a join row as it is now (one not kept) may change what is kept of its chat: it may
    // become the newest by the date index, the newest message, the newest own message or the
    // newest message with content.
    auto mayChange = [&](qint64 join, const SeenJoin &row, bool byIndex) {
        // A chat that is not kept yet has nothing to change; if its row exists, replaceChats()
        // marks it as new.
        const auto found = state.chats.find(row.chat);
        if (found == state.chats.end())
            return false;
        const KeptChat &chat = found->second;
        if (byIndex && (!chat.bound || (join != chat.bound->join && atOrAfter(row.date, chat.bound->date))))
            return true;
        // What follows compares with values taken from existing messages. A chat not made exact
        // has none of them to lose, and a join row without its message cannot become any of them.
        if (!chat.exact || !row.messageExists)
            return false;
        // `read` says that the value was looked up at all, `kind` that this row is of the sort it
        // stands for. The kept row itself is left out, because the check of kept rows below deals
        // with it.
        auto becomes = [&](bool read, bool kind, const std::optional<RowPair> &kept) {
            return read && kind && (!kept || (join != kept->join && atOrAfter(row.date, kept->date)));
        };
        return becomes(true, true, chat.newest) || becomes(chat.rowRead, row.fromMe, chat.fromMe)
            || becomes(chat.previewRead, row.content, chat.previewRow);
    };
    for (const auto &[join, row] : seenJoins) {
        if (mayChange(join, row, true))
            dirty.insert(row.chat);
    }
    // Here the message was written, not necessarily its join row. The bound rests on join rows
    // alone, so it is not tested; a join row that was written too is covered by the loop above.
    for (const auto &[join, row] : messageJoins) {
        if (mayChange(join, row, false))
            dirty.insert(row.chat);
    }
    // The rows the kept values rest on: each must be there as it was.
    for (const auto &[id, chat] : state.chats) {
        // A row outside the windows lies in no written page and still holds. Inside, it must be
        // found with the same chat, message and date.
        auto joinHolds = [&](const std::optional<RowPair> &kept) {
            if (!kept || !inWindows(joinWindows, kept->join))
                return true;
            const auto found = seenJoins.find(kept->join);
            return found != seenJoins.end() && found->second.chat == id && found->second.message == kept->message
                && found->second.date == kept->date;
        };
        // The same test for the message row, where `same` checks the one value that was taken from
        // it.
        auto messageHolds = [&](const std::optional<RowPair> &kept, auto &&same) {
            if (!kept || !inWindows(messageWindows, kept->message))
                return true;
            const auto found = seenMessages.find(kept->message);
            return found != seenMessages.end() && same(found->second);
        };
        // Each layer is tested only if it has been read. The preview is compared by its text, so a
        // message written again without a visible change, say for its read state, leaves the chat
        // as it is.
        const bool holds = joinHolds(chat.bound)
            && (!chat.exact
                || (joinHolds(chat.newest)
                    && messageHolds(chat.newest, [&](const SeenMessage &m) { return m.date == chat.lastDate; })))
            && (!chat.rowRead
                || (joinHolds(chat.fromMe)
                    && messageHolds(chat.fromMe,
                        [&](const SeenMessage &m) { return m.fromMe && m.date == chat.lastFromMeDate; })))
            && (!chat.previewRead
                || (joinHolds(chat.previewRow)
                    && messageHolds(
                        chat.previewRow, [&](const SeenMessage &m) { return m.content && m.preview == chat.preview; })));
        if (!holds)
            dirty.insert(id);
    }

    // Gathered first and removed afterwards, because setUnread() erases from the map walked here.
    std::vector<qint64> goneUnread;
    for (const auto &[message, joins] : state.unread) {
        if (inWindows(messageWindows, message) && !seenMessages.contains(message))
            goneUnread.push_back(message);
    }
    for (const qint64 message : goneUnread)
        state.setUnread(message, {});
    for (const auto &[message, seen] : seenMessages) {
        auto found = unreadNow.find(message);
        std::vector<std::pair<qint64, qint64>> now = found == unreadNow.end() ? std::vector<std::pair<qint64, qint64>> {} : std::move(found->second);
        std::sort(now.begin(), now.end());
        const auto kept = state.unread.find(message);
        // Most unchanged messages in a window end here, either read before and now or unread in
        // the same chats.
        if ((kept == state.unread.end() && now.empty()) || (kept != state.unread.end() && kept->second == now))
            continue;
        state.setUnread(message, std::move(now));
    }

    // Rows past the highest ones kept, for the counts below.
    qint64 newMessages = 0;
    // Rows above the old highest id are counted on their own, so that the totals expected further
    // down can be worked out without counting the whole table.
    qint64 newJoins = 0;
    ok = eachInWindows(db, "SELECT count(*) FROM message WHERE ROWID >= ?1 AND ROWID <= ?2",
             Windows { { state.maxRow[int(Table::Message)] + 1, kHighest } },
             [&](const SqliteStatement &row) { newMessages = row.columnInt64(0); })
        && eachInWindows(db, "SELECT count(*) FROM chat_message_join WHERE ROWID >= ?1 AND ROWID <= ?2",
            Windows { { state.maxRow[int(Table::Join)] + 1, kHighest } },
            [&](const SqliteStatement &row) { newJoins = row.columnInt64(0); });
    if (!ok)
        return false;

    // The small tables: every row in a window replaces the kept one.
    std::unordered_set<qint64> changedHandles;
    // Rows new, gone or changed in the windows mark their chats; a chat row in a written page may
    // have changed in what its list row shows.
    auto replaceChats = [&](const Windows &w, bool written) {
        // Reads the chat rows of the windows, then removes the kept chats that are gone and adds
        // the new ones. With `written` each chat found is marked dirty; without it, only those not
        // known before.
        std::set<qint64> present;
        if (!eachInWindows(db, "SELECT ROWID FROM chat WHERE ROWID >= ?1 AND ROWID <= ?2", w,
                [&](const SqliteStatement &row) { present.insert(row.columnInt64(0)); }))
            return false;
        std::vector<qint64> gone;
        for (const auto &[id, chat] : state.chats) {
            if (inWindows(w, id) && !present.contains(id))
                gone.push_back(id);
        }
        for (const qint64 id : gone) {
            // The rank must go before the chat does. A rank left behind would lead loadPage() to
            // create an empty chat under that id.
            state.unrank(state.chats[id]);
            state.chats.erase(id);
        }
        for (const qint64 id : present) {
            if (written || !state.chats.contains(id))
                dirty.insert(id);
            state.chats[id];
        }
        return true;
    };
    auto replaceMembers = [&](const Windows &w) {
        // Compares the member rows of the windows with the kept ones. A row moved from chat 3 to
        // chat 8 is erased first, marking chat 3, and then added again, marking chat 8, since both
        // may change their kind.
        std::map<qint64, Member> present;
        if (!eachInWindows(db,
                "SELECT ROWID, chat_id, handle_id FROM chat_handle_join WHERE ROWID >= ?1 AND ROWID <= ?2", w,
                [&](const SqliteStatement &row) {
                    present[row.columnInt64(0)] = Member { row.columnInt64(1), row.columnInt64(2) };
                }))
            return false;
        // Only the kept rows inside the windows (sorted, apart), not every row kept.
        for (const auto &[lo, hi] : w) {
            for (auto it = state.members.lower_bound(lo); it != state.members.end() && it->first <= hi;) {
                const auto now = present.find(it->first);
                if (now == present.end() || now->second.chat != it->second.chat
                    || now->second.handle != it->second.handle) {
                    dirty.insert(it->second.chat);
                    it = state.members.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (const auto &[row, member] : present) {
            if (!state.members.contains(row)) {
                dirty.insert(member.chat);
                state.members[row] = member;
            }
        }
        return true;
    };
    auto replaceHandles = [&](const Windows &w) {
        // Works like the members, but notes the handles and not the chats, which are found through
        // the members once those are up to date.
        std::map<qint64, std::optional<QString>> present;
        if (!eachInWindows(db, "SELECT ROWID, id FROM handle WHERE ROWID >= ?1 AND ROWID <= ?2", w,
                [&](const SqliteStatement &row) { present[row.columnInt64(0)] = row.columnText(1); }))
            return false;
        for (const auto &[lo, hi] : w) {
            for (auto it = state.handles.lower_bound(lo); it != state.handles.end() && it->first <= hi;) {
                const auto now = present.find(it->first);
                if (now == present.end() || now->second != it->second) {
                    changedHandles.insert(it->first);
                    it = state.handles.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (const auto &[row, id] : present) {
            if (!state.handles.contains(row)) {
                changedHandles.insert(row);
                state.handles[row] = id;
            }
        }
        return true;
    };
    // A page emptied and freed leaves no page of its own in the log, but its parent is written:
    // then the small tables are read whole, and the large ones counted when pages were freed. (The
    // pages next to a freed one are written with it, and their windows reach over its rows; the
    // count is there should they not.)
    const Windows everything { { kLowest, kHighest } };
    const bool interior = log.tableInteriorWritten;
    // In the pass over everything the chats are read with `written` false, so known chats are not
    // all marked dirty. Members and handles are compared by value, so reading them whole marks
    // nothing that is unchanged.
    ok = replaceChats(windows[int(Table::Chat)], true) && (!interior || replaceChats(everything, false))
        && replaceMembers(interior ? everything : windows[int(Table::Members)])
        && replaceHandles(interior ? everything : windows[int(Table::Handle)]);
    if (!ok)
        return false;
    // A handle that appears, goes or changes its id can alter the kind or the shown names of each
    // chat it belongs to. The members were renewed just above, so they lead to the present chats.
    if (!changedHandles.empty()) {
        for (const auto &[row, member] : state.members) {
            if (changedHandles.contains(member.handle))
                dirty.insert(member.chat);
        }
    }

    // Unread messages whose join rows were written: their chats are read again.
    for (const auto &[message, joins] : state.unread) {
        // The join row may have been deleted or moved, which the message windows alone need not
        // show.
        for (const auto &[join, chat] : joins) {
            if (inWindows(joinWindows, join))
                touched.insert(message);
        }
    }

    // A page freed goes to the free list: with the list as it was, no page left the trees.
    const std::optional<qint64> freePages = db.singleInt64("PRAGMA freelist_count");
    if (!freePages)
        return false;
    if (interior && *freePages != state.freePages) {
        const std::optional<qint64> messages = db.singleInt64("SELECT count(*) FROM message");
        const std::optional<qint64> joins = db.singleInt64("SELECT count(*) FROM chat_message_join");
        if (!messages || !joins)
            return false;
        // The totals should be the last ones plus the new rows: 1000 kept and 3 new make 1003, and
        // a count of 1002 means that a row has gone. The first time there is no earlier total, so
        // the lookups below are made.
        const bool counted = state.messageCount && state.joinCount
            && *state.messageCount + newMessages == *messages && *state.joinCount + newJoins == *joins;
        if (!counted) {
            // Rows went that no window shows: every kept value is looked up.
            SqliteResult<SqliteStatement> exists = db.prepare(kJoinExistsSql);
            if (!exists)
                return false;
            // A failed lookup also comes back as false, which merely has the chat or message read
            // again.
            auto holds = [&](const RowPair &pair, qint64 chat) {
                return exists->reset() && exists->bindInt64(1, pair.join) && exists->bindInt64(2, pair.message)
                    && exists->bindInt64(3, chat) && exists->step() == SqliteStatement::StepResult::Row
                    && exists->columnInt64(0) != 0;
            };
            // Chats already marked dirty are skipped, as all that they rest on is read again
            // anyway.
            for (const auto &[id, chat] : state.chats) {
                chat.forEachRow([&](const RowPair &pair) {
                    if (!dirty.contains(id) && !holds(pair, id))
                        dirty.insert(id);
                });
            }
            for (const auto &[message, entries] : state.unread) {
                for (const auto &[join, chat] : entries) {
                    if (!touched.contains(message) && !holds(RowPair { join, message, std::nullopt }, chat))
                        touched.insert(message);
                }
            }
        }
        // The starting point for the next comparison. While no pages are freed, the totals are
        // carried on by adding the new rows instead of counting again.
        state.messageCount = *messages;
        state.joinCount = *joins;
    } else if (state.messageCount && state.joinCount) {
        *state.messageCount += newMessages;
        *state.joinCount += newJoins;
    }

    state.freePages = *freePages;

    // Each touched message: whether it is unread now, and in which chats (the unread counts follow).
    {
        SqliteResult<SqliteStatement> stateOf = db.prepare(kMessageStateSql);
        SqliteResult<SqliteStatement> joinsOf = db.prepare(kJoinsOfMessageSql);
        if (!stateOf || !joinsOf)
            return false;
        for (const qint64 message : touched) {
            std::vector<std::pair<qint64, qint64>> joins;
            if (!joinsOf->reset() || !joinsOf->bindInt64(1, message))
                return false;
            for (;;) {
                const SqliteStatement::StepResult step = joinsOf->step();
                if (step == SqliteStatement::StepResult::Done)
                    break;
                if (step != SqliteStatement::StepResult::Row)
                    return false;
                joins.emplace_back(joinsOf->columnInt64(0), joinsOf->columnInt64(1));
            }
            // Sorted like every kept list, for the comparison made by the next read.
            std::sort(joins.begin(), joins.end());
            if (!stateOf->reset() || !stateOf->bindInt64(1, message))
                return false;
            const SqliteStatement::StepResult step = stateOf->step();
            if (step == SqliteStatement::StepResult::Error)
                return false;
            // A message that is gone gives no row; it then gets an empty list, which takes it out
            // of the counts.
            const bool isUnread = step == SqliteStatement::StepResult::Row && !stateOf->isNull(0)
                && stateOf->columnInt64(0) != 0;
            state.setUnread(message, isUnread ? std::move(joins) : std::vector<std::pair<qint64, qint64>> {});
        }
    }

    // Each dirty chat: its kind and its rank by the date index; what its row shows is read when a
    // page asks for it.
    {
        SqliteResult<SqliteStatement> bound = db.prepare(kBoundOfSql);
        if (!bound)
            return false;
        // Built after the member rows were replaced, so that the kinds follow the present members.
        const auto memberships = state.memberships();
        for (const qint64 id : dirty) {
            // A member or join row can name a chat that does not exist, so a marked id need not be
            // among the kept chats.
            const auto found = state.chats.find(id);
            if (found == state.chats.end())
                continue;
            KeptChat &chat = found->second;
            // The chat leaves its ranking while its old kind still says which one. Then the old
            // reads are dropped, the kind and bound are renewed, and the chat is placed again by
            // its bound.
            state.unrank(chat);
            chat.forgetReads();
            state.setKind(id, chat, memberships);
            if (!state.readBound(*bound, id, chat))
                return false;
            state.rankByBound(id, chat);
        }
    }
    // Reached after all the reads have succeeded, like the marks below. The highest ids are never
    // lowered here, even if the last rows of a table are gone.
    for (const Table table : kTables)
        state.maxRow[int(table)] = std::max(state.maxRow[int(table)], maxNow[int(table)]);
    state.dataVersion = version;
    state.wal = log.noLog ? std::nullopt : std::optional(log.position);
    state.fileAtRead = fileBefore;
    return true;
}

} // namespace

// Serves one page of the list, with the chats dated before `beforeRaw` when it is given. The mutex
// is held throughout, so requests from several threads wait for one another.
ConversationPageRead MessagesListKeeper::loadPage(std::optional<qint64> beforeRaw, int pageSize)
{
    QMutexLocker lock(&m_mutex);
    const QString path = AppStoragePaths::messagesDatabasePath();
    // Without a usable kept list the page comes from the loader's statements. The kept values are
    // dropped as well, so the next request starts with a whole read.
    if (!QFileInfo::exists(path) || !refresh(path)) {
        m_state->forget();
        m_lastRead = Read::Statement;
        return ConversationPageLoader::loadPage(beforeRaw, pageSize);
    }
    State &state = *m_state;
    // The file is looked at before the names are loaded, so a change made during the loading shows
    // up at the next page.
    const FileIdentity contactsFile = FileIdentity::of(ContactNameResolver::sideFilePath());
    if (!state.contacts || contactsFile != state.contactsFile) {
        state.contacts = ContactNameResolver::load();
        state.contactsFile = contactsFile;
    }
    // The values read for the page come from one snapshot.
    SqliteReadTransaction transaction(*state.db);
    // Shared by the three sources below. Once it is set, the walks stop and the page is thrown
    // away at the end.
    bool failed = !transaction.isOpen();

    // The first `limit` chats of a kind below the cursor, made exact on the way.
    auto collect = [&](Kind kind, int limit, std::optional<qint64> before) {
        ChatDbListRead read;
        ChatDbRowCollector collector(read, &*state.contacts);
        Ranking &ranking = state.rankingOf(kind);
        // A negative limit stands for no limit.
        const qint64 cap = limit < 0 ? kHighest : qint64(limit);
        bool restarted = false;
        auto it = ranking.begin();
        // Walks from the newest rank on, also over chats that the cursor will skip: their place is
        // settled only when they are exact, and one of them may turn out older and belong on this
        // page.
        while (it != ranking.end() && read.rawRowCount < cap && !failed) {
            const Rank rank = *it;
            KeptChat &chat = state.chats[rank.chat];
            if (!chat.exact) {
                if (!state.makeExact(rank.chat, chat)) {
                    failed = true;
                    break;
                }
                // Its join rows lead to no existing message. Removing the rank makes the iterator
                // invalid, so the walk goes on from the first rank after the removed one.
                if (!chat.hasMessages) {
                    state.unrank(chat);
                    it = ranking.lower_bound(rank);
                    continue;
                }
                const Rank exact { !chat.lastDate.has_value(), chat.lastDate.value_or(0), rank.chat };
                // The message's own date puts the chat before its present place, so chats that
                // belong after it may already have been collected. Going on would give a wrong
                // order.
                if (ranking.key_comp()(exact, rank) && !restarted) {
                    // Newer than its join rows said: every chat of the kind is made exact.
                    for (auto &[id, other] : state.chats) {
                        if (other.kind != kind || !other.ranked || other.exact)
                            continue;
                        if (!state.makeExact(id, other)) {
                            failed = true;
                            break;
                        }
                        if (!other.hasMessages)
                            state.unrank(other);
                        else
                            state.rank(id, other,
                                Rank { !other.lastDate.has_value(), other.lastDate.value_or(0), id });
                    }
                    // The loop above passes over this chat because it is already exact, so it is
                    // moved here. The walk and the collector then start over, and as the ranked
                    // chats are now exact, this does not happen twice.
                    state.rank(rank.chat, chat, exact);
                    collector.restart();
                    restarted = true;
                    it = ranking.begin();
                    continue;
                }
                // The chat is older than its join rows said and moves down. If chat 4 stood at 900
                // and its message is dated 700, a chat at 800 is handled first and chat 4 is met
                // again at 700, now exact.
                if (!(exact == rank)) {
                    state.rank(rank.chat, chat, exact);
                    it = ranking.lower_bound(rank);
                    continue;
                }
            }
            // Advanced before the checks below, so that leaving out a chat still moves the walk
            // on.
            ++it;
            // The cursor is exclusive: with 800, a chat dated 800 is passed over and one dated 799
            // is taken. Chats without a date appear only on a page without a cursor.
            if (before && (rank.dateNull || rank.date >= *before))
                continue;
            if (!chat.rowRead && !state.readRow(rank.chat, chat)) {
                failed = true;
                break;
            }
            const qint64 lastDate = chat.lastDate.value_or(0);
            if (kind == Kind::OneToOne) {
                // The name comes from the kept handles; a handle that is missing or has no id
                // gives none.
                const auto found = state.handles.find(chat.handleRow);
                const std::optional<QString> handle
                    = found != state.handles.end() ? found->second : std::optional<QString>();
                collector.add(ChatDbOneToOneValues { rank.chat, chat.displayName, handle, lastDate,
                    state.unreadOf(rank.chat), chat.lastFromMeDate, chat.guid, chat.service });
            } else {
                collector.add(ChatDbGroupValues { rank.chat, chat.displayName, chat.identifier, lastDate,
                    state.unreadOf(rank.chat), chat.handles, chat.guid });
            }
        }
        if (failed)
            read.status = ChatDbReadStatus::Partial;
        return read;
    };

    ConversationPageLoader::Source source;
    // The sources share the rankings, the prepared statements and `failed` with no lock among
    // themselves, so they must not run at the same time.
    source.sideBySide = false;
    source.oneToOne = [&](int limit, std::optional<qint64> before) { return collect(Kind::OneToOne, limit, before); };
    source.groups = [&](int limit, std::optional<qint64> before) { return collect(Kind::Group, limit, before); };
    // Answers from the kept previews and asks the database for the missing ones.
    source.previews = [&](const QList<qint64> &chatIDs) {
        ChatDbPreviewsRead read;
        QList<qint64> missing;
        for (const qint64 id : chatIDs) {
            const auto found = state.chats.find(id);
            if (found == state.chats.end() || !found->second.previewRead)
                missing.append(id);
        }
        // Each chat takes one bound parameter, and SQLite limits their number: 1200 missing chats
        // are asked for in parts of 500, 500 and 200.
        for (qsizetype start = 0; start < missing.size() && !failed; start += 500) {
            const QList<qint64> part = missing.mid(start, 500);
            SqliteResult<SqliteStatement> statement = state.db->prepare(
                IMessageListStatements::previewsWithIdsOf(int(part.size()), state.schema).toStdString());
            bool bound = bool(statement);
            for (qsizetype i = 0; bound && i < part.size(); ++i)
                bound = statement->bindInt64(int(i + 1), part[i]);
            if (!bound) {
                failed = true;
                break;
            }
            // A chat without any message to preview gets no row back, so the old text and row pair
            // are cleared before the results arrive.
            for (const qint64 id : part) {
                if (const auto found = state.chats.find(id); found != state.chats.end()) {
                    found->second.preview.clear();
                    found->second.previewRow.reset();
                }
            }
            for (;;) {
                const SqliteStatement::StepResult step = statement->step();
                if (step == SqliteStatement::StepResult::Done)
                    break;
                if (step != SqliteStatement::StepResult::Row) {
                    failed = true;
                    break;
                }
                const auto found = state.chats.find(statement->columnInt64(0));
                if (found == state.chats.end())
                    continue;
                const std::optional<qint64> type = statement->isNull(4)
                    ? std::nullopt
                    : std::optional<qint64>(statement->columnInt(4));
                found->second.preview = IMessageListReader::previewText(
                    statement->columnText(2), statement->columnBlob(3), type, statement->columnInt(5));
                // The statement gives the message id in column 6 and the join row id in 7, while
                // RowPair takes the join row first.
                found->second.previewRow
                    = RowPair { statement->columnInt64(7), statement->columnInt64(6), optionalInt(*statement, 8) };
            }
            // Set for the whole part, including chats that got no row, so that they are known to
            // have no preview and are not asked for again.
            if (!failed) {
                for (const qint64 id : part) {
                    if (const auto found = state.chats.find(id); found != state.chats.end())
                        found->second.previewRead = true;
                }
            }
        }
        // Chats with an empty preview are left out of the answer.
        for (const qint64 id : chatIDs) {
            const auto found = state.chats.find(id);
            if (found != state.chats.end() && found->second.previewRead && !found->second.preview.isEmpty())
                read.previews.insert(id, found->second.preview);
        }
        if (failed)
            read.status = ChatDbReadStatus::Partial;
        return read;
    };
    // The loader puts the page together and calls the sources above, which fill in the kept values
    // as a side effect.
    ConversationPageRead page = ConversationPageLoader::loadPage(source, beforeRaw, pageSize);
    // A page with a gap is not handed out: the statements read it again from the start.
    if (failed) {
        // Kept values may be half read: read everything again next time.
        state.forget();
        m_lastRead = Read::Statement;
        return ConversationPageLoader::loadPage(beforeRaw, pageSize);
    }
    return page;
}

} // namespace zarvo
