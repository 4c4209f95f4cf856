/*
 * Gives a stamp that compares equal to an earlier one until another connection commits or the file
 * changes identity. Each call checks the file, reuses or reopens the kept connection and asks it
 * for data_version, all under one mutex.
 */
#include "core/SqliteDataVersion.h"

#include "core/SqliteDatabase.h"

#include <QMutexLocker>

namespace zarvo {

SqliteDataVersion::SqliteDataVersion(QString path)
    : m_path(std::move(path))
{
}

SqliteDataVersion::~SqliteDataVersion() = default;

std::optional<SqliteDataVersion::Version> SqliteDataVersion::current()
{
    QMutexLocker lock(&m_mutex);
    const FileIdentity file = FileIdentity::of(m_path);
    if (!file.exists || file.isDir) {
        m_db.reset();
        return std::nullopt;
    }
    // An open connection stays on the inode it opened, so it would go on answering for a file
    // since replaced at the path.
    if (m_db && (!file.sameObject(m_file) || file.size < m_file.size))
        m_db.reset();
    m_file = file;
    if (!m_db) {
        SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(m_path);
        if (!db)
            return std::nullopt;
        m_db = std::make_unique<SqliteDatabase>(std::move(*db));
        ++m_generation;
    }
    SqliteResult<SqliteStatement> statement = m_db->prepare("PRAGMA data_version");
    if (!statement || statement->step() != SqliteStatement::StepResult::Row) {
        m_db.reset();
        return std::nullopt;
    }
    return Version { file.device, file.inode, m_generation, statement->columnInt64(0) };
}

} // namespace zarvo
