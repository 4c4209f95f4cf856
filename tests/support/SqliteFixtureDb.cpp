/*
 * Creates or opens a SQLite file and fills or queries it through short helpers that throw
 * std::runtime_error when SQLite reports a failure. run() and scalar() share one path: prepare,
 * bind the parameters in order, step, and finalize on leaving the scope. After close() the handle
 * is null, and any further statement throws instead of reaching SQLite.
 */
#include "support/SqliteFixtureDb.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>
#include <stdexcept>

namespace zarvo {

namespace {

// Finalizes the statement on every way out, including when binding or stepping throws. A null
// stmt, left by a failed prepare, is a harmless no-op.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void bindAll(sqlite3_stmt *stmt, std::initializer_list<QVariant> params)
{
    // SQLite numbers its parameters from 1, not 0.
    int index = 1;
    for (const QVariant &value : params) {
        int rc = SQLITE_OK;
        if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(stmt, index);
        } else {
            switch (value.typeId()) {
            case QMetaType::QByteArray: {
                const QByteArray blob = value.toByteArray();
                // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the local array
                // is gone before the statement is stepped.
                rc = sqlite3_bind_blob64(
                    stmt, index, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, index, value.toDouble());
                break;
            // Strings, and types without a case above, are stored as their toString() text.
            default: {
                const QByteArray text = value.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()),
                    SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            throw std::runtime_error("bind failed at parameter " + std::to_string(index));
        ++index;
    }
}

} // namespace

SqliteFixtureDb::SqliteFixtureDb(const QString &path)
    : m_path(path)
{
    // SQLite creates the file but not the folders leading to it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray encoded = QFile::encodeName(path);
    if (sqlite3_open_v2(encoded.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed.
        // This happens here because the destructor does not run when a constructor throws.
        const QString message
            = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error(("cannot create " + path + ": " + message).toStdString());
    }
}

SqliteFixtureDb::~SqliteFixtureDb()
{
    try {
        close();
    } catch (...) {
    }
}

// Always throws, so callers need no return after it. It reads the connection's latest error and
// must therefore come before any other call on the handle.
void SqliteFixtureDb::fail(const QString &what) const
{
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("closed");
    throw std::runtime_error((what + ": " + message).toStdString());
}

void SqliteFixtureDb::exec(const QString &sql)
{
    if (!m_db)
        fail(QStringLiteral("exec on a closed database"));
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied first, since the text belongs to SQLite and is freed on the next line.
        const QString message = QString::fromUtf8(error ? error : "unknown");
        sqlite3_free(error);
        throw std::runtime_error(("exec failed: " + message + " in: " + sql.left(200)).toStdString());
    }
}

qint64 SqliteFixtureDb::run(const QString &sql, std::initializer_list<QVariant> params)
{
    if (!m_db)
        fail(QStringLiteral("run on a closed database"));
    Statement s;
    // Only the first statement in the text is compiled; use exec() for several at once.
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s.stmt, nullptr) != SQLITE_OK)
        fail("prepare failed for: " + sql.left(200));
    bindAll(s.stmt, params);
    int rc;
    // Rows are discarded; stepping on to the end lets the statement finish its work.
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) { }
    if (rc != SQLITE_DONE)
        fail("step failed for: " + sql.left(200));
    // This is the connection's last inserted rowid, so after an UPDATE it still reports an earlier
    // insert, or 0 if there was none.
    return sqlite3_last_insert_rowid(m_db);
}

QVariant SqliteFixtureDb::scalar(const QString &sql, std::initializer_list<QVariant> params)
{
    if (!m_db)
        fail(QStringLiteral("query on a closed database"));
    Statement s;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s.stmt, nullptr) != SQLITE_OK)
        fail("prepare failed for: " + sql.left(200));
    bindAll(s.stmt, params);
    const int rc = sqlite3_step(s.stmt);
    // No row gives an invalid QVariant, whereas a NULL value gives a valid but null one below, so
    // isValid() tells them apart.
    if (rc == SQLITE_DONE)
        return {};
    if (rc != SQLITE_ROW)
        fail("step failed for: " + sql.left(200));
    switch (sqlite3_column_type(s.stmt, 0)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(s.stmt, 0));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s.stmt, 0);
    case SQLITE_BLOB:
        return QByteArray(
            static_cast<const char *>(sqlite3_column_blob(s.stmt, 0)), sqlite3_column_bytes(s.stmt, 0));
    case SQLITE_TEXT:
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, 0)), sqlite3_column_bytes(s.stmt, 0));
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

void SqliteFixtureDb::begin()
{
    // IMMEDIATE takes the write lock now rather than at the first write.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void SqliteFixtureDb::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void SqliteFixtureDb::close()
{
    if (!m_db)
        return;
    // In WAL mode this moves logged pages into the main file and cuts the log to zero length. It
    // has to come before the handle is closed.
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

} // namespace zarvo
