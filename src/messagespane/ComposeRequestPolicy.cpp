/*
 * Builds compose records from handles. Handles are trimmed before use, and the ids take a
 * lower-cased copy, so spellings that differ only in case get the same id while the record keeps
 * the handle as typed.
 */
#include "messagespane/ComposeRequestPolicy.h"

#include "services/ContactAvatarStore.h"

namespace zarvo::ComposeRequestPolicy {

std::optional<ComposeRecipient> recipient(const PendingComposeRequest &request)
{
    const QString handle = request.recipientHandle.trimmed();
    if (handle.isEmpty())
        return std::nullopt;
    ComposeRecipient recipient;
    recipient.id = QStringLiteral("deeplink-") + handle.toLower();
    recipient.title = request.recipientName.value_or(handle);
    // Without a name the handle is already the title, so the subtitle stays empty rather than
    // repeat it.
    recipient.subtitle = request.recipientName ? handle : QString();
    recipient.handle = handle;
    recipient.name = request.recipientName;
    return recipient;
}

RecentComposeThread syntheticThread(
    const QString &rawHandle, const QString &displayName, const QDateTime &now)
{
    const QString handle = rawHandle.trimmed();
    RecentComposeThread thread;
    thread.id = QStringLiteral("new-") + handle.toLower();
    thread.platform = Platform::IMessage;
    thread.handle = handle;
    thread.title = displayName;
    thread.subtitle = handle;
    thread.lastMessageDate = now;
    return thread;
}

std::optional<QString> firstKeyedHandle(const QStringList &handles)
{
    for (const QString &handle : handles) {
        // The key serves only as a test; the handle itself is returned unchanged.
        if (ContactAvatarStore::canonicalKey(handle))
            return handle;
    }
    return std::nullopt;
}

} // namespace zarvo::ComposeRequestPolicy
