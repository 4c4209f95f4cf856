#include "imessage/IMessageDirectChatResolver.h"

#include "imessage/IMessageChatDatabase.h"
#include "services/ContactAvatarStore.h"

#include <QList>
#include <QStringView>

namespace zarvo {

namespace {

constexpr const char *kDirectChatsSql = R"SQL(SELECT c.ROWID,
       c.guid,
       h.id
FROM chat c
JOIN chat_handle_join chj ON chj.chat_id = c.ROWID
JOIN handle h ON h.ROWID = chj.handle_id
WHERE (
  SELECT COUNT(*) FROM chat_handle_join one WHERE one.chat_id = c.ROWID
) = 1)SQL";

// A phone number written in full international form: a leading "+" and no "@". Its digits (every
// number character, as the contact key counts them) name one line worldwide.
std::optional<QString> internationalDigits(const QString &handle)
{
    const QString trimmed = handle.trimmed();
    if (!trimmed.startsWith(QLatin1Char('+')) || trimmed.contains(QLatin1Char('@')))
        return std::nullopt;
    QString digits;
    for (const uint c : trimmed.toUcs4()) {
        if (QChar::isNumber(char32_t(c)))
            digits += QStringView(QChar::fromUcs4(char32_t(c)));
    }
    if (digits.isEmpty())
        return std::nullopt;
    return digits;
}

} // namespace

IMessageDirectChatResolver::IMessageDirectChatResolver(QString dbPath)
    : m_dbPath(std::move(dbPath))
{
}

bool IMessageDirectChatResolver::isAddressableChatGUID(const QString &guid)
{
    const QString service = guid.section(QLatin1Char(';'), 0, 0).toUpper();
    return service == QLatin1String("IMESSAGE") || service == QLatin1String("SMS")
        || service == QLatin1String("RCS");
}

bool IMessageDirectChatResolver::isSameRecipient(const QString &handle, const QString &chatHandle)
{
    const std::optional<QString> key = ContactAvatarStore::canonicalKey(handle);
    if (!key || ContactAvatarStore::canonicalKey(chatHandle) != key)
        return false;
    // The contact key keeps only the last ten digits of a number, which is right for finding a
    // person's name or conversation but not for choosing where a message goes: numbers of two
    // countries can end in the same ten digits. When both sides are written in full with their
    // country code, the whole numbers must agree before the message is routed into that chat.
    const std::optional<QString> given = internationalDigits(handle);
    const std::optional<QString> stored = internationalDigits(chatHandle);
    if (given && stored)
        return *given == *stored;
    return true;
}

std::optional<IMessageResolvedChat> IMessageDirectChatResolver::resolveDirectChat(const QString &handle) const
{
    if (!ContactAvatarStore::canonicalKey(handle))
        return std::nullopt;
    std::optional<SqliteDatabase> db = IMessageChatDatabase::open(m_dbPath);
    if (!db)
        return std::nullopt;
    const std::optional<IMessageChatDatabase::Candidate> chosen = IMessageChatDatabase::mostRecentMatch(
        *db, kDirectChatsSql, {}, [&handle](const QString &guid, const QString &chatHandle) {
            return isSameRecipient(handle, chatHandle) && isAddressableChatGUID(guid);
        });
    if (!chosen)
        return std::nullopt;
    return IMessageResolvedChat { chosen->chatID, chosen->chatGUID };
}

} // namespace zarvo
