#include "imessage/IMessageGroupResolver.h"

#include "imessage/IMessageChatDatabase.h"
#include "services/ContactAvatarStore.h"

#include <QList>
#include <QSet>

namespace zarvo {

namespace {

constexpr const char *kGroupChatsSql = R"SQL(SELECT c.ROWID,
       c.guid,
       GROUP_CONCAT(h.id, char(31))
FROM chat c
JOIN chat_handle_join chj ON chj.chat_id = c.ROWID
JOIN handle h ON h.ROWID = chj.handle_id
GROUP BY c.ROWID
HAVING COUNT(DISTINCT h.ROWID) = ?)SQL";

constexpr int kParticipants = 2;

QSet<QString> keysOf(const QStringList &handles)
{
    QSet<QString> keys;
    for (const QString &handle : handles) {
        if (const std::optional<QString> key = ContactAvatarStore::canonicalKey(handle))
            keys.insert(*key);
    }
    return keys;
}

} // namespace

IMessageGroupResolver::IMessageGroupResolver(QString dbPath)
    : m_dbPath(std::move(dbPath))
{
}

std::optional<IMessageResolvedGroup> IMessageGroupResolver::resolveExactGroup(
    const QStringList &participantHandles) const
{
    const QSet<QString> wanted = keysOf(participantHandles);
    if (participantHandles.size() != kParticipants || wanted.size() != kParticipants)
        return std::nullopt;
    std::optional<SqliteDatabase> db = IMessageChatDatabase::open(m_dbPath);
    if (!db)
        return std::nullopt;
    const std::optional<IMessageChatDatabase::Candidate> chosen = IMessageChatDatabase::mostRecentMatch(
        *db, kGroupChatsSql,
        [&wanted](SqliteStatement &statement) { return statement.bindInt(1, int(wanted.size())); },
        [&wanted](const QString &, const QString &handles) {
            return keysOf(handles.split(QChar(0x1F), Qt::SkipEmptyParts)) == wanted;
        });
    if (!chosen)
        return std::nullopt;
    return IMessageResolvedGroup { chosen->chatID, chosen->chatGUID };
}

} // namespace zarvo
