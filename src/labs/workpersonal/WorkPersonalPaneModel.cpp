/*
 * Drives the work/personal pane: it loads recent threads, offers them as labelled rows, and starts
 * the manual sorter or the AI first pass. Labels, the work description and the status text live in
 * the store, whose signals are passed on as this model's own, while the thread list and the search
 * live here. Loading runs in the background and lands on the main thread, where applyReload
 * replaces the list. A first pass needs a work description, so requestAIFirstPass may open the
 * description sheet first and let submitProfession start the pass.
 */
#include "labs/workpersonal/WorkPersonalPaneModel.h"

#include "core/PoolJob.h"
#include "labs/workpersonal/WorkPersonalPanePolicy.h"
#include "labs/workpersonal/WorkPersonalSorterModel.h"
#include "workpersonal/WorkPersonalKeys.h"
#include "workpersonal/WorkPersonalMonogram.h"
#include "workpersonal/WorkPersonalStore.h"

#include <QLocale>
#include <QPointer>
#include <QThreadPool>

namespace zarvo {

WorkPersonalPaneModel::WorkPersonalPaneModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // The sorter gets its own copies of the dependencies, so m_deps stays usable here. With this
    // model as its parent it is deleted along with it.
    WorkPersonalSorterModel::Dependencies sorter;
    sorter.store = m_deps.store;
    sorter.scheduler = m_deps.scheduler;
    sorter.loadContext = m_deps.loadContext;
    sorter.runInBackground = m_deps.runInBackground;
    m_sorter = new WorkPersonalSorterModel(std::move(sorter), this);
    connect(m_sorter, &WorkPersonalSorterModel::sortStateChanged, this, &WorkPersonalPaneModel::statusLineChanged);
    if (m_deps.store) {
        // The store is optional. Label changes are not written into the rows by hand: the signal
        // makes views call rows() again, which reads the labels afresh.
        connect(m_deps.store, &WorkPersonalStore::statusChanged, this, &WorkPersonalPaneModel::statusLineChanged);
        connect(m_deps.store, &WorkPersonalStore::personLabelsChanged, this, &WorkPersonalPaneModel::rowsChanged);
        connect(m_deps.store, &WorkPersonalStore::workDescriptionChanged, this, &WorkPersonalPaneModel::professionChanged);
    }
    m_aiAvailable = m_deps.hasModelKey && m_deps.hasModelKey();
}

WorkPersonalPaneModel::~WorkPersonalPaneModel() = default;

QObject *WorkPersonalPaneModel::storeObject() const
{
    return m_deps.store;
}

QObject *WorkPersonalPaneModel::sorterObject() const
{
    return m_sorter;
}

QVariantList WorkPersonalPaneModel::rows() const
{
    QVariantList list;
    // The search filters the whole loaded list and the row cap is applied afterwards, so a query
    // can bring up threads that are not listed without it.
    const QList<RecentComposeThread> shown = WorkPersonalPanePolicy::filtered(m_recents, m_query);
    for (qsizetype i = 0; i < std::min<qsizetype>(shown.size(), WorkPersonalPanePolicy::kListedRows); ++i) {
        const RecentComposeThread &thread = shown[i];
        const WorkPersonalLabel label = m_deps.store ? m_deps.store->personLabel(thread) : WorkPersonalLabel::Unknown;
        list.append(QVariantMap {
            { QStringLiteral("id"), thread.id },
            { QStringLiteral("title"), thread.title },
            { QStringLiteral("subtitle"), thread.subtitle },
            { QStringLiteral("whatsapp"), thread.platform == Platform::WhatsApp },
            { QStringLiteral("monogram"), workPersonalMonogram(thread.title) },
            { QStringLiteral("label"), toString(label) },
        });
    }
    return list;
}

void WorkPersonalPaneModel::setQuery(const QString &query)
{
    // An unchanged query returns without signals, which spares views a rebuild and stops a two-way
    // binding from looping.
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    emit rowsChanged();
}

bool WorkPersonalPaneModel::canEditProfession() const
{
    // A description made only of spaces counts as none. requestAIFirstPass uses the same test to
    // decide whether it must ask for one.
    return m_deps.store && !m_deps.store->workDescription().trimmed().isEmpty();
}

QString WorkPersonalPaneModel::sortingStatusLine() const
{
    // Depends on the running flag, the sorter's state and the store's status, so a change in each
    // of them has to emit statusLineChanged.
    const bool complete = m_sorter->sortState() && m_sorter->sortState()->isComplete();
    return WorkPersonalPanePolicy::sortingStatusLine(m_running, complete, m_deps.store ? m_deps.store->status() : QString());
}

