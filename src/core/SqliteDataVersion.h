#pragma once

#include "core/FileIdentity.h"

#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

namespace zarvo {

class SqliteDatabase;

// Tells whether another program committed to a database since an earlier look, without reading
// any of its pages: one read-only connection kept open on the file answers SQLite's
// data_version, which moves whenever another connection commits. A file replaced at the path
// (another inode) or cut shorter gives another version too.
//
// Safe to call on any thread.
class SqliteDataVersion {
public:
    explicit SqliteDataVersion(QString path);
    ~SqliteDataVersion();
    SqliteDataVersion(const SqliteDataVersion &) = delete;
    SqliteDataVersion &operator=(const SqliteDataVersion &) = delete;

    struct Version {
        dev_t device = 0;
        ino_t inode = 0;
        // How many times the connection has been opened anew: a new connection's data_version
        // starts afresh, so versions of two connections never compare equal.
        quint64 generation = 0;
        qint64 dataVersion = 0;
        bool operator==(const Version &) const = default;
    };

    // The version now; none when there is no file or it cannot be read.
    [[nodiscard]] std::optional<Version> current();

    [[nodiscard]] QString path() const { return m_path; }

private:
    const QString m_path;
    QMutex m_mutex;
    std::unique_ptr<SqliteDatabase> m_db;
    FileIdentity m_file;
    quint64 m_generation = 0;
};

} // namespace zarvo
