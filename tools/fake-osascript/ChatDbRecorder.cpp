/*
 * Inserts the rows for one sent message into a Messages-style SQLite database, inside a single
 * transaction. recordSentMessage chooses a chat by the kind of script, and Recorder finds or
 * creates the chat, handle and join rows before it adds the message, because later rows carry the
 * row ids of earlier ones. Recorder does its SQL through Db, which owns the connection, reports
 * failed opens, prepares and steps as DbError, and leaves out columns that a table lacks. An
 * exception unwinds to recordSentMessage, where closing the connection drops the open transaction
 * and the caller gets an outcome with ok false.
 */
#include "ChatDbRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUuid>

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <variant>
#include <vector>

namespace zarvo::fakeosascript {
namespace {

using Value = std::variant<std::nullptr_t, int64_t, std::string>;
using Columns = std::vector<std::pair<std::string, Value>>;

// Derives from std::runtime_error so that the catch in recordSentMessage can pass its text on as
// the outcome's error.
struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Closing the connection rolls back a transaction still open on it, which is what undoes the rows
// of a send that threw halfway.
struct CloseDb {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
// Statements are locals of the functions that use them, so an exception finalizes them before the
// connection they belong to is closed.
struct Finalize {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// One connection plus a cache of column names. Table names are pasted into the SQL, as SQLite
// cannot bind identifiers, so callers pass fixed names; values travel as bound parameters.
class Db {
public:
    explicit Db(const std::string &path)
    {
        sqlite3 *raw = nullptr;
        // Without SQLITE_OPEN_CREATE a missing file is an error here, not a new empty database.
        const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // SQLite usually hands back a handle even when the open fails. Owning it before the check
        // lets its error text be read and still gets it closed when the constructor throws.
        m_db.reset(raw);
        if (rc != SQLITE_OK)
            throw DbError("cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
        // The application may hold a reader or a writer may be busy: wait rather than fail.
        sqlite3_busy_timeout(m_db.get(), 5000);
    }

    void exec(const char *sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // The message is SQLite's own allocation, so it is copied first and then released with
            // sqlite3_free before the throw.
            const std::string text = message ? message : "unknown error";
            sqlite3_free(message);
            throw DbError(std::string(sql) + ": " + text);
        }
    }

    // Compiles one statement and binds params to its question marks in order. It comes back not
    // yet run; the caller drives it with step.
    Statement prepare(const std::string &sql, const std::vector<Value> &params = {})
    {
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
            throw DbError(sql + ": " + sqlite3_errmsg(m_db.get()));
        Statement statement(raw);
        // Text is bound as SQLITE_TRANSIENT so that SQLite takes its own copy: chatByGuid, for
        // one, passes a temporary vector that is gone before the first step.
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite counts parameters from 1, so params[0] goes to index 1.
            const int index = int(i) + 1;
            if (const auto *number = std::get_if<int64_t>(&params[i]))
                sqlite3_bind_int64(raw, index, *number);
            else if (const auto *text = std::get_if<std::string>(&params[i]))
                sqlite3_bind_text(raw, index, text->data(), int(text->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(raw, index);
        }
        return statement;
    }

    // Runs a statement to its end; answers whether it produced a first row (left on it).
    bool step(sqlite3_stmt *statement)
    {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            return true;
        // A lock that outlasts the busy timeout also ends up here and throws.
        if (rc != SQLITE_DONE)
            throw DbError(std::string("step: ") + sqlite3_errmsg(m_db.get()));
        return false;
    }

    // Answers nothing when no row matches, whereas a NULL in the first column reads as 0.
    std::optional<int64_t> queryInt(const std::string &sql, const std::vector<Value> &params)
    {
        Statement statement = prepare(sql, params);
        if (!step(statement.get()))
            return std::nullopt;
        return sqlite3_column_int64(statement.get(), 0);
    }

    // Unlike queryInt, treats a NULL like a missing row, because SQLite gives a null pointer for
    // it and a std::string cannot be built from that.
    std::optional<std::string> queryText(const std::string &sql, const std::vector<Value> &params)
    {
        Statement statement = prepare(sql, params);
        if (!step(statement.get()) || sqlite3_column_type(statement.get(), 0) == SQLITE_NULL)
            return std::nullopt;
        // The pointer belongs to the statement; the text is copied into the result before the
        // statement is finalized.
        return reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0));
    }

    // Reads a table's column names once and keeps them as long as the Db lives. The returned
    // reference stays good when other tables are added, because std::map does not move its
    // elements.
    const std::set<std::string> &columnsOf(const std::string &table)
    {
        auto found = m_columns.find(table);
        if (found != m_columns.end())
            return found->second;
        std::set<std::string> names;
        Statement statement = prepare("PRAGMA table_info(" + table + ")");
        // Column 1 of a table_info row holds the column's name.
        while (step(statement.get()))
            names.insert(reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 1)));
        if (names.empty())
            throw DbError("the database has no table " + table);
        return m_columns.emplace(table, std::move(names)).first->second;
    }

