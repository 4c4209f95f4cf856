#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <initializer_list>

struct sqlite3;

namespace zarvo {

// A small writable SQLite connection for the fixture builders. Every failure throws
// std::runtime_error with SQLite's message, so a broken fixture fails the test loudly.
class SqliteFixtureDb {
public:
    // Opens (creating it and its parent folders) the database at `path`.
    explicit SqliteFixtureDb(const QString &path);
    ~SqliteFixtureDb();
    SqliteFixtureDb(const SqliteFixtureDb &) = delete;
    SqliteFixtureDb &operator=(const SqliteFixtureDb &) = delete;

    QString path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }
    bool isOpen() const { return m_db != nullptr; }

    // Runs one or more statements without parameters.
    void exec(const QString &sql);

    // Runs one statement with positional parameters. A null QVariant binds NULL, a
    // QByteArray binds a blob, integral types bind 64-bit integers, doubles bind reals and
    // everything else binds UTF-8 text. Returns sqlite3_last_insert_rowid afterwards.
    qint64 run(const QString &sql, std::initializer_list<QVariant> params = {});

    // The first column of the first row (an invalid QVariant when there is no row).
    QVariant scalar(const QString &sql, std::initializer_list<QVariant> params = {});

    void begin();
    void commit();

    // Checkpoints the write-ahead log into the main file and closes. Idempotent.
    void close();

private:
    [[noreturn]] void fail(const QString &what) const;

    QString m_path;
    sqlite3 *m_db = nullptr;
};

} // namespace zarvo
