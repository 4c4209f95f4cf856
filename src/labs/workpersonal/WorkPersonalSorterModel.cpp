/*
 * Runs the sorter sheet: it holds the current walk, replaces it on each action and supplies the
 * view with the person, messages, hint and flash that go with it. present() opens the sheet, and
 * apply(), skip() and goBack() each build a new walk state, hand it to setState() and then flash
 * what was done. setState() announces the change and, while the sheet is open, has the messages of
 * a newly shown person loaded. Loads run in the background and return to the main thread, where
 * the m_presentation counter decides whether the result still belongs to this opening.
 */
#include "labs/workpersonal/WorkPersonalSorterModel.h"

#include "core/PoolJob.h"
#include "design/Theme.h"
#include "labs/workpersonal/WorkPersonalPanePolicy.h"
#include "workpersonal/LumonRefinementCodename.h"
#include "workpersonal/WorkPersonalKeys.h"
#include "workpersonal/WorkPersonalMonogram.h"
#include "workpersonal/WorkPersonalStore.h"

#include <QPointer>
#include <QThreadPool>

namespace zarvo {

WorkPersonalSorterModel::WorkPersonalSorterModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    if (m_deps.store) {
        // The hint properties notify through currentChanged, so a new suggestion for the person on
        // show appears without the walk moving.
        connect(m_deps.store, &WorkPersonalStore::aiSuggestionsChanged, this, &WorkPersonalSorterModel::currentChanged);
    }
}

void WorkPersonalSorterModel::present(WorkPersonalSortState state)
{
    // Raised before anything is reset, so a load still running from an earlier opening no longer
    // matches and cannot fill the new cache.
    ++m_presentation;
    m_contextByID.clear();
    m_loadingIDs.clear();
    m_feedback.reset();
    m_lastCurrentID.clear();
    // The boot intro plays at every opening; under Reduce Motion it is skipped and the terminal
    // shows at once.
    m_introDone = Theme::instance()->reduceMotion();
    // On a closed sheet this runs while m_presented is still false, so setState() does not load;
    // the call at the end does. On a sheet already open, that last call finds the person cached or
    // loading and returns.
    setState(std::move(state));
    m_presented = true;
    emit introDoneChanged();
    emit feedbackChanged();
    emit presentedChanged();
    loadCurrentContext();
}

void WorkPersonalSorterModel::clearSortState()
{
    // m_presented is left alone, so the sheet stays open, and complete() is true without a walk.
    setState(std::nullopt);
}

void WorkPersonalSorterModel::setState(std::optional<WorkPersonalSortState> state)
{
    m_state = std::move(state);
    emit stateChanged();
    emit currentChanged();
    emit sortStateChanged();
    const RecentComposeThread *thread = currentThread();
    const QString id = thread ? thread->id : QString();
    // Compares ids rather than positions, so a state change that leaves the same person on show
    // starts no load. The id is recorded even while the sheet is closed.
    if (id != m_lastCurrentID) {
        m_lastCurrentID = id;
        if (m_presented)
            loadCurrentContext();
    }
}

const RecentComposeThread *WorkPersonalSorterModel::currentThread() const
{
    // Treat the pointer as short-lived: setState() replaces the state it was obtained from.
    return m_state ? m_state->current() : nullptr;
}

QString WorkPersonalSorterModel::codename() const
{
    // Built from the ids of the whole queue, not from the position in it; without a walk the list
    // is empty.
    QStringList ids;
    if (m_state) {
        for (const RecentComposeThread &thread : m_state->queue)
            ids.append(thread.id);
    }
    return LumonRefinementCodename::codename(ids);
}

QString WorkPersonalSorterModel::codenameReadout() const
{
    return LumonRefinementCodename::hexReadout(codename());
}

QString WorkPersonalSorterModel::currentReadout() const
{
    const RecentComposeThread *thread = currentThread();
    return thread ? LumonRefinementCodename::hexReadout(thread->id) : QString();
}

QVariantMap WorkPersonalSorterModel::current() const
{
    const RecentComposeThread *thread = currentThread();
    if (!thread)
        return {};
    const int total = int(m_state->queue.size());
    QVariantList messages;
    // Gives an empty list when nothing is cached, so the "loading" entry is what tells a pending
    // read from a conversation without messages.
    const QList<ContextMessage> context = m_contextByID.value(thread->id);
    // Starts at the fourth message from the end: 6 messages start at index 2, while 3 would give
    // -1 and are held at 0.
    for (qsizetype i = std::max<qsizetype>(0, context.size() - 4); i < context.size(); ++i) {
        messages.append(QVariantMap { { QStringLiteral("sender"), WorkPersonalPanePolicy::senderText(context[i]) },
            { QStringLiteral("body"), context[i].body.value_or(QString()) } });
    }
    return {
        { QStringLiteral("id"), thread->id },
        { QStringLiteral("title"), thread->title },
        { QStringLiteral("subtitle"), thread->subtitle },
        { QStringLiteral("whatsapp"), thread->platform == Platform::WhatsApp },
        { QStringLiteral("monogram"), workPersonalMonogram(thread->title) },
        { QStringLiteral("fileNumber"), WorkPersonalPanePolicy::fileNumber(m_state->currentIndex, total) },
        { QStringLiteral("total"), total },
        { QStringLiteral("percent"), WorkPersonalPanePolicy::percentComplete(m_state->currentIndex, total) },
        { QStringLiteral("loading"), m_loadingIDs.contains(thread->id) },
        { QStringLiteral("messages"), messages },
    };
}

qint64 WorkPersonalSorterModel::digitSeed() const
{
    return qint64(qHash(codename()));
}

