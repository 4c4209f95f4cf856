/*
 * Keeps the pane's conversation list, made from cached threads, staged drafts, pinned priority
 * chats and search matches. Slow reads run on a worker and post their results to the main thread,
 * where applyConversations() installs a list and rebuildDisplayed() derives the shown rows from
 * it. The selected id lives in the view state; syncDetail() makes the open detail follow it.
 * Counters raised on each load, install and refold tell a late answer whether it still counts, so
 * a new list has to be installed through applyConversations().
 */
#include "messagespane/MessagesPaneModel.h"

#include "conversations/ConversationConsolidationPolicy.h"
#include "conversations/ConversationHandleMatcher.h"
#include "conversations/ConversationPagingPolicy.h"
#include "conversations/ConversationSearchMergePolicy.h"
#include "conversations/ConversationSearchPolicy.h"
#include "conversations/DraftThread.h"
#include "conversations/MessageFormatters.h"
#include "core/PoolJob.h"
#include "core/RelativeDatePhrase.h"
#include "core/RelativeTimeTicker.h"
#include "messagespane/ConversationRowText.h"
#include "viewstate/MessagesViewState.h"
#include "workpersonal/WorkPersonalKeys.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <utility>

namespace zarvo {

namespace {

using Continuation = std::function<void()>;

} // namespace

MessagesPaneModel::MessagesPaneModel(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_listModel(this)
{
    Q_ASSERT(m_options.viewState && m_options.scheduler);
    // Sort order, filter and read marks only change how the rows are derived from what is already
    // in memory, so these signals load nothing.
    connect(m_options.viewState, &MessagesViewState::sortOrderChanged, this,
        &MessagesPaneModel::refreshDerivedList);
    connect(m_options.viewState, &MessagesViewState::workPersonalFilterChanged, this,
        &MessagesPaneModel::refreshDerivedList);
    connect(m_options.viewState, &MessagesViewState::readLedgerChanged, this,
        &MessagesPaneModel::refreshDerivedList);
    connect(m_options.viewState, &MessagesViewState::selectedConversationIDChanged, this, [this] {
        // Whatever chose it (a row, a key, a compose pick, a hand-off from another screen), the
        // conversation now selected is marked seen once it is shown.
        m_seen.reset();
        emit selectionChanged();
        syncDetail();
    });
    if (m_options.ticker)
        connect(m_options.ticker, &RelativeTimeTicker::ticked, this, &MessagesPaneModel::retellRelativeTimes);
}

MessagesPaneModel::~MessagesPaneModel()
{
    // Both timer callbacks use this object, so neither may be left to fire after it.
    m_options.scheduler->cancel(m_searchTimer);
    m_options.scheduler->cancel(m_dayTimer);
}

// A worker step returns what to do on the main thread; that step is skipped once the model is
// gone.
void MessagesPaneModel::runInBackground(std::function<void()> job)
{
    // A job must not touch members while it runs on the worker. The jobs below work on copies and
    // use the model only in the posted step, after checking that it still exists.
    if (m_options.runner)
        m_options.runner(BackgroundPriority::Default, std::move(job));
    else
        PoolJob::start(std::move(job));
}

void MessagesPaneModel::post(std::function<void()> onMain)
{
    PoolJob::toMainThread(std::move(onMain));
}

QList<DraftThread> MessagesPaneModel::currentDraftThreads() const
{
    if (!m_options.drafts)
        return {};
    return DraftThread::groupUnsent(m_options.drafts());
}

bool MessagesPaneModel::whatsappEnabled() const
{
    return m_options.whatsappEnabled && m_options.whatsappEnabled();
}

ConversationConsolidationPolicy::ContactIdentities MessagesPaneModel::identities() const
{
    return m_options.contactIdentities ? m_options.contactIdentities()
                                       : ConversationConsolidationPolicy::ContactIdentities {};
}

void MessagesPaneModel::lookUpHandles(const QList<RecentComposeThread> &threads) const
{
    if (m_options.lookUpHandles)
        m_options.lookUpHandles(ConversationListPolicy::identityHandles(threads));
}

QList<MessageConversation> MessagesPaneModel::mergeThreads(
    const QList<RecentComposeThread> &threads, const QList<DraftThread> &drafts) const
{
    return mergedConversations(threads, drafts, identities());
}

QList<MessageConversation> MessagesPaneModel::mergedConversations(const QList<RecentComposeThread> &threads,
    const QList<DraftThread> &drafts, const ConversationConsolidationPolicy::ContactIdentities &identities)
{
    // Reads no member, so a worker can call it with copies taken on the main thread. Threads of
    // one contact are folded first and drafts joined second, so a draft meets the folded row and
    // not one of its parts.
    const QList<RecentComposeThread> folded = ConversationConsolidationPolicy::merge(threads, identities);
    return MessageConversation::merge(MessageLookback::AllTime, drafts, folded, std::nullopt);
}

void MessagesPaneModel::reloadConversations(bool forceRefresh)
{
    // Works in two stages: a usable cache is shown at once, then a worker checks whether the data
    // changed and reads the first page again if so. If reload 8 starts while 7 is running, answer
    // 7 no longer equals m_loadToken and is dropped.
    const quint64 token = ++m_loadToken;
    const QList<DraftThread> drafts = currentDraftThreads();
    const bool includeWhatsApp = whatsappEnabled();
    std::optional<RecentThreadsCache> cache = m_options.viewState->recentThreadsCache();
    // A list read under the other WhatsApp setting has the wrong rows. Only the local copy is
    // cleared; the view state keeps its cache until a fresh result replaces it.
    if (cache && cache->includedWhatsApp != includeWhatsApp)
        cache.reset();
    if (cache)
        applyConversations(mergeThreads(cache->threads, drafts));

    const std::optional<QString> cachedFingerprint
        = cache ? std::optional<QString>(cache->fingerprint) : std::nullopt;
    const QList<RecentComposeThread> previous = cache ? cache->threads : QList<RecentComposeThread>();
    const ConversationDataLoaders loaders = m_options.loaders;
    QPointer<MessagesPaneModel> self(this);
    runInBackground([=, this] {
        // Taken before the page is read. Should data change between the two steps, the stored
        // fingerprint is the older one and the next reload sees a difference, rather than missing
        // the change.
        const QString fingerprint
            = loaders.dataFingerprint ? loaders.dataFingerprint(includeWhatsApp) : QString();
        // With nothing changed the worker posts nothing, and the cached list installed above
        // stands. Without a usable cache, or when forced, the page is always read.
        if (!forceRefresh && cachedFingerprint && *cachedFingerprint == fingerprint)
            return;
        const ConversationPage page = loaders.loadPage
            ? loaders.loadPage(std::nullopt, kPageSize, includeWhatsApp)
            : ConversationPage {};
        Refreshed result;
        // The fresh page is combined with the threads loaded before, so a refresh does not start
        // from the first page alone. Their count goes along for the paging decision in
        // installFreshResult().
        result.combined = ConversationPagingPolicy::refreshedThreads(page.page, previous);
        result.fingerprint = fingerprint;
        result.previousCount = previous.size();
        result.hasMore = page.hasMore;
        post([=, this] {
            if (self)
                installFreshResult(token, includeWhatsApp, result);
        });
    });
}

void MessagesPaneModel::installFreshResult(quint64 token, bool includeWhatsApp, const Refreshed &result)
{
    if (token != m_loadToken)
        return;
    m_options.viewState->setRecentThreadsCache(RecentThreadsCache {
        result.combined, result.fingerprint, includeWhatsApp, m_options.scheduler->now() });
    // The first page can tell whether more follow only while no deeper page is loaded. Once
    // previousCount exceeds kPageSize, the flag set by the last page read is the right one and
    // stays.
    if (result.previousCount <= kPageSize && m_hasMorePages != result.hasMore) {
        m_hasMorePages = result.hasMore;
        emit pagingChanged();
    }
    // Drafts are read again, as some may have been staged or sent while the worker ran.
    applyConversations(mergeThreads(result.combined, currentDraftThreads()));
}

void MessagesPaneModel::loadNextConversationPage()
{
    // One page at a time: a second request would use the same cursor and read the same rows again.
    if (m_pageLoading || !m_hasMorePages)
        return;
    const bool includeWhatsApp = whatsappEnabled();
    // A page can only extend a cached list of the current setting, since the cursor is worked out
    // from its threads. `cache` refers into the view state, so whatever the job needs is copied
    // below.
    const std::optional<RecentThreadsCache> &cache = m_options.viewState->recentThreadsCache();
    if (!cache || cache->includedWhatsApp != includeWhatsApp)
        return;
    const std::optional<QDateTime> cursor = ConversationPagingPolicy::nextCursor(cache->threads);
    if (!cursor)
        return;
    m_pageLoading = true;
    emit pagingChanged();
    // This copy shares the list's storage and keeps it alive, which the pointer comparison in the
    // posted step relies on.
    const QList<RecentComposeThread> captured = cache->threads;
    const ConversationDataLoaders loaders = m_options.loaders;
    // The page is merged into the list on the worker too, from the list, drafts and identities
    // of now; the merge is used only when nothing was installed meanwhile (same install token,
    // same cached list), else it is dropped and the page merged anew here.
    const quint64 installToken = m_installToken;
    const QList<DraftThread> drafts = currentDraftThreads();
    const ConversationConsolidationPolicy::ContactIdentities folding = identities();
    QPointer<MessagesPaneModel> self(this);
    runInBackground([=, this] {
        const ConversationPage page
            = loaders.loadPage ? loaders.loadPage(cursor, kPageSize, includeWhatsApp) : ConversationPage {};
        const QList<RecentComposeThread> appendedEarly
            = ConversationPagingPolicy::appendingPage(page.page, captured);
        const QList<MessageConversation> mergedEarly = mergedConversations(appendedEarly, drafts, folding);
        post([=, this] {
            if (!self)
                return;
            // Cleared before the setting is checked, so a dropped page does not block later ones.
            m_pageLoading = false;
            // A page read for the other WhatsApp setting would put its rows (or lose them)
            // against the current setting: it is dropped, and the reload that the change
            // started reads the list afresh.
            if (includeWhatsApp != whatsappEnabled()) {
                emit pagingChanged();
                return;
            }
            m_hasMorePages = page.hasMore;
            emit pagingChanged();
            const std::optional<RecentThreadsCache> current = m_options.viewState->recentThreadsCache();
            const bool sameSetting = current && current->includedWhatsApp == includeWhatsApp;
            // Comparing the storage pointers tells whether the cache still holds the very same
            // list, without comparing threads. The address cannot have been reused, as `captured`
            // holds on to it. The token also catches an install that left the cached threads as
            // they were, such as a reload that only picked up new drafts.
            const bool fresh = installToken == m_installToken && sameSetting
                && current->threads.constData() == captured.constData();
            // If something was installed meanwhile, the page is appended to the newer list. If the
            // cache is gone or belongs to the other setting, the list the page was read for is
            // used.
            const QList<RecentComposeThread> appended = fresh
                ? appendedEarly
                : ConversationPagingPolicy::appendingPage(
                    page.page, sameSetting ? current->threads : captured);
            // An older page says nothing about newer data, so the current cache's fingerprint and
            // load time are carried over and the next reload still compares against them.
            m_options.viewState->setRecentThreadsCache(
                RecentThreadsCache { appended, sameSetting ? current->fingerprint : QString(),
                    includeWhatsApp, sameSetting ? current->loadedAt : m_options.scheduler->now() });
            applyConversations(fresh ? mergedEarly : mergeThreads(appended, currentDraftThreads()));
        });
    });
}

void MessagesPaneModel::visibleRangeChanged(int firstIndex, int lastIndex)
{
    // The indexes are of the drawn rows, which lack a pending conversation the order gives no row.
    if (ConversationListPolicy::shouldLoadNextPage(
            firstIndex, lastIndex, m_listModel.rowCountValue(), m_hasMorePages, m_pageLoading, isSearching()))
        loadNextConversationPage();
}

void MessagesPaneModel::reapplyConsolidation()
{
    const std::optional<RecentThreadsCache> &cache = m_options.viewState->recentThreadsCache();
    if (!cache || cache->includedWhatsApp != whatsappEnabled()) {
        // The prioritised chats beyond the pages are folded anew all the same.
        refreshDerivedList();
        return;
    }
    // Folding the whole list takes longer than a frame: the merge runs on the worker from the
    // list, drafts and identities of now, and is applied only when nothing was installed
    // meanwhile (same install token, same cached list); else it is made again from the newer
    // list. A newer call supersedes an older one's result.
    const quint64 token = ++m_reapplyToken;
    const quint64 installToken = m_installToken;
    const QList<RecentComposeThread> threads = cache->threads;
    const QList<DraftThread> drafts = currentDraftThreads();
    const ConversationConsolidationPolicy::ContactIdentities folding = identities();
    QPointer<MessagesPaneModel> self(this);
    runInBackground([=, this] {
        const QList<MessageConversation> merged = mergedConversations(threads, drafts, folding);
        post([=, this] {
            // Only the newest call may install: with calls 3 and 4 both running, result 3 is
            // dropped whichever finishes first.
            if (!self || token != m_reapplyToken)
                return;
            const std::optional<RecentThreadsCache> &current = m_options.viewState->recentThreadsCache();
            if (installToken != m_installToken || !current
                || current->threads.constData() != threads.constData()) {
                // Starts over with a new token and the newer list. This ends at the first merge
                // during which nothing else was installed.
                reapplyConsolidation();
                return;
            }
            applyConversations(merged);
        });
    });
}

void MessagesPaneModel::applyConversations(const QList<MessageConversation> &list)
{
    // Raised on each install, so page and refold merges that began from the earlier list can tell
    // that they are out of date.
    ++m_installToken;
    // The selected row as the list had it, for a draft conversation that leaves it.
    std::optional<MessageConversation> wasSelected;
    // Looked up and copied now, because m_conversations is replaced below and an iterator into it
    // would no longer be valid.
    if (const std::optional<QString> &id = m_options.viewState->selectedConversationID()) {
        const auto found = std::find_if(m_conversations.begin(), m_conversations.end(),
            [&](const MessageConversation &c) { return c.id() == *id; });
        if (found != m_conversations.end())
            wasSelected = *found;
    }
    m_conversations = list;
    // Forgets the search's hits in the old list, whose positions mean nothing in the new one.
    m_searched = {};
    m_everLoaded = true;
    QList<RecentComposeThread> installed;
    installed.reserve(list.size());
    for (const MessageConversation &row : list)
        installed.append(row.recent);
    lookUpHandles(installed);
    MessagesViewState &state = *m_options.viewState;
    // A made-up or found thread that is selected gives way once the list holds a row standing for
    // it, and the selection moves to that row's id. The pending thread is cleared first, so
    // handlers of the selection change do not find both.
    if (m_pendingNewThread && state.selectedConversationID() == m_pendingNewThread->id) {
        const auto loaded = std::find_if(list.begin(), list.end(), [&](const MessageConversation &c) {
            return ConversationHandleMatcher::standsFor(c.recent, *m_pendingNewThread);
        });
        if (loaded != list.end()) {
            m_pendingNewThread.reset();
            state.setSelectedConversationID(loaded->id());
        }
    }
    // A selected id missing from the new list is followed in order: to the row it was folded into,
    // then to the conversation that took over its draft, then, if its draft was sent, to a pending
    // thread. If none applies, the visible selection below decides.
    if (const std::optional<QString> &selected = state.selectedConversationID()) {
        const bool present = std::any_of(
            list.begin(), list.end(), [&](const MessageConversation &c) { return c.id() == *selected; });
        if (!present) {
            if (const std::optional<QString> folded
                = ConversationListPolicy::foldedSelection(*selected, list))
                state.setSelectedConversationID(folded);
            else if (const std::optional<QString> successor = wasSelected
                    ? ConversationListPolicy::draftConversationSuccessor(*wasSelected, list)
                    : std::nullopt)
                state.setSelectedConversationID(successor);
            else if (wasSelected && wasSentDraftConversation(*wasSelected)) {
                // Its draft went out, and the person's conversation is not read yet: it stays
                // selected as a pending conversation, which the conversation takes over once
                // it is read.
                m_pendingNewThread = wasSelected->recent;
            }
        }
    }
    // Comes after the selection is settled, since the step above may have set the pending thread
    // that this rebuild lists.
    rebuildDisplayed();
    // During a handoff the selection is left alone; a row chosen now would open for a moment and
    // then be replaced by the requested conversation.
    if (!m_handoffPending)
        setSelection(ConversationListPolicy::visibleSelection(state.selectedConversationID(), m_displayed));
    state.preload(m_displayed);
    syncDetail();
    // Emitted last, so listeners find the list, selection and detail in step.
    // MessagesComposeRequests may select another conversation from inside this signal.
    emit conversationsInstalled();
}

bool MessagesPaneModel::wasSentDraftConversation(const MessageConversation &row) const
{
    // Without a source of drafts there is no telling whether one was sent, so the answer is no.
    if (!row.id().startsWith(QLatin1String("draft-")) || !row.draftThread || !m_options.drafts)
        return false;
    QSet<QString> ids;
    for (const Draft &draft : row.draftThread->drafts)
        ids.insert(draft.id);
    // Read afresh, as the row holds its drafts as they were when it was installed. One of them
    // having a sent time is enough; a deleted draft is not found and does not count.
    const DraftList now = m_options.drafts();
    return std::any_of(now.begin(), now.end(),
        [&](const Draft &draft) { return ids.contains(draft.id) && draft.sent_at.has_value(); });
}

void MessagesPaneModel::prioritiesChanged()
{
    const QString key = ConversationListPolicy::prioritizedKey(
        m_options.prioritizedIMessageKeys ? m_options.prioritizedIMessageKeys() : QStringList());
    // The fetch is needed only when the set of prioritised chats changes. A changed level alone
    // needs no database, and the refresh below redraws it.
    if (key != m_pinnedKey)
        refreshPinnedPriorities();
    refreshDerivedList();
}

void MessagesPaneModel::refreshPinnedPriorities()
{
    const QStringList keys
        = m_options.prioritizedIMessageKeys ? m_options.prioritizedIMessageKeys() : QStringList();
    // Recorded before the fetch, so further changes with the same keys do not start another one
    // while it runs.
    m_pinnedKey = ConversationListPolicy::prioritizedKey(keys);
    const QList<qint64> chatIDs = ConversationListPolicy::pinnedChatIDs(keys);
    // With no chats to pin, no worker is started: the old pinned threads go at once, and the list
    // is derived again only if there were any.
    if (chatIDs.isEmpty()) {
        if (!m_pinnedThreads.isEmpty()) {
            m_pinnedThreads.clear();
            refreshDerivedList();
        }
        return;
    }
    const auto load = m_options.loadIMessageThreads;
    QPointer<MessagesPaneModel> self(this);
    // No token: the last fetch to arrive wins.
    runInBackground([=, this] {
        const QList<RecentComposeThread> found = load ? load(chatIDs) : QList<RecentComposeThread>();
        post([=, this] {
            if (!self)
                return;
            m_pinnedThreads = found;
            lookUpHandles(found);
            refreshDerivedList();
        });
    });
}

QList<MessageConversation> MessagesPaneModel::pinnedPriorityConversations() const
{
    QList<MessageConversation> rows;
    // Folded anew on each call, with the contact identities of now, so a contact change takes
    // effect without fetching the threads again. These rows carry no drafts.
    for (const RecentComposeThread &thread :
        ConversationConsolidationPolicy::merge(m_pinnedThreads, identities()))
        rows.append(MessageConversation { thread, std::nullopt });
    return rows;
}

QList<MessageConversation> MessagesPaneModel::baseConversations() const
{
    return ConversationListPolicy::base(m_conversations, pinnedPriorityConversations(), m_options.viewState->sortOrder());
}

void MessagesPaneModel::refreshDerivedList()
{
    // Loads nothing and leaves the selected id as it is. If its row is now filtered out, the
    // detail goes to the first displayed row, as selectedConversation() falls back to it.
    rebuildDisplayed();
    syncDetail();
}

void MessagesPaneModel::retellRelativeTimes()
{
    // A hidden pane is left alone; setViewShown() calls this again when it returns.
    if (!m_viewShown)
        return;
    const QDateTime now = m_options.scheduler->now();
    for (const MessageConversation &row : std::as_const(m_displayed)) {
        const auto drawn = m_drawnRows.constFind(row.recent.id);
        if (drawn == m_drawnRows.constEnd() || !row.recent.lastMessageDate)
            continue;
        // The first phrase that no longer holds is enough to rebuild, and the search stops there.
        // The rebuild reuses the remembered maps of rows that still read the same, so a tick that
        // changes no phrase costs only this comparison.
        if (drawn->relative != RelativeDatePhrase::shortPhrase(*row.recent.lastMessageDate, now)) {
            rebuildDisplayed();
            return;
        }
    }
}

void MessagesPaneModel::rebuildDisplayed()
{
    const MessagesViewState &state = *m_options.viewState;
    const bool hideBusiness = m_options.hideBusinessThreads && m_options.hideBusinessThreads();
    const bool workPersonal = m_options.workPersonalEnabled && m_options.workPersonalEnabled();
    // Shared by the installed rows and the database matches, so a search cannot bring back a
    // conversation that the chips hide.
    const auto filter = [&](const QList<MessageConversation> &rows) {
        return ConversationListPolicy::businessFiltered(
            ConversationListPolicy::workPersonalFiltered(
                rows, workPersonal, state.workPersonalFilter(), m_options.personLabel),
            hideBusiness);
    };
    QList<MessageConversation> searched = searchFiltered(filter(baseConversations()));
    // Matches from the whole database join only while a search is on. They are wrapped as
    // conversations because the filters take those, then unwrapped for the merge with the rows
    // found in the loaded list.
    if (isSearching() && !m_databaseResults.isEmpty()) {
        QList<MessageConversation> wrapped;
        for (const RecentComposeThread &thread :
            ConversationConsolidationPolicy::merge(m_databaseResults, identities()))
            wrapped.append(MessageConversation { thread, std::nullopt });
        QList<RecentComposeThread> kept;
        for (const MessageConversation &row : filter(wrapped))
            kept.append(row.recent);
        searched = ConversationSearchMergePolicy::merge(searched, kept);
    }
    m_displayed = ConversationListPolicy::displayed(
        searched, state.sortOrder(), m_options.priorityFor, m_pendingNewThread);

    // In priority-first order the list draws its sections from the searched rows alone: a
    // pending new conversation that the displayed list put at its top stays displayed (selected,
    // open, reached by the keys) without a row of its own. Its priority, when a thread found
    // beyond the pages has one, makes no PRIORITY section either. (A listed row with the pending
    // thread's id is the conversation itself, read since, and keeps its row.)
    const bool pendingInserted = m_displayed.size() > searched.size();
    // Example: 20 searched rows and 21 displayed mean that the pending thread was put on top. If
    // the sort order gives it no row, drawing starts at 1 and 20 rows are drawn; otherwise it
    // starts at 0.
    const qsizetype firstDrawn
        = pendingInserted && !ConversationListPolicy::listsPendingRow(state.sortOrder()) ? 1 : 0;
    bool anyPrioritised = false;
    QList<bool> prioritised;
    prioritised.reserve(m_displayed.size() - firstDrawn);
    // A pass of its own, because a row's section depends on whether any drawn row is prioritised,
    // and that is known only after all have been checked.
    for (qsizetype i = firstDrawn; i < m_displayed.size(); ++i) {
        const bool flagged = m_options.priorityFor
            && ConversationListPolicy::drawnPriorityLevel(m_options.priorityFor(m_displayed[i].recent))
                   .has_value();
        prioritised.append(flagged);
        anyPrioritised = anyPrioritised || flagged;
    }
    QList<QVariantMap> rows;
    rows.reserve(prioritised.size());
    // One reading of the clock serves the whole list, so two rows cannot disagree about the day or
    // about how long ago something was.
    const QDateTime now = m_options.scheduler->now();
    const QDate today = now.toLocalTime().date();
    // Looked up once for the whole list: finding the system zone costs more than a row's date.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QStringList ids;
    ids.reserve(prioritised.size());
    for (qsizetype i = firstDrawn; i < m_displayed.size(); ++i) {
        // `prioritised` counts from the first drawn row, hence the offset: with firstDrawn at 1,
        // displayed row 1 uses flag 0.
        rows.append(rowFor(m_displayed[i], prioritised[i - firstDrawn], anyPrioritised, now, today, zone));
        ids.append(m_displayed[i].recent.id);
    }
    // Rows that left the installed list are forgotten once the remembered rows outgrow it well.
    // A search only hides rows for a while: theirs are kept, so widening the search again hands
    // the model the maps it had before.
    const qsizetype known = m_conversations.size() + m_pinnedThreads.size() + m_databaseResults.size() + 1;
    // With 100 known rows the limit is 200 plus kPageSize. Pruning comes after the rows are drawn,
    // so the entries of those on display exist and are kept along with the installed ones.
    if (m_drawnRows.size() > 2 * known + kPageSize) {
        QHash<QString, DrawnRow> kept;
        const auto keep = [&](const QString &id) {
            const auto found = m_drawnRows.constFind(id);
            if (found != m_drawnRows.constEnd())
                kept.insert(id, *found);
        };
        for (const MessageConversation &row : m_conversations)
            keep(row.recent.id);
        for (const MessageConversation &row : m_displayed)
            keep(row.recent.id);
        m_drawnRows = std::move(kept);
    }
    // Dates in the rows change at midnight even if nothing arrives, so one timer is kept running
    // to the start of the next local day. At 23:30 it waits 30 minutes, or 1,800,000 ms; the
    // minimum of 1000 ms prevents a zero or negative delay.
    if (!m_dayTimer.isValid() && !m_displayed.isEmpty()) {
        const qint64 untilTomorrow = now.msecsTo(today.addDays(1).startOfDay());
        m_dayTimer = m_options.scheduler->schedule(qMax<qint64>(untilTomorrow, 1000), this, [this] {
            // Cleared before the refresh, since the rebuild starts the next day's timer only when
            // none is set.
            m_dayTimer = {};
            refreshDerivedList();
        });
    }
    // Both lists have the same order and length, so each id names the map at its position.
    m_listModel.apply(rows, ids);
    emit listChanged();
}

QList<MessageConversation> MessagesPaneModel::searchFiltered(const QList<MessageConversation> &rows)
{
    const QStringList tokens = ConversationSearchPolicy::searchTokens(m_search);
    if (tokens.isEmpty())
        return rows;
    // m_searched keeps a copy that shares the list's storage, so an equal pointer and size mean
    // the same rows, and the stored keys still fit by position.
    const bool sameList
        = m_searched.rows.constData() == rows.constData() && m_searched.rows.size() == rows.size();
    if (!sameList)
        keySearchedList(rows);
    QList<qsizetype> kept;
    kept.reserve(rows.size());
    // Once the new words narrow the old ones, a row that failed before cannot match now. If \"jo\"
    // kept rows 0, 3 and 7, \"joh\" tests just those three; a wider or different text goes through
    // all rows again.
    if (sameList && !m_searched.tokens.isEmpty()
        && ConversationSearchPolicy::narrows(m_searched.tokens, tokens)) {
        for (const qsizetype at : std::as_const(m_searched.kept)) {
            if (ConversationSearchPolicy::matches(m_searched.keys.at(at), tokens))
                kept.append(at);
        }
    } else {
        for (qsizetype at = 0; at < rows.size(); ++at) {
            if (ConversationSearchPolicy::matches(m_searched.keys.at(at), tokens))
                kept.append(at);
        }
    }
    m_searched.tokens = tokens;
    m_searched.kept = kept;
    // When all rows match, the given list is returned as it is, which shares its storage and
    // spares building a new one.
    if (kept.size() == rows.size())
        return rows;
    QList<MessageConversation> out;
    out.reserve(kept.size());
    for (const qsizetype at : std::as_const(kept))
        out.append(rows.at(at));
    return out;
}

void MessagesPaneModel::keySearchedList(const QList<MessageConversation> &rows)
{
    // The remembered keys are dropped all at once when they far outnumber the rows; the loop below
    // makes those still needed again.
    if (m_searchKeys.size() > 2 * rows.size() + kPageSize)
        m_searchKeys.clear();
    m_searched = SearchedList { rows, {}, {}, {} };
    m_searched.keys.reserve(rows.size());
    for (const MessageConversation &row : rows) {
        // A thread not seen before gets a blank entry here, recognised by its empty source id.
        // Known threads have their key built again only if a searched text changed.
        KeptSearchKey &entry = m_searchKeys[row.recent.id];
        if (entry.source.id.isEmpty()
            || !ConversationSearchPolicy::sameSearchedTexts(entry.source, row.recent))
            entry = KeptSearchKey { row.recent, ConversationSearchPolicy::searchKey(row) };
        // Appended for each row in order, as searchFiltered() looks keys up by the row's position.
        m_searched.keys.append(entry.key);
    }
}

// Gathers what a row shows, and hands back the remembered map if none of it changed since it was
// last drawn. A value newly shown in the map must also go into DrawnRow and the comparison below,
// or the row keeps its old text when only that value changes.
QVariantMap MessagesPaneModel::rowFor(const MessageConversation &row, bool prioritised, bool anyPrioritised,
    const QDateTime &now, const QDate &today, const QTimeZone &zone)
{
    const RecentComposeThread &thread = row.recent;
    const MessagesViewState &state = *m_options.viewState;
    const bool unread = state.isUnread(
        thread.id, ConversationListPolicy::combinedUnreadCount(thread), thread.lastMessageDate);
    const int drafts = row.draftThread ? row.draftThread->draftCount() : 0;
    const int scheduled = row.draftThread ? row.draftThread->scheduledCount() : 0;
    const std::optional<ThreadPriorityEntry> priority
        = m_options.priorityFor ? m_options.priorityFor(thread) : std::nullopt;
    // Level 0 stands for no priority, and a reason is then left out even if the entry has one.
    const int level = ConversationListPolicy::drawnPriorityLevel(priority).value_or(0);
    const QString reason = level > 0 && priority ? priority->reason.value_or(QString()).trimmed() : QString();
    // The label is looked up only while labels are on; otherwise it stays Unknown, so switching
    // them off also changes the comparison and redraws labelled rows.
    const WorkPersonalLabel label
        = m_options.workPersonalEnabled && m_options.workPersonalEnabled() && m_options.personLabel
        ? m_options.personLabel(WorkPersonalKeys::personKey(thread.platform, thread.handle))
        : WorkPersonalLabel::Unknown;
    const QString &title = thread.title.isEmpty() ? thread.handle : thread.title;
    const QString section
        = ConversationListPolicy::sectionLabel(prioritised, anyPrioritised, state.sortOrder());
    const QString relative
        = thread.lastMessageDate ? RelativeDatePhrase::shortPhrase(*thread.lastMessageDate, now) : QString();
    // A reference into the hash: a new thread gets an entry with an empty map, which fails the
    // test below and is filled in place.
    DrawnRow &drawn = m_drawnRows[thread.id];
    // The day is compared as well, because the row's date text can change overnight while the
    // message date does not.
    if (!drawn.row.isEmpty() && drawn.drawnOn == today && drawn.relative == relative && drawn.reason == reason
        && drawn.title == title && drawn.preview == thread.lastMessagePreview
        && drawn.date == thread.lastMessageDate && drawn.platform == thread.platform && drawn.unread == unread
        && drawn.drafts == drafts && drawn.scheduled == scheduled && drawn.level == level
        && drawn.label == label && drawn.section == section && drawn.handle == thread.handle
        && drawn.subtitle == thread.subtitle && drawn.serviceName == thread.serviceName
        && drawn.group == thread.isGroupConversation())
        return drawn.row;
    const QString accessible
        = ConversationRowText::accessibilityLabel({ title, unread, level, drafts, scheduled, relative });
    // A group has no service name, so no service badge.
    const QString serviceName
        = thread.isGroupConversation() ? QString() : thread.serviceName.value_or(QString());
    drawn = DrawnRow { title, thread.lastMessagePreview, thread.lastMessageDate, thread.platform, unread,
        drafts, scheduled, level, reason, label, section, thread.handle, thread.subtitle, thread.serviceName,
        thread.isGroupConversation(), today, relative,
        {
            { QStringLiteral("id"), thread.id },
            { QStringLiteral("title"), title },
            { QStringLiteral("preview"),
                ConversationRowText::shownPreview(
                    thread.lastMessagePreview.isEmpty() ? thread.subtitle : thread.lastMessagePreview) },
            { QStringLiteral("rowDate"),
                thread.lastMessageDate
                    ? MessageFormatters::conversationRowDate(*thread.lastMessageDate, now, zone)
                    : QString() },
            { QStringLiteral("platform"),
                thread.platform == Platform::WhatsApp ? QStringLiteral("WhatsApp")
                                                      : QStringLiteral("iMessage") },
            { QStringLiteral("serviceName"), serviceName },
            { QStringLiteral("handle"), thread.handle },
            { QStringLiteral("isGroup"), thread.isGroupConversation() },
            { QStringLiteral("unread"), unread },
            { QStringLiteral("draftCount"), drafts },
            { QStringLiteral("scheduledCount"), scheduled },
            { QStringLiteral("priorityLevel"), level },
            { QStringLiteral("priorityReason"), reason },
            { QStringLiteral("labelSymbol"), ConversationRowText::labelSymbol(label) },
            { QStringLiteral("section"), section },
            { QStringLiteral("accessibleName"), accessible },
        } };
    return drawn.row;
}

QVariantList MessagesPaneModel::priorityMenu(const QString &id) const
{
    const auto row = std::find_if(
        m_displayed.begin(), m_displayed.end(), [&](const MessageConversation &c) { return c.id() == id; });
    // An id that has left the displayed list gives an empty menu.
    if (row == m_displayed.end())
        return {};
    const std::optional<int> level = m_options.priorityFor
        ? ConversationListPolicy::drawnPriorityLevel(m_options.priorityFor(row->recent))
        : std::nullopt;
    QVariantList items;
    for (const ConversationRowText::PriorityMenuEntry &entry : ConversationRowText::priorityMenu(level))
        items.append(
            QVariantMap { { QStringLiteral("title"), entry.title }, { QStringLiteral("level"), entry.level },
                { QStringLiteral("checked"), entry.checked }, { QStringLiteral("divider"), entry.divider } });
    return items;
}

void MessagesPaneModel::choosePriority(const QString &id, int level)
{
    const auto row = std::find_if(
        m_displayed.begin(), m_displayed.end(), [&](const MessageConversation &c) { return c.id() == id; });
    // Levels 1 to 3 set a priority and 0 removes it; anything else is ignored, as is an id no
    // longer displayed.
    if (row == m_displayed.end() || !m_options.setPriority || level < 0 || level > 3)
        return;
    // Copied because setting a priority may lead back to a rebuild, which replaces m_displayed and
    // would leave `row` pointing at nothing.
    const RecentComposeThread thread = row->recent;
    m_options.setPriority(thread, level == 0 ? std::nullopt : std::optional(level));
}

void MessagesPaneModel::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    // A short text drops the database matches at once, before the list is derived again.
    scheduleDatabaseSearch();
    // Matches in the loaded list show with the keystroke; those from the database follow in a
    // later rebuild.
    rebuildDisplayed();
    // The new text may have hidden the selected row, in which case the selection is moved to what
    // is displayed.
    setSelection(
        ConversationListPolicy::visibleSelection(m_options.viewState->selectedConversationID(), m_displayed));
    m_options.viewState->preload(m_displayed);
    emit searchChanged();
    syncDetail();
}

void MessagesPaneModel::scheduleDatabaseSearch()
{
    // Each change of text restarts the wait, so a search begins only after typing has paused for
    // kSearchDebounceMs.
    m_options.scheduler->cancel(m_searchTimer);
    m_searchTimer = {};
    // Spaces at the ends do not count: \" a \" is one character and searches only the loaded list.
    if (m_search.trimmed().size() < 2) {
        m_databaseResults.clear();
        return;
    }
    // The setting and the text are fixed when the wait starts; the text is also what the answer is
    // checked against at the end.
    const bool includeWhatsApp = whatsappEnabled();
    const QString query = m_search;
    m_searchTimer = m_options.scheduler->schedule(kSearchDebounceMs, this, [this, includeWhatsApp, query] {
        m_searchTimer = {};
        // A pane that was shown and is now hidden puts the search off until it returns. One never
        // shown searches at once, as nothing would pick up the postponed search while it stays
        // unshown.
        if (m_viewEverShown && !m_viewShown) {
            m_searchWhenShown = true;
            return;
        }
        const auto search = m_options.searchAllTime;
        QPointer<MessagesPaneModel> self(this);
        runInBackground([=, this] {
            // The search returns recent threads without regard to the text, so the worker filters
            // them here, with each wrapped as a conversation for the filter.
            QList<MessageConversation> wrapped;
            for (const RecentComposeThread &thread :
                search ? search(includeWhatsApp, kSearchLimit) : QList<RecentComposeThread>())
                wrapped.append(MessageConversation { thread, std::nullopt });
            QList<RecentComposeThread> matches;
            for (const MessageConversation &row : ConversationSearchPolicy::filtered(wrapped, query))
                matches.append(row.recent);
            post([=, this] {
                // The text typed since may differ, and its own search is then waiting, running or
                // not needed.
                if (!self || m_search != query)
                    return;
                m_databaseResults = matches;
                lookUpHandles(matches);
                rebuildDisplayed();
                setSelection(ConversationListPolicy::visibleSelection(
                    m_options.viewState->selectedConversationID(), m_displayed));
                syncDetail();
            });
        });
    });
}

void MessagesPaneModel::setSelection(const std::optional<QString> &id)
{
    // Writing the same id again is avoided, because a change resets the seen mark and updates the
    // detail.
    if (m_options.viewState->selectedConversationID() != id)
        m_options.viewState->setSelectedConversationID(id);
}

void MessagesPaneModel::selectConversation(const QString &id)
{
    const bool displayed = std::any_of(
        m_displayed.begin(), m_displayed.end(), [&](const MessageConversation &c) { return c.id() == id; });
    // An id that a view still holds after its row has left the list is ignored.
    if (!displayed)
        return;
    setSelection(id);
}

void MessagesPaneModel::stepSelection(int delta)
{
    // There may be no next row to step to, and the selection then stays.
    if (const std::optional<QString> next = ConversationListPolicy::steppedSelection(
            m_options.viewState->selectedConversationID(), m_displayed, delta))
        selectConversation(*next);
}

std::optional<MessageConversation> MessagesPaneModel::selectedConversation() const
{
    if (m_displayed.isEmpty())
        return std::nullopt;
    const std::optional<QString> &id = m_options.viewState->selectedConversationID();
    for (const MessageConversation &row : m_displayed) {
        if (id && row.id() == *id)
            return row;
    }
    // With no selected id, or one that is not displayed, the first row stands in for it. The view
    // state is not changed, so that row is shown but not marked seen.
    return m_displayed.first();
}

QString MessagesPaneModel::selectedIDText() const
{
    const std::optional<MessageConversation> selected = selectedConversation();
    return selected ? selected->id() : QString();
}

QString MessagesPaneModel::selectedTitle() const
{
    const std::optional<MessageConversation> selected = selectedConversation();
    return selected ? (selected->recent.title.isEmpty() ? selected->recent.handle : selected->recent.title)
                    : QString();
}

void MessagesPaneModel::syncDetail()
{
    const std::optional<MessageConversation> selected = selectedConversation();
    // With nothing displayed, or no way to make a detail, an open one is let go and the change is
    // signalled once.
    if (!selected || !m_options.detailFactory) {
        if (m_detail) {
            releaseDetail();
            emit detailChanged();
        }
        markOpenConversationSeen();
        return;
    }
    // The same conversation keeps its detail object and only receives the newer data, so a list
    // refresh does not tear down what the user has open.
    if (m_detail && m_detailID == selected->id()) {
        m_detail->updateConversation(*selected);
        markOpenConversationSeen();
        return;
    }
    // The old detail leaves before the new one is made, so two are never open together.
    releaseDetail();
    m_detail = m_options.detailFactory(*selected);
    m_detailID = selected->id();
    emit detailChanged();
    // Marking comes last on each path. It can redraw the list and enter syncDetail() again, which
    // then finds m_detail and m_detailID matching and only updates.
    markOpenConversationSeen();
}

void MessagesPaneModel::releaseDetail()
{
    // Out of the pane first: whatever the save sets off finds no detail half gone.
    std::unique_ptr<ConversationDetailHandle> outgoing = std::move(m_detail);
    m_detailID.clear();
    // The handle lives to the end of this method, so leave() finishes before the detail is
    // destroyed.
    if (outgoing)
        outgoing->leave();
}

void MessagesPaneModel::setViewShown(bool shown)
{
    const bool changed = shown != m_viewShown;
    m_viewShown = shown;
    m_viewEverShown = m_viewEverShown || shown;
    // Cleared on every call, so the open conversation is marked again when the pane returns even
    // if no message has come.
    m_seen.reset();
    markOpenConversationSeen();
    // Back on screen, the rows say how long ago as of now.
    retellRelativeTimes();
    if (changed)
        emit viewShownChanged();
    if (!m_viewShown)
        return;
    // The flag is cleared before the reload starts, and any number of requests made while hidden
    // become one reload here.
    if (std::exchange(m_reloadWhenShown, false))
        reloadConversations(false);
    if (std::exchange(m_searchWhenShown, false))
        scheduleDatabaseSearch();
}

void MessagesPaneModel::requestReload()
{
    // Only a pane that was shown and then hidden waits. One that has never been shown loads
    // straight away, so its list can be ready beforehand.
    if (m_viewShown || !m_viewEverShown)
        reloadConversations(false);
    else
        m_reloadWhenShown = true;
}

void MessagesPaneModel::markOpenConversationSeen()
{
    if (!m_viewShown)
        return;
    // Uses the selected id itself, not the first-row fallback, so a conversation that merely
    // stands in on screen is not marked as read.
    const std::optional<QString> &id = m_options.viewState->selectedConversationID();
    if (!id)
        return;
    const auto open = std::find_if(
        m_displayed.begin(), m_displayed.end(), [&](const MessageConversation &c) { return c.id() == *id; });
    if (open == m_displayed.end())
        return;
    // The mark pairs the id with the last message's date. After a mark at 10:00, a redraw gives
    // the same pair and stops below, while a message at 10:05 makes a new pair and is marked too.
    const SeenMark mark { open->id(), open->recent.lastMessageDate };
    if (m_seen == mark)
        return;
    // Noted before the mark: marking redraws the list, which comes back here.
    m_seen = mark;
    m_options.viewState->markSeen(open->recent);
}

QString MessagesPaneModel::emptyTitle() const
{
    return isSearching() ? QStringLiteral("No matching conversations")
                         : QStringLiteral("No active conversations");
}

QString MessagesPaneModel::emptyDetail() const
{
    return isSearching() ? QStringLiteral("Try a name, number, group, or service.")
                         : QStringLiteral("Start a new draft to begin a conversation.");
}

void MessagesPaneModel::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    // The rows' maps do not depend on this, so only the signal is needed and the list is not
    // rebuilt.
    m_compact = compact;
    emit compactChanged();
}

void MessagesPaneModel::setPendingNewThread(const std::optional<RecentComposeThread> &thread)
{
    // The selected id is not touched; whoever sets a thread selects it afterwards, when it is
    // already in the displayed list. Passing none removes the pending conversation.
    m_pendingNewThread = thread;
    refreshDerivedList();
}

void MessagesPaneModel::applicationStateChanged(Qt::ApplicationState state)
{
    // Messages may have come in while the application was in the background. If the fingerprint
    // shows no change, the reload ends without reading a page.
    if (state == Qt::ApplicationActive)
        requestReload();
}

void MessagesPaneModel::setHelpers(
    QObject *requests, QObject *birthdays, QObject *shortcuts, QObject *toggles)
{
    m_toggles = toggles;
    m_requests = requests;
    m_birthdays = birthdays;
    m_shortcuts = shortcuts;
}

} // namespace zarvo