    // INSERT with the given columns that the table has; answers the new row id.
    int64_t insert(const std::string &table, const Columns &values, bool orIgnore = false)
    {
        const auto &existing = columnsOf(table);
        std::string names, marks;
        std::vector<Value> params;
        for (const auto &[name, value] : values) {
            // A skipped column touches none of names, marks and params, so the three stay in step.
            // Given guid, foo and text for a table without foo, the SQL gets (guid, text) VALUES
            // (?, ?).
            if (!existing.count(name))
                continue;
            names += (names.empty() ? "" : ", ") + name;
            marks += marks.empty() ? "?" : ", ?";
            params.push_back(value);
        }
        Statement statement = prepare(std::string("INSERT ") + (orIgnore ? "OR IGNORE " : "") + "INTO "
                + table + " (" + names + ") VALUES (" + marks + ")",
            params);
        step(statement.get());
        // After an OR IGNORE that skipped its row this is the id of an earlier insert, so the
        // callers that pass orIgnore, all for join tables, drop the result.
        return sqlite3_last_insert_rowid(m_db.get());
    }

private:
    std::unique_ptr<sqlite3, CloseDb> m_db;
    std::map<std::string, std::set<std::string>> m_columns;
};

std::string newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

int64_t nanosSince2001()
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    // Moves the count from the Unix epoch to the start of 2001 UTC, 978307200 seconds later: a
    // clock at 978307201 s gives 1000000000. The int64_t keeps the product, about 9.8e17, out of
    // 32-bit arithmetic.
    return sinceEpoch - int64_t(978307200) * 1000000000;
}

// Takes the part before the first semicolon, or the whole text if there is none, in any letter
// case: "sms;-;x" gives SMS. Whatever is neither SMS nor RCS counts as iMessage.
std::string serviceFromChatGuid(const std::string &guid)
{
    std::string head = guid.substr(0, guid.find(';'));
    for (char &c : head)
        c = char(toupper(static_cast<unsigned char>(c)));
    return head == "SMS" || head == "RCS" ? head : "iMessage";
}

std::string utiFor(const std::string &mime)
{
    static const std::map<std::string, std::string> known = {
        { "image/jpeg", "public.jpeg" },
        { "image/png", "public.png" },
        { "image/heic", "public.heic" },
        { "image/gif", "com.compuserve.gif" },
        { "text/plain", "public.plain-text" },
        { "application/pdf", "com.adobe.pdf" },
        { "video/mp4", "public.mpeg-4" },
        { "video/quicktime", "com.apple.quicktime-movie" },
    };
    // A type outside the table becomes public.data, the general type for plain bytes.
    auto found = known.find(mime);
    return found == known.end() ? "public.data" : found->second;
}

// Turns the parts of a send into rows. It neither begins nor commits, so the caller holds the
// transaction that makes the rows appear together. It keeps only a reference to db, which must
// outlive it.
class Recorder {
public:
    Recorder(Db &db, const std::string &databasePath)
        : m_db(db)
        , m_databasePath(databasePath)
    {
    }

    // A handle is the pair of address and service, so one address reached over iMessage and SMS
    // has two rows. Looking first keeps a repeated send from adding another.
    int64_t handleFor(const std::string &address, const std::string &service)
    {
        if (auto id
            = m_db.queryInt("SELECT ROWID FROM handle WHERE id = ? AND service = ?", { address, service }))
            return *id;
        return m_db.insert(
            "handle", { { "id", address }, { "service", service }, { "uncanonicalized_id", nullptr } });
    }

    // The service here is the one written on the message; it may differ from the service_name in
    // the chat row.
    struct Chat {
        int64_t rowId = 0;
        std::string service;
        bool group = false;
    };

    Chat chatByGuid(const std::string &guid)
    {
        Statement statement
            = m_db.prepare("SELECT ROWID, service_name, style FROM chat WHERE guid = ?", { guid });
        if (m_db.step(statement.get())) {
            // service_name may be NULL, and then the prefix of the GUID decides. Any style other
            // than 45 counts as a group.
            const auto *service = sqlite3_column_text(statement.get(), 1);
            return { sqlite3_column_int64(statement.get(), 0),
                service ? reinterpret_cast<const char *>(service) : serviceFromChatGuid(guid),
                sqlite3_column_int64(statement.get(), 2) != 45 };
        }
        // A chat the database does not know yet: make it from its GUID ("service;-;address" for
        // a conversation with one person, "service;+;identifier" for a group).
        const auto first = guid.find(';');
        // For "iMessage;+;chat12" first is 8 and second is 10, so the middle part is "+" and the
        // identifier is "chat12". Without two semicolons the whole GUID serves as the identifier
        // of a direct chat.
        const auto second = first == std::string::npos ? std::string::npos : guid.find(';', first + 1);
        const bool group
            = second != std::string::npos ? guid.substr(first + 1, second - first - 1) == "+" : false;
        const std::string identifier = second == std::string::npos ? guid : guid.substr(second + 1);
        const std::string service = serviceFromChatGuid(guid);
        const int64_t rowId = createChat(guid, identifier, service, group);
        // Only a direct chat names its person in the GUID; a group made here starts with no joined
        // handles.
        if (!group)
            join(rowId, handleFor(identifier, service));
        return { rowId, service, group };
    }

