/*
 * Reports how the newest outgoing message to a handle fared, as the Messages database records it.
 * The query takes recent outgoing rows for all handles, and latestOutbound() picks the first whose
 * canonical key matches.
 */
#include "imessage/IMessageDeliveryConfirmer.h"

#include "imessage/IMessageChatDatabase.h"
#include "services/ContactAvatarStore.h"

namespace zarvo {

namespace {

// The limit applies before handles are compared, so a message behind 25 newer ones to other people
// is not found. latestOutbound() reads the columns by position, so their order matters.
constexpr const char *kLatestOutboundSql = R"SQL(SELECT h.id, m.service, m.error, m.is_delivered, m.is_sent
FROM message m
JOIN handle h ON h.ROWID = m.handle_id
WHERE m.is_from_me = 1 AND m.date >= ?
ORDER BY m.date DESC
LIMIT 25)SQL";

static_assert(IMessageDeliveryConfirmer::kRowLimit == 25, "the statement's LIMIT");

} // namespace

IMessageDeliveryConfirmer::IMessageDeliveryConfirmer(QString dbPath)
    : m_dbPath(std::move(dbPath))
{
}

std::optional<IMessageDeliveryConfirmer::Outcome> IMessageDeliveryConfirmer::latestOutbound(
    const QString &handle, qint64 sinceNanos) const
{
    const std::optional<QString> key = ContactAvatarStore::canonicalKey(handle);
    if (!key)
        return std::nullopt;
    std::optional<SqliteDatabase> db = IMessageChatDatabase::open(m_dbPath);
    if (!db)
        return std::nullopt;
    SqliteResult<SqliteStatement> statement = db->prepare(kLatestOutboundSql);
    if (!statement || !statement->bindInt64(1, sinceNanos))
        return std::nullopt;
    // Rows come newest first, so the first match is the latest. A failed step ends the loop just
    // like the last row and gives nothing.
    while (statement->step() == SqliteStatement::StepResult::Row) {
        const std::optional<QString> id = statement->columnText(0);
        if (!id || ContactAvatarStore::canonicalKey(*id) != key)
            continue;
        Outcome outcome;
        outcome.service = statement->columnText(1);
        outcome.errorCode = statement->columnInt64(2);
        outcome.delivered = statement->columnInt64(3) != 0;
        outcome.sent = statement->columnInt64(4) != 0;
        return outcome;
    }
    return std::nullopt;
}

} // namespace zarvo
