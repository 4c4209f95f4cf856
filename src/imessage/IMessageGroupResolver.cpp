/*
 * Looks up an existing two-person group chat by reducing handles to contact keys and comparing
 * them as sets, so the order of the participants does not matter. resolveExactGroup() checks the
 * input before opening the database, lets the SQL narrow the chats by participant count, and has
 * the callback given to mostRecentMatch() accept or refuse each candidate by key and then by full
 * number.
 */
#include "imessage/IMessageGroupResolver.h"

#include "imessage/IMessageChatDatabase.h"
#include "imessage/IMessageDirectChatResolver.h"
#include "services/ContactAvatarStore.h"

#include <QList>
#include <QSet>
#include <algorithm>

namespace zarvo {

namespace {

// The character 31 that joins the handles must stay the same as the 0x1F that resolveExactGroup()
// splits on, or no member list will parse.
constexpr const char *kGroupChatsSql = R"SQL(SELECT c.ROWID,
       c.guid,
       GROUP_CONCAT(h.id, char(31))
FROM chat c
JOIN chat_handle_join chj ON chj.chat_id = c.ROWID
JOIN handle h ON h.ROWID = chj.handle_id
GROUP BY c.ROWID
HAVING COUNT(DISTINCT h.ROWID) = ?)SQL";

constexpr int kParticipants = 2;

// Handles without a key are dropped and equal keys collapse, so the result can be smaller than the
// input; callers use that size to notice both cases.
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
        [&wanted, &participantHandles](const QString &, const QString &handles) {
            const QStringList members = handles.split(QChar(0x1F), Qt::SkipEmptyParts);
            // Two handles in the chat with one shared key give a set of one, which never equals
            // the two wanted keys.
            if (keysOf(members) != wanted)
                return false;
            // Like a one-to-one send, a group send goes into an existing chat only when every
            // participant written in full with a country code is the same whole number there.
            return std::all_of(
                participantHandles.begin(), participantHandles.end(), [&members](const QString &p) {
                    return std::any_of(members.begin(), members.end(),
                        [&p](const QString &m) { return IMessageDirectChatResolver::isSameRecipient(p, m); });
                });
        });
    if (!chosen)
        return std::nullopt;
    return IMessageResolvedGroup { chosen->chatID, chosen->chatGUID };
}

} // namespace zarvo