    // Tries the exact GUID, then the lowest-numbered direct chat with this address under whatever
    // GUID, then creates one. The second try keeps an SMS send in a thread begun over iMessage,
    // and its answer carries the requested service, not the stored one.
    Chat directChat(const std::string &address, const std::string &service)
    {
        const std::string guid = service + ";-;" + address;
        if (m_db.queryInt("SELECT ROWID FROM chat WHERE guid = ?", { guid }))
            return chatByGuid(guid);
        if (auto id = m_db.queryInt("SELECT ROWID FROM chat WHERE chat_identifier = ? AND style = 45 "
                                    "ORDER BY ROWID LIMIT 1",
                { address }))
            return { *id, service, false };
        const int64_t rowId = createChat(guid, address, service, false);
        join(rowId, handleFor(address, service));
        return { rowId, service, false };
    }

    Chat newGroup(const std::vector<std::string> &addresses, const std::string &service)
    {
        // The identifier is "chat" and 18 random digits, so each call starts a separate group even
        // for the same addresses.
        std::string identifier = "chat";
        for (int i = 0; i < 18; ++i)
            identifier += char('0' + QRandomGenerator::global()->bounded(10));
        const int64_t rowId = createChat(service + ";+;" + identifier, identifier, service, true);
        for (const auto &address : addresses)
            join(rowId, handleFor(address, service));
        return { rowId, service, true };
    }

    // The lowest handle id stands for the person in a direct chat; 0 means that the chat has no
    // joined handle.
    int64_t firstHandleOf(int64_t chatId)
    {
        return m_db
            .queryInt("SELECT handle_id FROM chat_handle_join WHERE chat_id = ? ORDER BY handle_id LIMIT 1",
                { chatId })
            .value_or(0);
    }

    RecordOutcome insertMessage(const Chat &chat, int64_t handleId, const SentMessage &message, bool withFile)
    {
        RecordOutcome outcome;
        outcome.messageGuid = newGuid();
        // One clock reading serves the message, its join row and the attachment, so their times
        // agree.
        const int64_t date = nanosSince2001();
        const std::string roomName = chat.group
            ? m_db.queryText("SELECT chat_identifier FROM chat WHERE ROWID = ?", { chat.rowId }).value_or("")
            : std::string();
        Columns columns = {
            { "guid", outcome.messageGuid },
            // A file travels as an object-replacement character, as Messages stores it.
            { "text", withFile ? std::string("\xEF\xBF\xBC") : message.payload },
            { "handle_id", handleId },
            { "service", chat.service },
            { "date", date },
            { "date_read", int64_t(0) },
            { "date_delivered", date },
            { "is_from_me", int64_t(1) },
            { "is_sent", int64_t(1) },
            { "is_delivered", int64_t(1) },
            { "is_finished", int64_t(1) },
            { "is_read", int64_t(0) },
            { "error", int64_t(0) },
            { "type", int64_t(0) },
            { "item_type", int64_t(0) },
            { "associated_message_type", int64_t(0) },
            { "cache_has_attachments", int64_t(withFile ? 1 : 0) },
            { "cache_roomnames", chat.group ? Value(roomName) : Value(nullptr) },
        };
        // The message goes in first because the join and attachment rows need its row id.
        outcome.messageRowId = m_db.insert("message", columns);
        m_db.insert("chat_message_join",
            { { "chat_id", chat.rowId }, { "message_id", outcome.messageRowId }, { "message_date", date } },
            true);
        if (withFile)
            insertAttachment(outcome.messageRowId, message.payload, date);
        outcome.ok = true;
        return outcome;
    }

private:
    // The style written here is what chatByGuid and directChat later read to tell a group (43)
    // from a direct chat (45), so the numbers must change together.
    int64_t createChat(
        const std::string &guid, const std::string &identifier, const std::string &service, bool group)
    {
        return m_db.insert("chat",
            { { "guid", guid }, { "style", int64_t(group ? 43 : 45) }, { "state", int64_t(3) },
                { "chat_identifier", identifier }, { "service_name", service },
                { "room_name", group ? Value(identifier) : Value(nullptr) },
                { "display_name", std::string() } });
    }