QVariantList WorkPersonalPaneModel::labelOptions()
{
    QVariantList options;
    for (WorkPersonalLabel label : kAllWorkPersonalLabels) {
        options.append(QVariantMap { { QStringLiteral("value"), toString(label) },
            { QStringLiteral("title"), WorkPersonalPanePolicy::labelTitle(label) },
            { QStringLiteral("symbol"), WorkPersonalPanePolicy::labelSymbol(label) } });
    }
    return options;
}

QVariantList WorkPersonalPaneModel::weekdayLetters()
{
    QVariantList days;
    const char *letters[] = { "S", "M", "T", "W", "T", "F", "S" };
    // Days are numbered from 1 for Sunday to 7 for Saturday, the numbering weekdayName expects.
    for (int i = 0; i < 7; ++i)
        days.append(QVariantMap { { QStringLiteral("day"), i + 1 }, { QStringLiteral("letter"), QString::fromLatin1(letters[i]) } });
    return days;
}

void WorkPersonalPaneModel::whatsappSettingChanged()
{
    // Before the first appear nothing has been loaded, and appear reads the setting itself, so an
    // early change needs no reload.
    if (m_appeared)
        reload();
}

void WorkPersonalPaneModel::appear()
{
    m_appeared = true;
    // What belongs to the view starts again with each new view: the search, the work-description
    // sheet and the sorter's walk. A first pass already running goes on.
    setQuery(QString());
    // Signals only when one of the two flags was set, and drops a pass still waiting for a
    // description, so a later submit does not start it unasked.
    if (m_professionPresented || m_runAfterProfession) {
        m_professionPresented = false;
        m_runAfterProfession = false;
        emit professionChanged();
    }
    if (m_sorter) {
        m_sorter->close();
        m_sorter->clearSortState();
    }
    if (m_deps.store)
        m_deps.store->setMode(WorkPersonalMode::Basic);
    // The key may have been added or removed since the constructor or the last appearance, so
    // availability is asked for again.
    const bool available = m_deps.hasModelKey && m_deps.hasModelKey();
    if (available != m_aiAvailable) {
        m_aiAvailable = available;
        emit aiAvailableChanged();
    }
    reload();
}

void WorkPersonalPaneModel::reload()
{
    // Each reload takes a new number. If a second starts while the first is running, the first
    // returns with 1 against a current 2 and is dropped, and the loading state lasts until the
    // second lands.
    const quint64 token = ++m_loadToken;
    if (!m_loading) {
        m_loading = true;
        emit loadingChanged();
    }
    const bool whatsapp = m_deps.whatsappEnabled && m_deps.whatsappEnabled();
    // The job may run on another thread and outlive this model. It therefore carries copies of the
    // loaders and the setting, and looks at the guarded pointer only back on the main thread.
    QPointer<WorkPersonalPaneModel> self(this);
    auto loadIMessage = m_deps.loadIMessage;
    auto loadWhatsApp = m_deps.loadWhatsApp;
    auto job = [self, token, whatsapp, loadIMessage, loadWhatsApp] {
        QList<RecentComposeThread> threads;
        if (loadIMessage)
            threads = loadIMessage(WorkPersonalPanePolicy::kIMessageLimit);
        if (whatsapp && loadWhatsApp)
            threads += loadWhatsApp(WorkPersonalPanePolicy::kWhatsAppLimit);
        // The two sources are simply appended, so sorting after the merge is what interleaves them
        // by time.
        threads = WorkPersonalPanePolicy::sortedNewestFirst(std::move(threads));
        PoolJob::toMainThread([self, token, threads] {
            // Only the newest reload lands; an older one that finishes later is dropped.
            if (!self || token != self->m_loadToken)
                return;
            self->applyReload(threads);
        });
    };
    if (m_deps.runInBackground)
        m_deps.runInBackground(std::move(job));
    else
        PoolJob::start(std::move(job));
}

void WorkPersonalPaneModel::applyReload(QList<RecentComposeThread> threads)
{
    m_recents = std::move(threads);
    // Tagging comes before rowsChanged, so the rows are rebuilt with the new labels already in the
    // store.
    if (m_deps.store)
        (void)m_deps.store->autoTagObviousBusinesses(m_recents);
    // The sorter's state was made from the previous list, so it is discarded once that list is
    // replaced.
    m_sorter->clearSortState();
    m_loading = false;
    emit loadingChanged();
    emit rowsChanged();
    emit reloaded();
}

