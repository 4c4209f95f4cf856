#pragma once

#include "conversations/ConversationPageLoader.h"
#include "conversations/MessagesListKeeper.h"
#include "core/SqliteDataVersion.h"

#include <QMutex>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace zarvo {

// The Messages share of the conversation list pages, kept while the Messages database stays as
// it was: a page asked for again (after a change of the WhatsApp cache, drafts, the application
// coming to the front) is the one read before, and the database is not read for it. Whether the
// database changed is asked of one connection kept open for the run (SqliteDataVersion), and the
// address book's side file that names the rows is looked at as well; a page read while the
// database changed, or only in part, is not kept. A page read anew comes from what the run kept
// of the database (MessagesListKeeper), brought up to date with what changed.
//
// Safe to call on any thread.
class MessagesPageCache {
public:
    MessagesPageCache();
    ~MessagesPageCache();
    MessagesPageCache(const MessagesPageCache &) = delete;
    MessagesPageCache &operator=(const MessagesPageCache &) = delete;

    // As ConversationPageLoader::loadPage.
    [[nodiscard]] ConversationPageRead load(std::optional<qint64> beforeRaw, int pageSize);

    // The last load gave a kept page.
    [[nodiscard]] bool lastWasKept() const;
    // How the last page read anew read the database.
    [[nodiscard]] MessagesListKeeper::Read lastRead() const;

    static constexpr qsizetype kKeptPages = 64;

private:
    // Whether a cursor is given, the cursor, the page size.
    using Key = std::tuple<bool, qint64, int>;

    mutable QMutex m_mutex;
    std::unique_ptr<SqliteDataVersion> m_version;
    std::optional<SqliteDataVersion::Version> m_keptVersion;
    FileIdentity m_keptContacts;
    std::map<Key, ConversationPageRead> m_pages;
    MessagesListKeeper m_keeper;
    bool m_lastKept = false;
};

} // namespace zarvo