QVariantList WorkPersonalSorterModel::digitField(double width, double height, double cell) const
{
    QVariantList list;
    for (qint64 hash : WorkPersonalPanePolicy::digitField(digitSeed(), width, height, cell))
        list.append(hash);
    return list;
}

QString WorkPersonalSorterModel::aiHint() const
{
    const RecentComposeThread *thread = currentThread();
    if (!thread || !m_deps.store)
        return {};
    // Looked up by platform and handle rather than by conversation id, the same key that
    // aiHintAccessible() uses.
    const auto it = m_deps.store->aiSuggestions().constFind(WorkPersonalKeys::personKey(thread->platform, thread->handle));
    return it == m_deps.store->aiSuggestions().constEnd() ? QString() : WorkPersonalPanePolicy::aiHintText(*it);
}

QString WorkPersonalSorterModel::aiHintAccessible() const
{
    const RecentComposeThread *thread = currentThread();
    if (!thread || !m_deps.store)
        return {};
    const auto it = m_deps.store->aiSuggestions().constFind(WorkPersonalKeys::personKey(thread->platform, thread->handle));
    return it == m_deps.store->aiSuggestions().constEnd() ? QString() : WorkPersonalPanePolicy::aiHintAccessibleText(*it);
}

void WorkPersonalSorterModel::apply(const QString &raw)
{
    const std::optional<WorkPersonalLabel> label = workPersonalLabelFromString(raw);
    // An unreadable label or a finished walk changes nothing and shows no flash.
    if (!m_state || !label || !m_deps.store || m_state->isComplete())
        return;
    setState(m_state->applying(*label, *m_deps.store));
    flash(QStringLiteral("Marked ") + WorkPersonalPanePolicy::labelTitle(*label),
        WorkPersonalPanePolicy::labelSymbol(*label), toString(*label));
}

void WorkPersonalSorterModel::skip()
{
    // No store is needed here, unlike in apply() and goBack(), because skipping() is not given
    // one.
    if (!m_state || m_state->isComplete())
        return;
    setState(m_state->skipping());
    flash(QStringLiteral("Skipped"), QStringLiteral("forward"), QString());
}

void WorkPersonalSorterModel::goBack()
{
    // Completion is not checked, so the last action can still be undone from a finished walk.
    if (!m_state || m_state->history.isEmpty() || !m_deps.store)
        return;
    setState(m_state->undo(*m_deps.store));
    flash(QStringLiteral("Back"), QStringLiteral("arrow.uturn.backward"), QString());
}

void WorkPersonalSorterModel::close()
{
    if (!m_presented)
        return;
    m_presented = false;
    // Running loads are now ignored on return and will not remove their own ids, so the set is
    // cleared here. The walk and the cached messages stay until the next present().
    ++m_presentation;
    m_loadingIDs.clear();
    m_feedback.reset();
    emit feedbackChanged();
    emit presentedChanged();
}

void WorkPersonalSorterModel::finishIntro()
{
    if (m_introDone)
        return;
    m_introDone = true;
    emit introDoneChanged();
}

void WorkPersonalSorterModel::flash(const QString &title, const QString &symbol, const QString &label)
{
    // The timer is never cancelled; the id tells it whether its flash is still on show. With flash
    // 1 at 0 ms and flash 2 at 500 ms, the first timer fires at 800 ms, sees id 2 and leaves it,
    // and the second clears it at 1300 ms.
    const quint64 id = ++m_lastFeedbackId;
    m_feedback = Feedback { id, title, symbol, label };
    emit feedbackChanged();
    // Without a scheduler the flash stays until the next flash, close() or present().
    if (!m_deps.scheduler)
        return;
    m_deps.scheduler->schedule(kFeedbackMs, this, [this, id] {
        if (!m_feedback || m_feedback->id != id)
            return;
        m_feedback.reset();
        emit feedbackChanged();
    });
}

void WorkPersonalSorterModel::loadCurrentContext()
{
    const RecentComposeThread *thread = currentThread();
    if (!thread || !m_presented)
        return;
    const QString id = thread->id;
    // Keeps a return to the same person, by going back for instance, from starting a second read.
    if (m_contextByID.contains(id) || m_loadingIDs.contains(id))
        return;
    if (!m_deps.loadContext) {
        // Caches an empty list, so the person counts as loaded.
        m_contextByID.insert(id, {});
        return;
    }
    m_loadingIDs.insert(id);
    // Lets the view pick up the "loading" entry, which current() reads from m_loadingIDs.
    emit currentChanged();
    // The model may be destroyed while the job runs. The job therefore holds a guarded pointer,
    // tested on the main thread, and its own copies of the conversation and the reader.
    QPointer<WorkPersonalSorterModel> self(this);
    const quint64 presentation = m_presentation;
    const RecentComposeThread target = *thread;
    auto loader = m_deps.loadContext;
    auto job = [self, presentation, target, loader] {
        const std::optional<QList<ContextMessage>> loaded = loader(target, WorkPersonalPanePolicy::kContextLimit);
        // A failed read becomes an empty list and is cached like a good one, so it is not tried
        // again during this opening.
        const QList<ContextMessage> messages = loaded.value_or(QList<ContextMessage>());
        PoolJob::toMainThread([self, presentation, id = target.id, messages] {
            // Both checks come before any member is changed: the model must still exist, and
            // neither close() nor present() may have run since the load began.
            if (!self || self->m_presentation != presentation)
                return;
            self->m_contextByID.insert(id, messages);
            self->m_loadingIDs.remove(id);
            emit self->currentChanged();
        });
    };
    if (m_deps.runInBackground)
        m_deps.runInBackground(std::move(job));
    else
        PoolJob::start(std::move(job));
}

} // namespace zarvo
