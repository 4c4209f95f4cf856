/*
 * Connects the Keep Tabs store, the recommendation engine and the thread priorities for the views.
 * Engine runs go to a background job that works on copied arguments, and their results come back
 * to the main thread, where the controller's fields change and signals go out. Generation counters
 * drop recommendation and status replies that a newer run has overtaken. Edits to the watchlist go
 * to the store first and then start a fresh status run, whose reply updates the overdue map and
 * the flags this feature owns in the priority store. The ...ForView methods flatten that state
 * into variants.
 */
#include "labs/keeptabs/KeepTabsController.h"

#include "core/Clock.h"
#include "core/IsoDate.h"
#include "core/PoolJob.h"
#include "engines/CompanionLocator.h"
#include "labs/keeptabs/KeepTabsEngine.h"
#include "labs/keeptabs/KeepTabsStore.h"
#include "priorities/ThreadPriorityStore.h"
#include "services/ContactAvatarStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace zarvo {

namespace {

const QString kNotBundled = QStringLiteral("The recommendation engine isn't bundled in this build yet.");
const QString kUnreadable = QStringLiteral("Couldn't read the recommendation engine's output.");

// An absent count becomes an invalid QVariant, which QML sees as undefined, while a real 0 stays
// 0.
QVariant optionalDays(const std::optional<qint64> &days)
{
    return days ? QVariant(*days) : QVariant();
}

} // namespace

KeepTabsController::Engine KeepTabsController::Engine::standard(qint64 timeoutMs)
{
    // The three run functions share this one engine. Each holds a shared pointer, so a copy
    // carried by a background job keeps the engine alive even if the controller goes first.
    auto engine = std::make_shared<KeepTabsEngine>(timeoutMs);
    Engine e;
    e.resolveBinary = [] { return CompanionLocator::locate(CompanionLocator::birthdayGenerator()); };
    e.recommend = [engine](const QString &path, const QStringList &exclude, int limit) {
        return engine->runRecommend(path, exclude, limit);
    };
    e.cadence = [engine](const QString &path, const QStringList &canon) { return engine->runCadence(path, canon); };
    e.status = [engine](const QString &path, const QStringList &canon) { return engine->runStatus(path, canon); };
    return e;
}