void WorkPersonalPaneModel::setLabel(const QString &rowID, const QString &raw)
{
    // An unknown label text changes nothing, and neither does a row id that is not in the loaded
    // list.
    const std::optional<WorkPersonalLabel> label = workPersonalLabelFromString(raw);
    if (!label || !m_deps.store)
        return;
    for (const RecentComposeThread &thread : m_recents) {
        if (thread.id == rowID) {
            // The label is stored under a key made from platform and handle, not under the row id,
            // and is marked as set by hand.
            m_deps.store->setPersonLabel(*label, WorkPersonalKeys::personKey(thread.platform, thread.handle),
                QString::fromLatin1(WorkPersonalStore::kSourceManual));
            return;
        }
    }
}

void WorkPersonalPaneModel::startSorting()
{
    if (!m_deps.store)
        return;
    // The walk is built from the full loaded list; neither the search nor the row cap narrows it.
    m_sorter->present(WorkPersonalSortState::make(m_recents, *m_deps.store));
}

void WorkPersonalPaneModel::requestAIFirstPass()
{
    if (m_running)
        return;
    if (canEditProfession()) {
        runAIFirstPass();
        return;
    }
    // Remembers that the sheet was opened on behalf of a first pass, so submitProfession carries
    // on with it.
    m_runAfterProfession = true;
    m_professionPresented = true;
    emit professionChanged();
}

void WorkPersonalPaneModel::editProfession()
{
    // Opened only for editing, so saving must not start a pass left over from an earlier request.
    m_runAfterProfession = false;
    m_professionPresented = true;
    emit professionChanged();
}

bool WorkPersonalPaneModel::submitProfession(const QString &draft)
{
    const QString trimmed = draft.trimmed();
    // Returns false with the sheet left open, so the user can correct an empty draft.
    if (trimmed.isEmpty() || !m_deps.store)
        return false;
    m_deps.store->setWorkDescription(trimmed);
    m_professionPresented = false;
    emit professionChanged();
    if (m_runAfterProfession) {
        // Cleared before the pass starts, so one request leads to one run.
        m_runAfterProfession = false;
        emit professionChanged();
        runAIFirstPass();
    }
    return true;
}

void WorkPersonalPaneModel::cancelProfession()
{
    if (!m_professionPresented)
        return;
    m_professionPresented = false;
    emit professionChanged();
}

void WorkPersonalPaneModel::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged();
    emit statusLineChanged();
}

void WorkPersonalPaneModel::runAIFirstPass()
{
    if (!m_deps.store || m_running)
        return;
    // Set before the store is called: if the completion came back at once, setting it afterwards
    // would leave the model running for good.
    setRunning(true);
    QPointer<WorkPersonalPaneModel> self(this);
    auto loadContext = m_deps.loadContext;
    m_deps.store->runAIFirstPass(
        m_recents, WorkPersonalPanePolicy::kAIFirstPassCap,
        [loadContext](const RecentComposeThread &thread) {
            // Without a loader, or when loading gives nothing, the thread goes on with an empty
            // context instead of stopping the pass.
            if (!loadContext)
                return QList<ContextMessage>();
            return loadContext(thread, WorkPersonalPanePolicy::kContextLimit).value_or(QList<ContextMessage>());
        },
        [self] {
            // The pass can outlast this model, so the completion does nothing once the model is
            // gone.
            if (!self)
                return;
            self->setRunning(false);
            emit self->aiFirstPassFinished();
        });
}

bool WorkPersonalPaneModel::scheduleActiveNow() const
{
    return m_deps.store && m_deps.store->scheduleActiveNow();
}

QDateTime WorkPersonalPaneModel::scheduleFieldDate(int minutes) const
{
    // Takes the scheduler's clock when there is one, so the field's date follows the same time
    // source as the scheduler.
    const QDateTime now = m_deps.scheduler ? m_deps.scheduler->now() : QDateTime::currentDateTime();
    return WorkPersonalPanePolicy::scheduleFieldDate(now, minutes);
}

int WorkPersonalPaneModel::scheduleFieldMinutes(const QDateTime &chosen) const
{
    return WorkPersonalPanePolicy::scheduleFieldMinutes(chosen);
}

QString WorkPersonalPaneModel::weekdayName(int weekday) const
{
    if (weekday < 1 || weekday > 7)
        return {};
    // Qt counts Monday as 1 and Sunday as 7.
    return QLocale().dayName(weekday == 1 ? 7 : weekday - 1, QLocale::LongFormat);
}

} // namespace zarvo
