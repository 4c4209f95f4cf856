#pragma once

#include "conversations/MessageConversation.h"
#include "conversations/MessageLookback.h"
#include "conversations/RecentComposeThread.h"
#include "core/Clock.h"
#include "messages/ConversationReadLedger.h"
#include "messages/ConversationReadLedgerFile.h"
#include "messages/ConversationSelectionFile.h"
#include "viewstate/ConversationDataLoaders.h"
#include "viewstate/MessagesSortOrder.h"
#include "viewstate/PendingComposeRequest.h"
#include "viewstate/RecentThreadsCache.h"
#include "viewstate/ThreadMessageCacheEntry.h"
#include "viewstate/WorkPersonalFilter.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace zarvo {

// The one shared state behind the Messages pane and its neighbours, for the whole run: the list's
// look-back window, Work/Personal filter and sort order, the selected conversation, one-shot
// requests from other screens to open a conversation or the composer, a small cache of
// conversation transcripts with a background preloader, the read marks of conversations (kept in
// the read-state file) and a warm copy of the conversation list's rows.
//
// Main thread only. Database reads run through the injected loaders on worker threads; their
// results come back to the main thread, and do nothing once the view state is gone. The read
// marks and the selected conversation outlive the run (so the next launch opens the conversation
// the user left open); everything else starts afresh at each launch.
//
// Enumerations are exposed to views by their raw texts; optional texts and lists read as empty or
// null when absent.
class MessagesViewState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lookback READ lookbackText WRITE setLookbackText NOTIFY lookbackChanged)
    Q_PROPERTY(QString workPersonalFilter READ workPersonalFilterText WRITE setWorkPersonalFilterText NOTIFY
            workPersonalFilterChanged)
    Q_PROPERTY(QString sortOrder READ sortOrderText WRITE setSortOrderText NOTIFY sortOrderChanged)
    Q_PROPERTY(QString selectedConversationID READ selectedConversationIDText WRITE
            setSelectedConversationIDText NOTIFY selectedConversationIDChanged)
    Q_PROPERTY(QVariant pendingConversationHandles READ pendingConversationHandlesVariant WRITE
            setPendingConversationHandlesVariant NOTIFY pendingConversationHandlesChanged)
    Q_PROPERTY(QVariant pendingCompose READ pendingComposeVariant WRITE setPendingComposeVariant NOTIFY
            pendingComposeChanged)
    Q_PROPERTY(bool pendingComposeNew READ pendingComposeNew WRITE setPendingComposeNew NOTIFY
            pendingComposeNewChanged)
    Q_PROPERTY(QStringList cachedConversationIDs READ cachedConversationIDs NOTIFY messageCacheChanged)
    Q_PROPERTY(QStringList inFlightPreloads READ inFlightPreloadIDs NOTIFY inFlightPreloadsChanged)
    Q_PROPERTY(QVariantMap readMarks READ readMarks NOTIFY readLedgerChanged)

