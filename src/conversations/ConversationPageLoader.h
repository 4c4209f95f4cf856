#pragma once

#include "conversations/IMessageListReader.h"
#include "conversations/RecentComposeThread.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace zarvo {

// One page of the Messages conversation list.
struct ConversationPageRead {
    // Newest first: at least the page size when that many exist, more when threads share the
    // oldest kept time. When a reader's limit fell among chats of one instant and the page would
    // end at that instant, that reader's chats of the instant are left to the next page, so such
    // a page holds fewer threads while more follow.
    QList<RecentComposeThread> threads;
    // More may follow: a reader returned a full page of raw rows (before its duplicates were
    // dropped), the candidates filled the page, or a read ended early.
    bool hasMore = false;
    // The raw chat.db date of the oldest kept thread: pass it as the next page's cursor so the
    // boundary is exact to the stored integer. None when the page is empty.
    std::optional<qint64> nextCursorRaw;
    // A reader met a busy or failing database and returned only part of its rows.
    bool partial = false;
};

// The conversation list's loads over the Messages database: the one-to-one and group readers
// run side by side, then the previews of the chats they listed are read, and the rows are
// joined into one list. Blocking; callers run them
// off the main thread.
class ConversationPageLoader {
public:
    // Where the rows of a page come from: the list readers' statements, or what a keeper holds.
    struct Source {
        std::function<ChatDbListRead(int limit, std::optional<qint64> beforeRaw)> oneToOne;
        std::function<ChatDbListRead(int limit, std::optional<qint64> beforeRaw)> groups;
        std::function<ChatDbPreviewsRead(const QList<qint64> &chatIDs)> previews;
        // The two kinds are read at the same time, each on a thread of its own.
        bool sideBySide = true;
    };
    // The IMessageListReader statements, each on a connection of its own.
    [[nodiscard]] static Source statements();

    // As loadPage below, the rows taken from `source`.
    [[nodiscard]] static ConversationPageRead loadPage(
        const Source &source, std::optional<qint64> beforeRaw, int pageSize);

    // One page older than `beforeRaw` (a raw chat.db date, exclusive; none for the first page),
    // with previews, cut by the paging policy.
    [[nodiscard]] static ConversationPageRead loadPage(std::optional<qint64> beforeRaw, int pageSize);

    // Up to 260 one-to-one and 80 group chats, the newest of each kind, with previews;
    // one-to-one rows first, in reader order.
    [[nodiscard]] static QList<RecentComposeThread> loadAll();

    // Up to `limit` rows of each kind, without previews: one-to-one rows, then group rows.
    [[nodiscard]] static QList<RecentComposeThread> searchAllTime(int limit);

    // "im:" and the Messages database fingerprint.
    [[nodiscard]] static QString dataFingerprint();
    // The same, followed by "|wa:" and the WhatsApp cache fingerprint when `includeWhatsApp`;
    // the two are read one after the other on the calling thread.
    [[nodiscard]] static QString dataFingerprint(bool includeWhatsApp);

    static constexpr int kAllOneToOneLimit = 260;
    static constexpr int kAllGroupLimit = 80;
};

} // namespace zarvo