KeepTabsController::KeepTabsController(
    KeepTabsStore &store, ThreadPriorityStore &priorities, const Clock &clock, Engine engine, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_priorities(priorities)
    , m_clock(clock)
    , m_engine(std::move(engine))
{
    // dueCount() filters by the watchlist, so a store change can alter the count without any new
    // status run; passing the signal on tells the views.
    connect(&m_store, &KeepTabsStore::databaseChanged, this, &KeepTabsController::overdueChanged);
}

QString KeepTabsController::matchKey(const ContactMatch &match)
{
    // The key is handle, bar, name. A match named "Ann" without a handle gives "|Ann".
    return match.bestHandle.value_or(QString()) + QLatin1Char('|') + match.name;
}

void KeepTabsController::background(std::function<void()> job)
{
    // A runner supplied with the engine takes the place of the thread pool.
    if (m_engine.runInBackground)
        m_engine.runInBackground(std::move(job));
    else
        PoolJob::start(std::move(job));
}

void KeepTabsController::setRecommendState(RecommendState state)
{
    m_recommendState = state;
    // Emitted even when the state stays the same: a silent reload goes from loaded to loaded, and
    // this signal is what announces its new rows.
    emit recommendStateChanged();
}

void KeepTabsController::loadRecommendations(bool force, bool silent)
{
    // This holds even for a forced call, so a visible load is not overtaken and its reply can end
    // the loading state. Silent runs do not set that state, so several of them may overlap.
    if (m_recommendState == RecommendState::loading)
        return;
    if (!force && m_recommendState == RecommendState::loaded)
        return;
    const std::optional<QString> binary = m_engine.resolveBinary ? m_engine.resolveBinary() : std::nullopt;
    // A missing binary counts as a failure for silent calls too, and the rows shown until now are
    // dropped.
    if (!binary) {
        m_loaded.reset();
        m_failure = kNotBundled;
        setRecommendState(RecommendState::failed);
        return;
    }
    QStringList exclude;
    // Contacts already watched or dismissed are excluded, so the engine is told not to propose
    // them again.
    for (const KeepTabsEntry &entry : m_store.watchlist())
        exclude << entry.canonicalKey;
    exclude << m_store.database().dismissed.keys();
    // If silent runs 4 and 5 overlap, the reply of run 4 finds the counter at 5 and is discarded,
    // whichever finishes first.
    const quint64 token = ++m_loadGeneration;
    // A silent run leaves the present rows and state in place until its reply arrives.
    if (!silent) {
        m_loaded.reset();
        m_failure.clear();
        setRecommendState(RecommendState::loading);
    }
    // The controller may be destroyed while the job runs. The job therefore uses copies only, and
    // the guarded pointer is tested back on the main thread before use.
    QPointer<KeepTabsController> self(this);
    auto run = m_engine.recommend;
    const QString path = *binary;
    background([self, run, path, exclude, token, silent] {
        auto outcome = run(path, exclude, kRecommendLimit);
        std::optional<KeepTabsRecommendResult> result;
        if (outcome)
            result = std::move(outcome.value);
        PoolJob::toMainThread([self, result, token, silent] {
            if (!self || token != self->m_loadGeneration)
                return;
            // Set after a failed run as well, so appeared() does not start another load by itself.
            // The early return for a missing binary leaves it unset, and the next appearance tries
            // again.
            self->m_recommendLoaded = true;
            if (result) {
                self->m_loaded = result;
                self->m_failure.clear();
                self->setRecommendState(RecommendState::loaded);
            } else if (!silent) {
                // Only a visible load reports the failure; a silent one keeps the earlier rows.
                self->m_loaded.reset();
                self->m_failure = kUnreadable;
                self->setRecommendState(RecommendState::failed);
            }
        });
    });
}

void KeepTabsController::dismissRecommendation(const KeepTabsRecommendation &recommendation)
{
    if (!recommendation.bestHandle)
        return;
    // Dismissals are stored under the canonical key, the form the exclusion list is built from. A
    // handle without such a key cannot be dismissed.
    const std::optional<QString> canon = ContactAvatarStore::canonicalKey(*recommendation.bestHandle);
    if (!canon)
        return;
    // A contact dismissed before keeps its first date, though the list is reloaded either way.
    if (!m_store.database().dismissed.contains(*canon)) {
        m_store.mutableDatabase().dismissed.insert(*canon, IsoDate::format(m_clock.now()));
        m_store.persist();
    }
    loadRecommendations(true, true);
}

bool KeepTabsController::add(const ContactMatch &match, int frequencyDays)
{
    const QString handle = match.bestHandle.value_or(QString()).trimmed();
    const QDateTime now = m_clock.now();
    // An empty entry means the store did not take the contact; the call then reports false and
    // starts no run.
    if (!m_store.add(match.name, handle, Platform::IMessage, frequencyDays, now).entry)
        return false;
    loadRecommendations(true, true);
    recomputeOverdueAndSyncPriorities(m_clock.now());
    return true;
}

void KeepTabsController::loadCadence(const ContactMatch &match)
{
    startCadence(match, false);
}

void KeepTabsController::reloadCadence(const ContactMatch &match)
{
    startCadence(match, true);
}

void KeepTabsController::startCadence(const ContactMatch &match, bool again)
{
    const QString key = matchKey(match);
    // A cached row stops a plain load but not a reload, while a run under way for the same key
    // stops both.
    if ((m_manualCadence.contains(key) && !again) || m_manualCadenceLoading.contains(key))
        return;
    if (!match.bestHandle)
        return;
    const std::optional<QString> canon = ContactAvatarStore::canonicalKey(*match.bestHandle);
    if (!canon)
        return;
    const std::optional<QString> binary = m_engine.resolveBinary ? m_engine.resolveBinary() : std::nullopt;
    if (!binary)
        return;
    // Marked before the job starts, so that a second call made meanwhile ends at the test above.
    m_manualCadenceLoading.insert(key);
    emit manualCadenceChanged();
    QPointer<KeepTabsController> self(this);
    auto run = m_engine.cadence;
    const QString path = *binary;
    const QString one = *canon;
    background([self, run, path, one, key] {
        auto outcome = run(path, { one });
        std::optional<KeepTabsCadenceRow> row;
        // One canonical key was sent, so the first row is taken as its answer. Without a row, a
        // cadence cached earlier survives the reload.
        if (outcome && !outcome.value->cadences.isEmpty())
            row = outcome.value->cadences.first();
        PoolJob::toMainThread([self, row, key] {
            if (!self)
                return;
            self->m_manualCadenceLoading.remove(key);
            if (row)
                self->m_manualCadence.insert(key, *row);
            // Needed even when no row came, because the key has left the loading set.
            emit self->manualCadenceChanged();
        });
    });
}

void KeepTabsController::setAutoPrioritize(bool on)
{
    if (m_store.database().autoPrioritize != on) {
        m_store.mutableDatabase().autoPrioritize = on;
        // Emitted here on the store's behalf after the direct edit; the constructor's connection
        // passes it on as overdueChanged.
        emit m_store.databaseChanged();
        m_store.persist();
    }
    recomputeOverdueAndSyncPriorities(m_clock.now());
}

void KeepTabsController::recomputeOverdueAndSyncPriorities(const QDateTime &now)
{
    const QList<KeepTabsEntry> watchlist = m_store.watchlist();
    if (watchlist.isEmpty()) {
        // A status run still under way is older than this: it must not bring flags back.
        ++m_statusGeneration;
        m_overdue.clear();
        emit overdueChanged();
        // No contact is watched, so no flag is wanted, and this can be settled without asking the
        // engine.
        reconcileKeepTabsPriorities({});
        return;
    }
    // Without a binary the last known overdue map and flags stay as they are.
    const std::optional<QString> binary = m_engine.resolveBinary ? m_engine.resolveBinary() : std::nullopt;
    if (!binary)
        return;
    QStringList ordered;
    QMap<QString, KeepTabsEntry> entryByCanon;
    for (const KeepTabsEntry &entry : watchlist) {
        ordered << entry.canonicalKey;
        // If two entries share a canonical key, the first in watchlist order stands for both.
        if (!entryByCanon.contains(entry.canonicalKey))
            entryByCanon.insert(entry.canonicalKey, entry);
    }
    // Taken now, together with `now` and the entries, so the reply is judged by the state in which
    // it was asked for.
    const bool autoPrioritize = m_store.database().autoPrioritize;
    const quint64 token = ++m_statusGeneration;
    QPointer<KeepTabsController> self(this);
    auto run = m_engine.status;
    const QString path = *binary;
    background([self, run, path, ordered, entryByCanon, autoPrioritize, now, token] {
        auto outcome = run(path, ordered);
        std::optional<KeepTabsStatusResult> reply;
        if (outcome)
            reply = std::move(outcome.value);
        PoolJob::toMainThread([self, reply, ordered, entryByCanon, autoPrioritize, now, token] {
            // A failed run changes nothing, and an overtaken one must not overwrite newer results.
            if (!self || !reply || token != self->m_statusGeneration)
                return;
            self->applyStatuses(*reply, ordered, entryByCanon, autoPrioritize, now);
        });
    });
}

void KeepTabsController::recompute()
{
    recomputeOverdueAndSyncPriorities(m_clock.now());
}

void KeepTabsController::applyStatuses(const KeepTabsStatusResult &reply, const QStringList &orderedCanon,
    const QMap<QString, KeepTabsEntry> &entryByCanon, bool autoPrioritize, const QDateTime &now)
{
    m_signalsAvailable = reply.signalsAvailable;
    // Without signals nobody can be called overdue, so the map is emptied. The return comes before
    // reconciling, which leaves existing priority flags untouched.
    if (!reply.signalsAvailable) {
        m_overdue.clear();
        emit overdueChanged();
        return;
    }
    const KeepTabsOverdue::Applied applied
        = KeepTabsOverdue::apply(reply.statuses, orderedCanon, entryByCanon, autoPrioritize, now);
    // Flags are settled before the signal, so a listener to overdueChanged already finds them up
    // to date.
    reconcileKeepTabsPriorities(applied.desired);
    m_overdue = applied.overdue;
    emit overdueChanged();
}

void KeepTabsController::reconcileKeepTabsPriorities(const QMap<qint64, QString> &desired)
{
    // Each change is its own read-modify-write, decided against the map as it stands after the
    // previous one.
    const QList<KeepTabsFlagChange> planned = KeepTabsOverdue::reconcile(m_priorities.imessage(), desired);
    const QString keepTabs = QString::fromLatin1(ThreadPriorityEntry::kSetByKeepTabs);
    for (const KeepTabsFlagChange &change : planned) {
        const auto now = m_priorities.imessage().find(QString::number(change.threadId));
        const bool hasCurrent = now != m_priorities.imessage().end();
        if (change.kind == KeepTabsFlagChange::Kind::set) {
            // A flag with another owner wins: if the thread was flagged by something else, Keep
            // Tabs does not overwrite it.
            if (hasCurrent && now->setBy != keepTabs)
                continue;
            m_priorities.setPriority(
                ThreadPriorityLevel::elevated, Platform::IMessage, change.threadId, QString(), change.reason, keepTabs);
        } else {
            // Likewise only a flag Keep Tabs set itself is cleared; one that has vanished or
            // changed owner is skipped.
            if (!hasCurrent || now->setBy != keepTabs)
                continue;
            m_priorities.clearPriority(Platform::IMessage, change.threadId, QString());
        }
    }
}

int KeepTabsController::dueCount() const
{
    int due = 0;
    for (auto it = m_overdue.cbegin(); it != m_overdue.cend(); ++it) {
        // The overdue map can be older than the watchlist. Asking the store makes a removed
        // contact stop counting at once, before the next status reply.
        if (it->isOverdue && m_store.isWatched(it.key()))
            ++due;
    }
    return due;
}

std::optional<KeepTabsRecommendation> KeepTabsController::recommendationById(const QString &id) const
{
    // During a visible load there are no rows, so an id from the earlier list finds nothing.
    if (!m_loaded)
        return std::nullopt;
    for (const KeepTabsRecommendation &r : m_loaded->recommendations) {
        if (r.id() == id)
            return r;
    }
    return std::nullopt;
}

void KeepTabsController::appeared()
{
    // The first appearance loads the recommendations, while the overdue state is asked for every
    // time, since it shifts as days pass.
    if (!m_recommendLoaded)
        loadRecommendations(false, false);
    recompute();
}

void KeepTabsController::refresh()
{
    // Forced and visible: the old rows go away and the state turns to loading.
    loadRecommendations(true, false);
    recompute();
}

void KeepTabsController::setFrequency(const QString &canon, int days)
{
    m_store.setFrequency(canon, days);
    recompute();
}

void KeepTabsController::snooze(const QString &canon)
{
    m_store.snooze(canon, m_clock.now().addSecs(kSnoozeSeconds));
    recompute();
}

void KeepTabsController::unsnooze(const QString &canon)
{
    m_store.clearSnooze(canon);
    recompute();
}

void KeepTabsController::remove(const QString &canon)
{
    // The store must change first, since both calls below read the watchlist as they start. The
    // contact is then no longer excluded as watched and may be recommended again.
    m_store.remove(canon);
    recompute();
    loadRecommendations(true, true);
}

bool KeepTabsController::addRecommendation(const QString &id, int frequencyDays)
{
    const auto r = recommendationById(id);
    if (!r || !r->bestHandle || r->bestHandle->isEmpty())
        return false;
    // Unlike add(), this reloads and recomputes even when the store did not take the contact; only
    // the return value tells the difference.
    const bool added = bool(m_store.add(r->name, *r->bestHandle, Platform::IMessage, frequencyDays, m_clock.now()).entry);
    loadRecommendations(true, true);
    recompute();
    return added;
}

void KeepTabsController::dismissRecommendationById(const QString &id)
{
    // The lookup returns a copy, so the dismissal does not depend on rows that its own reload may
    // replace.
    if (const auto r = recommendationById(id))
        dismissRecommendation(*r);
}

bool KeepTabsController::addContact(const QString &name, const QString &bestHandle, int frequencyDays)
{
    ContactMatch match;
    match.name = name;
    // An empty string stands for no handle. Leaving the optional unset matters, because that is
    // what the cadence load tests for.
    if (!bestHandle.isEmpty())
        match.bestHandle = bestHandle;
    return add(match, frequencyDays);
}

void KeepTabsController::loadCadenceFor(const QString &name, const QString &bestHandle)
{
    ContactMatch match;
    match.name = name;
    if (!bestHandle.isEmpty())
        match.bestHandle = bestHandle;
    loadCadence(match);
}

QString KeepTabsController::recommendStateName() const
{
    switch (m_recommendState) {
    case RecommendState::idle:
        return QStringLiteral("idle");
    case RecommendState::loading:
        return QStringLiteral("loading");
    case RecommendState::loaded:
        return QStringLiteral("loaded");
    case RecommendState::failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the four enumerators.
    return {};
}

QVariantList KeepTabsController::recommendationsForView() const
{
    QVariantList rows;
    // Rows are handed out in the loaded state alone, so a view cannot show them beside a loading
    // or failed notice.
    if (!m_loaded || m_recommendState != RecommendState::loaded)
        return rows;
    for (const KeepTabsRecommendation &r : m_loaded->recommendations) {
        rows << QVariantMap {
            { QStringLiteral("id"), r.id() },
            { QStringLiteral("name"), r.name },
            { QStringLiteral("bestHandle"), r.bestHandle.value_or(QString()) },
            { QStringLiteral("why"), r.why },
            { QStringLiteral("suggestedFrequencyDays"), r.suggestedFrequencyDays },
            { QStringLiteral("lastTextedDays"), optionalDays(r.lastTextedDays) },
            { QStringLiteral("lastCallDays"), optionalDays(r.lastCallDays) },
        };
    }
    return rows;
}

QVariantMap KeepTabsController::overdueForView() const
{
    QVariantMap out;
    for (auto it = m_overdue.cbegin(); it != m_overdue.cend(); ++it) {
        // Entries are keyed by canonical key, as in the watchlist.
        out.insert(it.key(),
            QVariantMap { { QStringLiteral("lastContactedDays"), optionalDays(it->lastContactedDays) },
                { QStringLiteral("lastTextedDays"), optionalDays(it->lastTextedDays) },
                { QStringLiteral("lastCallDays"), optionalDays(it->lastCallDays) },
                { QStringLiteral("isOverdue"), it->isOverdue } });
    }
    return out;
}

QVariantMap KeepTabsController::manualCadenceForView() const
{
    QVariantMap out;
    for (auto it = m_manualCadence.cbegin(); it != m_manualCadence.cend(); ++it) {
        // Keyed by matchKey(), so a view has to look up the same handle, bar, name string it asked
        // with.
        out.insert(it.key(),
            QVariantMap { { QStringLiteral("suggestedFrequencyDays"), it->suggestedFrequencyDays },
                { QStringLiteral("lastContactedDays"), optionalDays(it->lastContactedDays) } });
    }
    return out;
}

QStringList KeepTabsController::manualCadenceLoadingList() const
{
    // The keys come out in no fixed order, so use them for membership tests rather than display.
    return m_manualCadenceLoading.values();
}

} // namespace zarvo
