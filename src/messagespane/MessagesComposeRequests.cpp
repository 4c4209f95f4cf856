/*
 * Answers requests that other screens leave in the shared view state by opening a sheet or
 * choosing a conversation in the pane. Each consumer runs when its request changes, and appeared()
 * also takes the compose requests that were left earlier. A person's handles become a handoff,
 * tried first on the installed list, then on a worker's search, then as a made-up thread. While it
 * is open the pane is told to hold its selection, so code that settles a handoff must go through
 * endHandoff(). Conversations are chosen by writing the id to the view state, to which the pane
 * reacts.
 */
#include "messagespane/MessagesComposeRequests.h"

#include "compose/ComposeSheetPresenter.h"
#include "conversations/ConversationHandleMatcher.h"
#include "conversations/DraftThread.h"
#include "core/PoolJob.h"
#include "core/Scheduler.h"
#include "messagespane/ComposeRequestPolicy.h"
#include "messagespane/MessagesPaneModel.h"
#include "services/ContactAvatarStore.h"
#include "viewstate/MessagesViewState.h"

#include <QCoreApplication>
#include <QSet>
#include <QThreadPool>
#include <algorithm>

namespace zarvo {

MessagesComposeRequests::MessagesComposeRequests(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_pane(m_options.pane)
{
    // These three are used later without a null check, and Q_ASSERT does nothing in a release
    // build, so the caller has to supply them.
    Q_ASSERT(m_options.viewState && m_options.pane && m_options.scheduler);
    MessagesViewState *state = m_options.viewState;
    connect(state, &MessagesViewState::pendingComposeChanged, this,
        &MessagesComposeRequests::consumePendingCompose);
    connect(state, &MessagesViewState::pendingComposeNewChanged, this,
        &MessagesComposeRequests::consumePendingComposeNew);
    // The same consumer serves the request and the installed list because either may come last:
    // handles that arrive before a list stay pending, and the install signal below tries them
    // again.
    connect(state, &MessagesViewState::pendingConversationHandlesChanged, this,
        &MessagesComposeRequests::consumePendingConversationSelection);
    connect(m_options.pane, &MessagesPaneModel::conversationsInstalled, this,
        &MessagesComposeRequests::consumePendingConversationSelection);
}

MessagesComposeRequests::~MessagesComposeRequests()
{
    // Otherwise a living pane would go on skipping its own choice of a visible row each time it
    // installs a list.
    if (m_pane)
        m_pane->setHandoffPending(false);
}

void MessagesComposeRequests::appeared()
{
    // Conversation handles are not taken here, as their change signal and each installed list
    // already serve them.
    consumePendingCompose();
    consumePendingComposeNew();
}

QObject *MessagesComposeRequests::composePresenterObject() const
{
    return m_options.presenter;
}

void MessagesComposeRequests::consumePendingCompose()
{
    // The request is taken before the checks, so one without a usable recipient, or with no
    // presenter to show it, is spent and not tried again later.
    const std::optional<PendingComposeRequest> request = m_options.viewState->takePendingCompose();
    if (!request)
        return;
    const std::optional<ComposeRecipient> recipient = ComposeRequestPolicy::recipient(*request);
    if (!recipient || !m_options.presenter)
        return;
    GlobalComposeSheetModel::Presentation presentation;
    presentation.recipient = recipient;
    // A request with a time opens as Scheduled at that time. One without opens as Draft with a
    // date 3600 seconds ahead, so at 14:00 the sheet offers 15:00.
    presentation.mode = request->scheduledAt ? ComposeMode::Scheduled : ComposeMode::Draft;
    presentation.date
        = request->scheduledAt.value_or(m_options.scheduler->now().addSecs(kDefaultSendDelaySecs));
    QPointer<MessagesComposeRequests> self(this);
    presentation.onCreated = [self](const Draft &draft) {
        if (!self)
            return;
        // The id a conversation made of this draft alone has; a draft that joins a listed
        // conversation is not under that id, and its conversation is selected once a list
        // that carries the draft is installed.
        self->select(QStringLiteral("draft-") + DraftThread::threadKey(draft));
        // Must be set before the reload. A reload with a usable cache installs that list at once
        // and signals it, which already uses the first of the three lists allowed here.
        self->m_stagedDraft = StagedDraft { draft.id, 3 };
        self->m_options.pane->reloadConversations(false);
    };
    m_options.presenter->present(std::move(presentation));
    offerActiveThreads(m_options.presenter->sheetModel());
}

void MessagesComposeRequests::offerActiveThreads(GlobalComposeSheetModel *shown)
{
    if (!shown || !m_options.drafts)
        return;
    // The sheet comes up at once; its conversations with staged drafts are grouped on a worker
    // from the store's list as it stands now, and reach this sheet only while it still shows.
    QPointer<GlobalComposeSheetModel> sheet(shown);
    // drafts() is called in the capture, on the main thread, so the worker sees only the list it
    // returned.
    auto job = [sheet, drafts = m_options.drafts()] {
        QList<DraftThread> threads = DraftThread::groupUnsent(drafts);
        PoolJob::toMainThread([sheet, threads = std::move(threads)]() mutable {
            if (sheet)
                sheet->setActiveThreads(std::move(threads));
        });
    };
    if (m_options.runner)
        m_options.runner(BackgroundPriority::Default, std::move(job));
    else
        PoolJob::start(std::move(job));
}

void MessagesComposeRequests::consumePendingComposeNew()
{
    if (m_options.viewState->takePendingComposeNew())
        showPicker();
}

bool MessagesComposeRequests::selectInstalledStagedDraft()
{
    // Looks through the rows for one whose drafts include the staged one. It matches on the
    // draft's id and not the row's, since a draft that joined a conversation sits under that
    // conversation's id.
    if (!m_stagedDraft)
        return false;
    const QString &id = m_stagedDraft->id;
    for (const MessageConversation &row : m_options.pane->installed()) {
        if (row.draftThread
            && std::any_of(row.draftThread->drafts.begin(), row.draftThread->drafts.end(),
                [&](const Draft &draft) { return draft.id == id; })) {
            // `id` points into m_stagedDraft and must not be read after the reset. The row's id is
            // copied first, because select() sets off the pane's handlers while the loop still
            // refers to its list.
            const QString selected = row.id();
            m_stagedDraft.reset();
            select(selected);
            return true;
        }
    }
    // Counts down for each look without a match: 3 becomes 2, then 1, then 0, when the draft is
    // forgotten and can no longer pull the selection away.
    if (--m_stagedDraft->listsLeft <= 0)
        m_stagedDraft.reset();
    return false;
}

void MessagesComposeRequests::consumePendingConversationSelection()
{
    // A newer request of another screen outranks the draft just staged.
    if (!m_options.viewState->pendingConversationHandles() && !m_handoff)
        selectInstalledStagedDraft();
    else
        m_stagedDraft.reset();
    if (m_options.viewState->pendingConversationHandles()) {
        // The handles are left in the view state here, not taken, so the next
        // conversationsInstalled finds them again.
        if (m_options.pane->installed().isEmpty()) {
            // The request waits for a list; the list that arrives picks no first row meanwhile.
            m_options.pane->setHandoffPending(true);
            return;
        }
        const std::optional<QStringList> handles = m_options.viewState->takePendingConversationHandles();
        if (handles)
            resolveAndOpenConversation(*handles, std::nullopt);
        return;
    }
    // A list installed while a request's search runs may hold the person.
    openInstalledHandoff();
}

void MessagesComposeRequests::resolveAndOpenConversation(
    const QStringList &handles, const std::optional<QString> &displayName)
{
    // A newer request replaces the handoff and its token. If request 4 is still searching when
    // request 5 begins, answer 4 finds token 5 and is dropped.
    const quint64 token = ++m_handoffToken;
    m_handoff = Handoff { handles, displayName, token };
    m_options.pane->setHandoffPending(true);
    if (openInstalledHandoff())
        return;
    // What the search needs is copied into locals now; the job reads no member, since this object
    // may be gone while it runs.
    const bool includeWhatsApp = m_options.whatsappEnabled && m_options.whatsappEnabled();
    const auto search = m_options.searchAllTime;
    QPointer<MessagesComposeRequests> self(this);
    auto job = [=] {
        const QList<RecentComposeThread> threads
            = search ? search(includeWhatsApp, kSearchLimit) : QList<RecentComposeThread>();
        const std::optional<RecentComposeThread> found
            = ConversationHandleMatcher::matchThread(handles, threads);
        PoolJob::toMainThread([=] {
            // A newer request, or a list that held the person, settled it meanwhile.
            if (!self || !self->m_handoff || self->m_handoff->token != token)
                return;
            self->finishHandoffSearch(found);
        });
    };
    if (m_options.runner)
        m_options.runner(BackgroundPriority::Default, std::move(job));
    else
        PoolJob::start(std::move(job));
}

bool MessagesComposeRequests::openInstalledHandoff()
{
    if (!m_handoff)
        return false;
    const std::optional<MessageConversation> loaded
        = ConversationHandleMatcher::match(m_handoff->handles, m_options.pane->installed());
    if (!loaded)
        return false;
    // `loaded` is a copy, and the handoff is closed before selecting, so nothing that the
    // selection sets off finds it still open.
    endHandoff();
    select(loaded->id());
    return true;
}

void MessagesComposeRequests::finishHandoffSearch(const std::optional<RecentComposeThread> &found)
{
    // Expects an open handoff, which the posted callback has checked. The installed list gets one
    // more try before the search's answer is used.
    if (openInstalledHandoff())
        return;
    // Copied because endHandoff() clears the member, while the handles and name are still needed
    // below.
    const Handoff handoff = *m_handoff;
    endHandoff();
    if (found) {
        // Has to come before displayedConversations() is read: setting the thread rebuilds that
        // list at once, and the check below depends on the result.
        m_options.pane->setPendingNewThread(found);
        // A shown row sharing the thread's people stands in for it (the list then does not
        // head with the thread): that row is the one selected.
        QString id = found->id;
        const QList<MessageConversation> &shown = m_options.pane->displayedConversations();
        const bool listed = std::any_of(
            shown.begin(), shown.end(), [&](const MessageConversation &c) { return c.id() == id; });
        if (!listed) {
            const auto standIn = std::find_if(shown.begin(), shown.end(),
                [&](const MessageConversation &c) { return ConversationHandleMatcher::standsFor(c.recent, *found); });
            if (standIn != shown.end())
                id = standIn->id();
        }
        select(id);
        return;
    }
    // With no thread found and no handle that yields a key, the request ends here and the
    // selection stays as it was.
    const std::optional<QString> handle = ComposeRequestPolicy::firstKeyedHandle(handoff.handles);
    if (handle)
        openSynthetic(*handle, handoff.displayName.value_or(handle->trimmed()));
}

void MessagesComposeRequests::endHandoff()
{
    // Also called with no handoff open, as for a picker choice, where the reset does nothing. The
    // record and the pane's hold are dropped together so that neither outlives the other.
    m_handoff.reset();
    m_options.pane->setHandoffPending(false);
}

void MessagesComposeRequests::handleComposePick(const MessagesComposePick &pick)
{
    // The user's pick is newer than any conversation request still being resolved.
    endHandoff();
    if (pick.kind == MessagesComposePick::Kind::Conversation) {
        select(pick.conversationID);
        return;
    }
    // The picker works on the list it was given when it opened, so the chosen contact may have an
    // installed conversation by now. A handle without a key skips this and gets a made-up thread.
    if (const std::optional<QString> key = ContactAvatarStore::canonicalKey(pick.handle)) {
        for (const MessageConversation &row : m_options.pane->installed()) {
            if (row.recent.canonicalHandleKeys().contains(*key)) {
                select(row.id());
                return;
            }
        }
    }
    openSynthetic(pick.handle, pick.name);
}

void MessagesComposeRequests::openSynthetic(const QString &handle, const QString &displayName)
{
    const RecentComposeThread thread
        = ComposeRequestPolicy::syntheticThread(handle, displayName, m_options.scheduler->now());
    // The thread goes to the pane before its id is selected. In the other order the pane would not
    // find the id among its displayed rows and would open the first row's detail.
    m_options.pane->setPendingNewThread(thread);
    select(thread.id);
}

void MessagesComposeRequests::select(const QString &id)
{
    // Bypasses the pane's selectConversation(), which ignores ids not displayed; a newly staged
    // draft's id may not be listed yet.
    m_options.viewState->setSelectedConversationID(id);
}

void MessagesComposeRequests::showPicker()
{
    // A second request while the picker shows keeps the open one, along with the text typed in it.
    if (m_picker)
        return;
    QPointer<MessagesComposeRequests> self(this);
    m_picker = new MessagesComposePickerModel(
        m_options.pane->installed(), m_options.pickerServices,
        [self](const MessagesComposePick &pick) {
            if (!self)
                return;
            // Closing first is possible because closePicker() only defers the deletion: the
            // picker, and a pick it may own, still exist for the next call.
            self->closePicker();
            self->handleComposePick(pick);
        },
        this);
    emit pickerChanged();
}

void MessagesComposeRequests::closePicker()
{
    if (!m_picker)
        return;
    MessagesComposePickerModel *picker = m_picker;
    m_picker = nullptr;
    emit pickerChanged();
    // This can run inside the picker's own callback, so the object is deleted later from the event
    // loop. By then pickerChanged has told the bindings that the picker is null.
    picker->deleteLater();
}

} // namespace zarvo
