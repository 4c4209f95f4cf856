/*
 * Holds the shared state of the Messages view: list choices, one-shot requests, the transcript
 * cache, read marks and a warm copy of the conversation list. State is changed on the main thread;
 * database reads run as background jobs that hold copies of the loaders and hand their results
 * back through PoolJob::toMainThread(). A weak pointer covers a view state destroyed meanwhile,
 * and for preloads m_cacheGeneration covers a cache emptied meanwhile. Setters store first and
 * signal afterwards, so a slot reads the new value.
 */
#include "viewstate/MessagesViewState.h"

#include "conversations/ConversationPagingPolicy.h"
#include "core/PoolJob.h"
#include "viewstate/MessageCachePruningPolicy.h"
#include "viewstate/ThreadPreloadPolicy.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>

namespace zarvo {

namespace {

// An invalid date is turned into no date, so the ledger does not have to compare with one.
std::optional<QDateTime> validDate(const std::optional<QDateTime> &date)
{
    if (date && date->isValid())
        return date;
    return std::nullopt;
}

} // namespace

MessagesViewState::MessagesViewState(Clock &clock, ConversationDataLoaders loaders, QString readLedgerFile,
    BackgroundRunner runner, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_loaders(std::move(loaders))
    , m_runner(std::move(runner))
    , m_ledgerFile(readLedgerFile)
    , m_selectionFile(ConversationSelectionFile::besideReadLedger(readLedgerFile))
{
    // Assigned directly, not through the setters: nobody can be connected yet, and the selection
    // would only be written back to the file it came from.
    m_readLedger = m_ledgerFile.load();
    // The conversation open at the end of the last run; the pane keeps it once its list shows it.
    m_selectedConversationID = m_selectionFile.load();
}

MessagesViewState::~MessagesViewState() = default;

void MessagesViewState::runInBackground(BackgroundPriority priority, std::function<void()> job)
{
    // A supplied runner takes over completely, including how it treats the priority. Otherwise -1
    // ranks utility jobs behind the default ones at 0.
    if (m_runner) {
        m_runner(priority, std::move(job));
        return;
    }
    PoolJob::start(nullptr, std::move(job), priority == BackgroundPriority::Utility ? -1 : 0);
}

// MARK: list choices and one-shot requests

void MessagesViewState::setLookback(MessageLookback lookback)
{
    // The early return, repeated in the setters below, keeps signals to real changes, so a view
    // bound both ways does not set and notify in circles.
    if (m_lookback == lookback)
        return;
    m_lookback = lookback;
    emit lookbackChanged();
}

void MessagesViewState::setWorkPersonalFilter(WorkPersonalFilter filter)
{
    if (m_workPersonalFilter == filter)
        return;
    m_workPersonalFilter = filter;
    emit workPersonalFilterChanged();
}

void MessagesViewState::setSortOrder(MessagesSortOrder order)
{
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    emit sortOrderChanged();
}

void MessagesViewState::setSelectedConversationID(const std::optional<QString> &id)
{
    if (m_selectedConversationID == id)
        return;
    m_selectedConversationID = id;
    // A failed save is not reported: the selection holds for the run, the next launch opens the
    // first conversation.
    (void)m_selectionFile.save(m_selectedConversationID, m_clock.now());
    emit selectedConversationIDChanged();
}

void MessagesViewState::setPendingConversationHandles(const std::optional<QStringList> &handles)
{
    if (m_pendingConversationHandles == handles)
        return;
    m_pendingConversationHandles = handles;
    emit pendingConversationHandlesChanged();
}

void MessagesViewState::setPendingCompose(const std::optional<PendingComposeRequest> &request)
{
    if (m_pendingCompose == request)
        return;
    m_pendingCompose = request;
    emit pendingComposeChanged();
}

void MessagesViewState::setPendingComposeNew(bool pending)
{
    if (m_pendingComposeNew == pending)
        return;
    m_pendingComposeNew = pending;
    emit pendingComposeNewChanged();
}

std::optional<PendingComposeRequest> MessagesViewState::takePendingCompose()
{
    // Copied before clearing, because the setter empties the member and signals. A request with a
    // blank recipient is used up as well, but the caller gets none.
    std::optional<PendingComposeRequest> request = m_pendingCompose;
    setPendingCompose(std::nullopt);
    if (request && request->recipientHandle.trimmed().isEmpty())
        return std::nullopt;
    return request;
}

std::optional<QStringList> MessagesViewState::takePendingConversationHandles()
{
    // Taking the handles clears them, so a second call gets none until new ones are set.
    std::optional<QStringList> handles = m_pendingConversationHandles;
    setPendingConversationHandles(std::nullopt);
    return handles;
}

bool MessagesViewState::takePendingComposeNew()
{
    const bool pending = m_pendingComposeNew;
    setPendingComposeNew(false);
    return pending;
}

// MARK: transcript cache

void MessagesViewState::setMessageCache(const ThreadMessageCache &cache)
{
    if (m_messageCache == cache)
        return;
    m_messageCache = cache;
    emit messageCacheChanged();
}

void MessagesViewState::setInFlightPreloads(const QSet<QString> &ids)
{
    if (m_inFlightPreloads == ids)
        return;
    m_inFlightPreloads = ids;
    emit inFlightPreloadsChanged();
}

void MessagesViewState::clearMessageCaches()
{
    // Loads already running are not cancelled. They and any planned batch carry the old number,
    // and what they bring is dropped when it is compared. The number rises before the setters
    // signal, so a preload started from a slot already belongs to the new generation.
    ++m_cacheGeneration;
    setMessageCache({});
    setInFlightPreloads({});
}

std::optional<ThreadMessageCacheEntry> MessagesViewState::cachedMessages(const QString &conversationID)
{
    // An expired entry counts as a miss but stays in the map until the next pruning.
    const auto found = m_messageCache.find(conversationID);
    if (found == m_messageCache.end() || !MessageCachePruningPolicy::isUsable(found->second, m_clock.now()))
        return std::nullopt;
    // A hit renews the entry's place in the pruning order but not cachedAt, so frequent reading
    // does not extend its usable time. No signal goes out, as the messages are the same.
    found->second.lastAccessedAt = m_clock.now();
    found->second.useSequence = ++m_useSequence;
    return found->second;
}

void MessagesViewState::storeMessages(const QList<ContextMessage> &messages,
    const MessageConversation &conversation, bool loadedAllAvailableHistory,
    std::optional<qint64> olderCursor)
{
    const QString &id = conversation.id();
    // An empty WhatsApp transcript is not cached, and an earlier entry for it goes too; the signal
    // is sent only if there was one. For other platforms an empty transcript is stored like any
    // other.
    if (conversation.recent.platform == Platform::WhatsApp && messages.isEmpty()) {
        if (m_messageCache.erase(id) > 0)
            emit messageCacheChanged();
        return;
    }
    ThreadMessageCacheEntry entry;
    entry.messages = messages;
    entry.lastMessageDate = conversation.recent.lastMessageDate;
    entry.hasLoadedAllAvailableHistory = loadedAllAvailableHistory;
    entry.olderCursor = olderCursor;
    entry.cachedAt = m_clock.now();
    entry.lastAccessedAt = m_clock.now();
    entry.useSequence = ++m_useSequence;
    // The new entry goes in before pruning so that it counts towards the limit: 16 usable entries
    // and one new id make 17, and the least recently used is dropped.
    ThreadMessageCache cache = m_messageCache;
    cache.insert_or_assign(id, std::move(entry));
    m_messageCache
        = MessageCachePruningPolicy::pruned(cache, m_clock.now(), MessageCachePruningPolicy::kMaxEntries);
    emit messageCacheChanged();
}

void MessagesViewState::preload(const QList<MessageConversation> &conversations)
{
    // Expired entries go first, so candidates() does not see them as cached.
    setMessageCache(MessageCachePruningPolicy::pruned(
        m_messageCache, m_clock.now(), MessageCachePruningPolicy::kMaxEntries));
    QList<MessageConversation> candidates = ThreadPreloadPolicy::candidates(conversations, m_messageCache,
        m_inFlightPreloads, m_clock.now(), ThreadPreloadPolicy::kMaxCandidates);
    // With nothing to load no batch starts, and preloadBatchFinished is not sent.
    if (candidates.isEmpty())
        return;
    // The batch starts in a later main-thread call, by which time this object may be gone or its
    // caches emptied; the pointer and the generation taken here reveal both.
    QPointer<MessagesViewState> self(this);
    const quint64 generation = m_cacheGeneration;
    PoolJob::toMainThread([self, candidates = std::move(candidates), generation]() mutable {
        if (self)
            self->preloadBatch(std::move(candidates), generation);
    });
}

// Loads the first conversation, then calls itself with the rest once that result is handled, so a
// batch has at most one read running. Later batches can overlap with it, which is why the
// in-flight set is checked at each step. As long as the view state lives, the chain ends in
// preloadBatchFinished, whether it ran out of work or was overtaken by a new generation.
void MessagesViewState::preloadBatch(QList<MessageConversation> remaining, quint64 generation)
{
    // The caches were emptied since the batch was planned: its conversations are no longer wanted.
    if (generation != m_cacheGeneration) {
        emit preloadBatchFinished();
        return;
    }
    // Skips conversations another batch is loading. Only the front is examined; with [A, B] and B
    // in flight, A is loaded now and B is judged again when its turn comes.
    while (!remaining.isEmpty() && m_inFlightPreloads.contains(remaining.constFirst().id()))
        remaining.removeFirst();
    if (remaining.isEmpty()) {
        emit preloadBatchFinished();
        return;
    }
    MessageConversation conversation = remaining.takeFirst();
    // Marked before the job is handed over, so another batch that runs before the page arrives
    // sees it.
    m_inFlightPreloads.insert(conversation.id());
    emit inFlightPreloadsChanged();

    QPointer<MessagesViewState> self(this);
    // The job gets its own copy of the loader, because the worker must not read members of an
    // object the main thread may destroy.
    auto load = m_loaders.loadConsolidatedContext;
    runInBackground(BackgroundPriority::Default,
        [self, load, conversation = std::move(conversation), remaining = std::move(remaining),
            generation]() mutable {
            // Stays none when no loader is set, which is then treated like a failed read: nothing
            // is stored.
            std::optional<TranscriptContextPage> messages;
            if (load)
                messages
                    = load(conversation.recent, ThreadPreloadPolicy::kMessagesPerConversation, std::nullopt);
            PoolJob::toMainThread([self, conversation = std::move(conversation),
                                      remaining = std::move(remaining), messages = std::move(messages),
                                      generation]() mutable {
                if (!self)
                    return;
                // Checked before the in-flight mark is removed: clearing emptied that set, and a
                // mark found there now may belong to a newer batch loading the same conversation.
                if (generation != self->m_cacheGeneration) {
                    emit self->preloadBatchFinished();
                    return;
                }
                if (self->m_inFlightPreloads.remove(conversation.id()))
                    emit self->inFlightPreloadsChanged();
                // A read that failed says nothing about the transcript: caching it as an empty,
                // complete history would show an empty conversation for ten minutes. The cache is
                // left as it was, so the next preload tries again. A partial read is kept, but
                // not as the whole history.
                if (messages)
                    self->storeMessages(messages->messages, conversation,
                        !messages->hasMore && !messages->partial, messages->nextCursor);
                // Reached after a failed read too, so one unreadable transcript does not hold up
                // the others.
                self->preloadBatch(std::move(remaining), generation);
            });
        });
}

// MARK: read marks

void MessagesViewState::setReadLedger(const ConversationReadLedger &ledger)
{
    // Replaces the marks in memory only; markSeen() is the path that also saves them.
    if (m_readLedger == ledger)
        return;
    m_readLedger = ledger;
    emit readLedgerChanged();
}

bool MessagesViewState::isUnread(
    const QString &conversationID, qint64 unreadCount, const std::optional<QDateTime> &lastMessageDate) const
{
    return m_readLedger.isUnread(conversationID, unreadCount, lastMessageDate);
}

bool MessagesViewState::isConversationUnread(
    const QString &conversationID, qint64 unreadCount, const QDateTime &lastMessageDate) const
{
    // Lets callers with a plain date ask the same question; an invalid one is passed on as no
    // date.
    return isUnread(conversationID, unreadCount, validDate(lastMessageDate));
}

void MessagesViewState::markSeen(const RecentComposeThread &thread)
{
    // The rows folded into this thread are marked along with it, each with its own last message
    // date, since the ledger keeps marks by row id.
    std::vector<ReadMarkTarget> siblings;
    siblings.reserve(static_cast<std::size_t>(thread.consolidatedSiblings.size()));
    for (const RecentComposeThread &sibling : thread.consolidatedSiblings)
        siblings.push_back(ReadMarkTarget { sibling.id, sibling.lastMessageDate });
    ConversationReadLedger marked = m_readLedger.markingSeen(
        ReadMarkTarget { thread.id, thread.lastMessageDate }, siblings, m_clock.now());
    // Seeing a thread again without a change in its marks causes neither a signal nor a write to
    // disk.
    if (marked.seen() == m_readLedger.seen())
        return;
    m_readLedger = std::move(marked);
    emit readLedgerChanged();
    persistReadLedger();
}

void MessagesViewState::persistReadLedger()
{
    // A failed save is not reported: the marks stay in force in memory for the run.
    (void)m_ledgerFile.save(m_readLedger, m_clock.now());
}

// MARK: warm copy of the conversation list

void MessagesViewState::setRecentThreadsCache(const std::optional<RecentThreadsCache> &cache)
{
    m_recentThreadsCache = cache;
}

void MessagesViewState::warmRecentThreadsCache(bool includeWhatsApp)
{
    // An existing copy is kept as it is, and recentThreadsWarmUpFinished is not sent in that case.
    if (m_recentThreadsCache)
        return;
    QPointer<MessagesViewState> self(this);
    // Copied for the worker, which must not reach into the view state.
    auto fingerprintOf = m_loaders.dataFingerprint;
    auto loadPage = m_loaders.loadPage;
    runInBackground(BackgroundPriority::Utility, [self, fingerprintOf, loadPage, includeWhatsApp]() {
        // Taken before the rows are read: a change landing during the read shows up as a
        // different fingerprint next time, never as a missed change.
        QString fingerprint = fingerprintOf ? fingerprintOf(includeWhatsApp) : QString();
        ConversationPage page;
        if (loadPage)
            page = loadPage(std::nullopt, kWarmPageSize, includeWhatsApp);
        QList<RecentComposeThread> threads = ConversationPagingPolicy::refreshedThreads(page.page, {});
        PoolJob::toMainThread([self, threads = std::move(threads), fingerprint = std::move(fingerprint),
                                  includeWhatsApp]() mutable {
            if (!self)
                return;
            // A copy the Messages pane stored meanwhile is newer than this one.
            if (!self->m_recentThreadsCache) {
                // The time recorded is that of the handover on the main thread, not of the read.
                self->m_recentThreadsCache = RecentThreadsCache { std::move(threads), std::move(fingerprint),
                    includeWhatsApp, self->m_clock.now() };
            }
            // Sent even when the copy was not needed, so whoever waits for the warm-up hears of
            // its end.
            emit self->recentThreadsWarmUpFinished();
        });
    });
}

// MARK: faces for views

void MessagesViewState::setLookbackText(const QString &raw)
{
    // Text that names no known choice is ignored and the current one stays; the two setters below
    // do the same.
    if (const std::optional<MessageLookback> lookback = messageLookbackFromString(raw))
        setLookback(*lookback);
}

void MessagesViewState::setWorkPersonalFilterText(const QString &raw)
{
    if (const std::optional<WorkPersonalFilter> filter = workPersonalFilterFromString(raw))
        setWorkPersonalFilter(*filter);
}

void MessagesViewState::setSortOrderText(const QString &raw)
{
    if (const std::optional<MessagesSortOrder> order = messagesSortOrderFromString(raw))
        setSortOrder(*order);
}

void MessagesViewState::setSelectedConversationIDText(const QString &id)
{
    // Views have no optional text, so an empty one stands for no selection.
    setSelectedConversationID(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

QVariant MessagesViewState::pendingConversationHandlesVariant() const
{
    if (!m_pendingConversationHandles)
        return QVariant();
    return QVariant(*m_pendingConversationHandles);
}

void MessagesViewState::setPendingConversationHandlesVariant(const QVariant &handles)
{
    // Only an invalid or null value withdraws the request. One that cannot be read as a list of
    // texts becomes an empty list, which is still a pending request.
    if (!handles.isValid() || handles.isNull()) {
        setPendingConversationHandles(std::nullopt);
        return;
    }
    setPendingConversationHandles(handles.toStringList());
}

QVariant MessagesViewState::pendingComposeVariant() const
{
    if (!m_pendingCompose)
        return QVariant();
    // Optional parts that are not set are left out of the map, so a view finds the key missing
    // instead of an empty value.
    QVariantMap map;
    map.insert(QStringLiteral("recipientHandle"), m_pendingCompose->recipientHandle);
    if (m_pendingCompose->recipientName)
        map.insert(QStringLiteral("recipientName"), *m_pendingCompose->recipientName);
    if (m_pendingCompose->scheduledAt)
        map.insert(QStringLiteral("scheduledAt"), *m_pendingCompose->scheduledAt);
    return map;
}

void MessagesViewState::setPendingComposeVariant(const QVariant &request)
{
    const QVariantMap map = request.toMap();
    const QVariant handle = map.value(QStringLiteral("recipientHandle"));
    // The handle must really be a text: a missing key or a number clears the request. A blank text
    // is accepted here and filtered out by takePendingCompose().
    if (handle.typeId() != QMetaType::QString) {
        setPendingCompose(std::nullopt);
        return;
    }
    PendingComposeRequest value;
    value.recipientHandle = handle.toString();
    const QVariant name = map.value(QStringLiteral("recipientName"));
    if (name.typeId() == QMetaType::QString)
        value.recipientName = name.toString();
    // A missing or unreadable date converts to an invalid one, and the request then carries no
    // schedule.
    const QDateTime scheduledAt = map.value(QStringLiteral("scheduledAt")).toDateTime();
    if (scheduledAt.isValid())
        value.scheduledAt = scheduledAt;
    setPendingCompose(value);
}

QStringList MessagesViewState::cachedConversationIDs() const
{
    QStringList ids;
    for (const auto &[id, entry] : m_messageCache)
        ids.append(id);
    return ids;
}

QStringList MessagesViewState::inFlightPreloadIDs() const
{
    // A QSet has no fixed order, so the ids are sorted to give equal sets equal lists.
    QStringList ids(m_inFlightPreloads.cbegin(), m_inFlightPreloads.cend());
    ids.sort();
    return ids;
}

QVariantMap MessagesViewState::readMarks() const
{
    // Filled anew on each call, so changing the returned map does not alter the ledger.
    QVariantMap marks;
    for (const auto &[id, date] : m_readLedger.seen())
        marks.insert(id, date);
    return marks;
}

} // namespace zarvo