public:
    // Rows read to warm the conversation list: one page.
    static constexpr qsizetype kWarmPageSize = 120;

    // Reads the read marks from the file at readLedgerFile, and the selected conversation from
    // the selection file beside it (a missing or damaged file gives no marks or no selection and
    // is left where it is). The clock must outlive the view state. Without a runner,
    // background jobs go to the application's pool.
    MessagesViewState(Clock &clock, ConversationDataLoaders loaders,
        QString readLedgerFile = ConversationReadLedgerFile::defaultPath(), BackgroundRunner runner = {},
        QObject *parent = nullptr);
    ~MessagesViewState() override;

    [[nodiscard]] MessageLookback lookback() const { return m_lookback; }
    void setLookback(MessageLookback lookback);
    [[nodiscard]] WorkPersonalFilter workPersonalFilter() const { return m_workPersonalFilter; }
    void setWorkPersonalFilter(WorkPersonalFilter filter);
    [[nodiscard]] MessagesSortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(MessagesSortOrder order);

    [[nodiscard]] const std::optional<QString> &selectedConversationID() const
    {
        return m_selectedConversationID;
    }
    void setSelectedConversationID(const std::optional<QString> &id);

    // One-shot requests. Setting them is how other screens ask; the take functions are how the
    // Messages pane acts on them: each returns the request and clears it at once.
    [[nodiscard]] const std::optional<QStringList> &pendingConversationHandles() const
    {
        return m_pendingConversationHandles;
    }
    void setPendingConversationHandles(const std::optional<QStringList> &handles);
    [[nodiscard]] const std::optional<PendingComposeRequest> &pendingCompose() const
    {
        return m_pendingCompose;
    }
    void setPendingCompose(const std::optional<PendingComposeRequest> &request);
    [[nodiscard]] bool pendingComposeNew() const { return m_pendingComposeNew; }
    void setPendingComposeNew(bool pending);

    // Clears the request; a request whose handle is blank once trimmed is dropped (none).
    [[nodiscard]] std::optional<PendingComposeRequest> takePendingCompose();
    [[nodiscard]] std::optional<QStringList> takePendingConversationHandles();
    Q_INVOKABLE bool takePendingComposeNew();

    // The transcript cache and the conversations being preloaded, as they stand.
    [[nodiscard]] const ThreadMessageCache &messageCache() const { return m_messageCache; }
    void setMessageCache(const ThreadMessageCache &cache);
    [[nodiscard]] const QSet<QString> &inFlightPreloads() const { return m_inFlightPreloads; }
    void setInFlightPreloads(const QSet<QString> &ids);
    // Empties both at quit. Loads still running then have their results dropped.
    Q_INVOKABLE void clearMessageCaches();

    // The cached transcript of a conversation while it is at most 600 s old. Reading it counts as
    // use (the entry is evicted last), but not as a store: its age still runs from when it was
    // stored, and nothing is announced.
    [[nodiscard]] std::optional<ThreadMessageCacheEntry> cachedMessages(const QString &conversationID);

    // Records a loaded transcript. An empty one for a WhatsApp conversation removes its entry
    // instead (the service may simply not have synced it yet); otherwise the entry is replaced
    // and the cache pruned to 16 usable entries. `olderCursor` is the loader's exact cursor of the
    // oldest row read, kept with the entry for the next older page.
    void storeMessages(const QList<ContextMessage> &messages, const MessageConversation &conversation,
        bool loadedAllAvailableHistory, std::optional<qint64> olderCursor = std::nullopt);

    // Loads in the background, one after another, the transcripts of those of the first eight
    // conversations that are missing or stale. Returns at once; a call whose candidates are all
    // cached and fresh reads nothing.
    void preload(const QList<MessageConversation> &conversations);

    // The read marks and the unread test of a row, for views.
    [[nodiscard]] const ConversationReadLedger &readLedger() const { return m_readLedger; }
    // Publishes a ledger without saving it.
    void setReadLedger(const ConversationReadLedger &ledger);
    [[nodiscard]] bool isUnread(const QString &conversationID, qint64 unreadCount,
        const std::optional<QDateTime> &lastMessageDate) const;
    // unreadCount is the row's own count plus its siblings'; an invalid date reads as none.
    Q_INVOKABLE bool isConversationUnread(
        const QString &conversationID, qint64 unreadCount, const QDateTime &lastMessageDate) const;

    // Marks the conversation and the rows folded into it as seen up to their last messages, and
    // saves the marks when any moved forward.
    void markSeen(const RecentComposeThread &thread);

    // The warm copy of the conversation list; not announced to views.
    [[nodiscard]] const std::optional<RecentThreadsCache> &recentThreadsCache() const
    {
        return m_recentThreadsCache;
    }
    void setRecentThreadsCache(const std::optional<RecentThreadsCache> &cache);
    // Reads the first 120 rows in the background when no copy is held yet. A copy stored while it
    // runs is kept; the read's result is then dropped.
    void warmRecentThreadsCache(bool includeWhatsApp);

    [[nodiscard]] const QString &readLedgerFile() const { return m_ledgerFile.path(); }
    [[nodiscard]] const QString &selectionFile() const { return m_selectionFile.path(); }

    // Raw-text and variant faces of the properties, for views. Unknown raw texts are ignored.
    [[nodiscard]] QString lookbackText() const { return toString(m_lookback); }
    void setLookbackText(const QString &raw);
    [[nodiscard]] QString workPersonalFilterText() const { return toString(m_workPersonalFilter); }
    void setWorkPersonalFilterText(const QString &raw);
    [[nodiscard]] QString sortOrderText() const { return toString(m_sortOrder); }
    void setSortOrderText(const QString &raw);
    // Empty when none; setting an empty text clears the selection.
    [[nodiscard]] QString selectedConversationIDText() const
    {
        return m_selectedConversationID.value_or(QString());
    }
    void setSelectedConversationIDText(const QString &id);
    // A string list, or null when none.
    [[nodiscard]] QVariant pendingConversationHandlesVariant() const;
    void setPendingConversationHandlesVariant(const QVariant &handles);
    // A map with "recipientHandle", "recipientName" and "scheduledAt" (the last two left out when
    // absent), or null when none. Setting anything without a "recipientHandle" text clears it.
    [[nodiscard]] QVariant pendingComposeVariant() const;
    void setPendingComposeVariant(const QVariant &request);
    [[nodiscard]] QStringList cachedConversationIDs() const;
    [[nodiscard]] QStringList inFlightPreloadIDs() const;
    // Conversation id to mark date.
    [[nodiscard]] QVariantMap readMarks() const;

signals:
    void lookbackChanged();
    void workPersonalFilterChanged();
    void sortOrderChanged();
    void selectedConversationIDChanged();
    void pendingConversationHandlesChanged();
    void pendingComposeChanged();
    void pendingComposeNewChanged();
    void messageCacheChanged();
    void inFlightPreloadsChanged();
    void readLedgerChanged();
    // A background preload batch ran through all its conversations.
    void preloadBatchFinished();
    // The warm-up of the conversation list came back (stored or dropped).
    void recentThreadsWarmUpFinished();

private:
    void runInBackground(BackgroundPriority priority, std::function<void()> job);
    void preloadBatch(QList<MessageConversation> remaining, quint64 generation);
    void persistReadLedger();

    Clock &m_clock;
    ConversationDataLoaders m_loaders;
    BackgroundRunner m_runner;
    ConversationReadLedgerFile m_ledgerFile;
    ConversationSelectionFile m_selectionFile;

    MessageLookback m_lookback = MessageLookback::SevenDays;
    WorkPersonalFilter m_workPersonalFilter = WorkPersonalFilter::All;
    MessagesSortOrder m_sortOrder = MessagesSortOrder::PriorityFirst;
    std::optional<QString> m_selectedConversationID;
    std::optional<QStringList> m_pendingConversationHandles;
    std::optional<PendingComposeRequest> m_pendingCompose;
    bool m_pendingComposeNew = false;
    ThreadMessageCache m_messageCache;
    QSet<QString> m_inFlightPreloads;
    ConversationReadLedger m_readLedger;
    std::optional<RecentThreadsCache> m_recentThreadsCache;

    quint64 m_useSequence = 0;
    // Rises when the caches are emptied, so loads started before then drop their results.
    quint64 m_cacheGeneration = 0;
};

} // namespace zarvo
