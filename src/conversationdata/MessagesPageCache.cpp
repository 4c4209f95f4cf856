#include "conversationdata/MessagesPageCache.h"

#include "conversations/ContactNameResolver.h"
#include "core/AppStoragePaths.h"

#include <QMutexLocker>

namespace zarvo {

MessagesPageCache::MessagesPageCache() = default;

MessagesPageCache::~MessagesPageCache() = default;

bool MessagesPageCache::lastWasKept() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastKept;
}

MessagesListKeeper::Read MessagesPageCache::lastRead() const
{
    return m_keeper.lastRead();
}

ConversationPageRead MessagesPageCache::load(std::optional<qint64> beforeRaw, int pageSize)
{
    const Key key { beforeRaw.has_value(), beforeRaw.value_or(0), pageSize };
    std::optional<SqliteDataVersion::Version> version;
    // The rows' names come from the address book's side file as well.
    FileIdentity contacts;
    {
        QMutexLocker lock(&m_mutex);
        const QString path = AppStoragePaths::messagesDatabasePath();
        if (!m_version || m_version->path() != path) {
            m_version = std::make_unique<SqliteDataVersion>(path);
            m_keptVersion.reset();
            m_pages.clear();
        }
        version = m_version->current();
        contacts = FileIdentity::of(ContactNameResolver::sideFilePath());
        if (version && version == m_keptVersion && contacts == m_keptContacts) {
            const auto found = m_pages.find(key);
            if (found != m_pages.end()) {
                m_lastKept = true;
                return found->second;
            }
        }
        m_lastKept = false;
    }
    // Read outside the lock: another page (or the same) may be read meanwhile.
    ConversationPageRead page = m_keeper.loadPage(beforeRaw, pageSize);
    if (!version || page.partial)
        return page;
    QMutexLocker lock(&m_mutex);
    // A commit while the page was read: the page may hold some of it, so it is not kept.
    if (!m_version || m_version->current() != version)
        return page;
    if (m_keptVersion != version || m_keptContacts != contacts) {
        m_keptVersion = version;
        m_keptContacts = contacts;
        m_pages.clear();
    }
    if (qsizetype(m_pages.size()) >= kKeptPages)
        m_pages.clear();
    m_pages.insert_or_assign(key, page);
    return page;
}

} // namespace zarvo