    // A pair already present is skipped where the table has a uniqueness rule for it, so joining
    // again does no harm.
    void join(int64_t chatId, int64_t handleId)
    {
        m_db.insert("chat_handle_join", { { "chat_id", chatId }, { "handle_id", handleId } }, true);
    }

    // Copies the file, then adds its row and ties it to the message. created_date is in whole
    // seconds, unlike the message date: 5500000000 ns becomes 5.
    void insertAttachment(int64_t messageId, const std::string &sourcePath, int64_t dateNanos)
    {
        const QString source = QString::fromStdString(sourcePath);
        const QFileInfo info(source);
        const std::string guid = newGuid();
        // The application removes its prepared copy after the send, so keep our own copy beside
        // the database, laid out the way Messages keeps its attachments.
        const QString folder = QFileInfo(QString::fromStdString(m_databasePath)).absolutePath()
            + "/Attachments/" + QString::fromStdString(guid.substr(0, 2)).toLower() + "/"
            + QString::fromStdString(guid);
        // If the source is not a file, or the folder or the copy fails, the row keeps the source
        // path and the send is still recorded.
        QString stored = source;
        if (info.isFile() && QDir().mkpath(folder) && QFile::copy(source, folder + "/" + info.fileName()))
            stored = folder + "/" + info.fileName();
        const std::string mime = QMimeDatabase().mimeTypeForFile(info).name().toStdString();
        const int64_t attachmentId = m_db.insert("attachment",
            {
                { "guid", "at_0_" + guid },
                { "original_guid", "at_0_" + guid },
                { "created_date", dateNanos / 1000000000 },
                { "start_date", int64_t(0) },
                { "filename", stored.toStdString() },
                { "uti", utiFor(mime) },
                { "mime_type", mime },
                { "transfer_state", int64_t(5) },
                { "is_outgoing", int64_t(1) },
                { "transfer_name", info.fileName().toStdString() },
                { "total_bytes", int64_t(info.size()) },
            });
        m_db.insert("message_attachment_join",
            { { "message_id", messageId }, { "attachment_id", attachmentId } }, true);
    }

    Db &m_db;
    std::string m_databasePath;
};

// Skips empty lines, so "a\n\nb" gives a and b, and an empty text gives an empty list.
std::vector<std::string> splitAddresses(const std::string &raw)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= raw.size()) {
        // With no further line feed, find answers npos and min cuts it to the end of the text. For
        // "a\nb" the pieces are 0 to 1 and 2 to 3; start then becomes 4, past the size, and the
        // loop ends.
        const size_t end = std::min(raw.find('\n', start), raw.size());
        if (end > start)
            out.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

RecordOutcome recordSentMessage(const std::string &databasePath, const SentMessage &message)
{
    try {
        Db db(databasePath);
        // Takes the write lock before the first lookup, so no other writer can add the same chat
        // or handle between a find and its insert.
        db.exec("BEGIN IMMEDIATE");
        Recorder recorder(db, databasePath);
        const std::string service = message.service.empty() ? "iMessage" : message.service;
        RecordOutcome outcome;
        switch (message.kind) {
        case ScriptKind::ChatText:
        case ScriptKind::ChatFile: {
            Recorder::Chat chat = recorder.chatByGuid(message.destination);
            // A service given with the message goes on the message row only; the chat row keeps
            // its own.
            if (!message.service.empty())
                chat.service = message.service;
            // Group messages are stored with handle 0, while a direct one points at the person.
            const int64_t handle = chat.group ? 0 : recorder.firstHandleOf(chat.rowId);
            outcome = recorder.insertMessage(chat, handle, message, message.kind == ScriptKind::ChatFile);
            break;
        }
        case ScriptKind::BuddyText:
        case ScriptKind::RcsFirstBuddyText:
        case ScriptKind::BuddyFile: {
            const Recorder::Chat chat = recorder.directChat(message.destination, service);
            // Same address and service as in directChat, so a handle just created there is found
            // again, not doubled.
            const int64_t handle = recorder.handleFor(message.destination, service);
            outcome = recorder.insertMessage(chat, handle, message, message.kind == ScriptKind::BuddyFile);
            break;
        }
        case ScriptKind::NewGroup: {
            const Recorder::Chat chat = recorder.newGroup(splitAddresses(message.destination), service);
            outcome = recorder.insertMessage(chat, 0, message, false);
            break;
        }
        case ScriptKind::Unknown:
            db.exec("ROLLBACK");
            return { false, "the script is not one of the known send scripts", 0, {} };
        }
        db.exec("COMMIT");
        return outcome;
    } catch (const std::exception &error) {
        // Db is already destroyed at this point, so the rows of the failed attempt are gone before
        // the error is reported.
        return { false, error.what(), 0, {} };
    }
}

} // namespace zarvo::fakeosascript
