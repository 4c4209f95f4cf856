/*
 * Holds BEGIN to COMMIT over a scope; a plain BEGIN is deferred, so the snapshot dates from the
 * first read.
 */
#include "core/SqliteReadTransaction.h"

#include "core/SqliteDatabase.h"

namespace zarvo {

SqliteReadTransaction::SqliteReadTransaction(SqliteDatabase &db)
    : m_db(db)
    , m_open(db.execute("BEGIN"))
{
}

SqliteReadTransaction::~SqliteReadTransaction()
{
    if (m_open)
        (void)m_db.execute("COMMIT");
}

} // namespace zarvo
