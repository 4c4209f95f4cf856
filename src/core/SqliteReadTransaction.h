#pragma once

namespace zarvo {

class SqliteDatabase;

// One read transaction on a connection, so that every statement read while it lives sees the
// same snapshot of the file. Ended when it goes, however the reading went.
class SqliteReadTransaction {
public:
    explicit SqliteReadTransaction(SqliteDatabase &db);
    ~SqliteReadTransaction();
    SqliteReadTransaction(const SqliteReadTransaction &) = delete;
    SqliteReadTransaction &operator=(const SqliteReadTransaction &) = delete;

    // False when the transaction could not be begun: the reads then see no single snapshot.
    [[nodiscard]] bool isOpen() const { return m_open; }

private:
    SqliteDatabase &m_db;
    bool m_open = false;
};

} // namespace zarvo
